#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** True when the dotted version candidate is newer than current: parts are compared as integers
    from the left, a missing part counts as 0 (so 2, 2.0 and 2.0.0 are equal, 1.10 is newer than 1.9,
    and 1.2-beta equals 1.2). Parts may be of any length: 2147483648 is newer than 1. */
bool isNewerVersion (const juce::String& candidate, const juce::String& current);

/** Whether the version the computer has installed (a package's, an uninstall entry's) names the
    same release as the catalogue's version: neither is newer, and a Debian package's epoch ("1:")
    and revision ("-1") are its packager's, not the vendor's ("1:2.1-3" and "2.1.0" are "2.1"). */
bool sameRelease (const juce::String& installedVersion, const juce::String& catalogueVersion);
} // namespace mirapp
