#pragma once

#include "data/InstallRecord.h"
#include "store/InstallMethod.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What the computer itself says of a product, beside the app's own record of it: the package
    database for a Debian package, the uninstall entries for a Windows installer that names its
    own. */
struct ComputerWord
{
    bool told = false; // the computer keeps word of this product; false: only the record tells
    bool installed = false;
    juce::String version; // as the computer has it; may be empty where it keeps none
    InstallScope scope = InstallScope::allUsers;

    bool operator== (const ComputerWord&) const = default;
};

/** What the computer says of the product with this id, installed by method; package names the
    Debian package where the catalogue does not (the record's, read from the package at its
    install). Blocking: it may ask the package database. */
ComputerWord computerWordOn (const juce::String& productId, const InstallMethod& method,
    const juce::String& package = {});

/** What changes whenever the computer's word on any product may have. Cheap. */
juce::String computerWordStamp();
} // namespace mirapp
