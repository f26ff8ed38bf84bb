#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** Whom a product is installed for: everyone on the computer (its installer runs as administrator),
    or the current user alone (run as that user, in the user's own plug-in folders). */
enum class InstallScope
{
    allUsers,
    currentUser
};

/** What an install record holds: the version installed and for whom. */
struct InstallRecord
{
    juce::String version; // empty: not installed
    InstallScope scope = InstallScope::allUsers;
    juce::String package; // the Debian package it was installed as, when it was one

    bool operator== (const InstallRecord&) const = default;
};

/** The record's text: the version on its first line, then "scope: user" for an install for the
    current user alone and "package: NAME" for a Debian package's name; a record of the version
    alone, as every earlier one is, is for all users. */
juce::String installRecordText (const InstallRecord& record);

/** The record a text holds (installRecordText); what it does not understand counts as for all users. */
InstallRecord installRecordFrom (const juce::String& text);
} // namespace mirapp
