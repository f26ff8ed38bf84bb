#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** How a system's installer is told apart inside a downloaded archive. */
struct InstallerNaming
{
    juce::String pattern;              // the file pattern of an installer program
    juce::String preferredName;        // the name it goes by among several of the pattern; empty: the first
    bool mustBeWindowsProgram = false; // nothing but a PE image runs as one there
};

/** The naming of the system whose catalogue key ("linux", "windows") is given; an empty pattern for
    any other. */
InstallerNaming installerNamingFor (const juce::String& system);

/** The naming of the system the app runs on. */
InstallerNaming thisSystemsInstallerNaming();

/** Which of these files is the installer: paths relative to the unpacked archive, regular files only,
    shallowest first and then by path. With the preferred name, the shallowest of it; without one,
    the first; with one but none of that name, only a lone program of the pattern. -1 when none. */
int installerAmong (const juce::StringArray& paths, const InstallerNaming& naming);
} // namespace mirapp
