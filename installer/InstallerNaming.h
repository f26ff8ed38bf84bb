#pragma once

#include "installer/FileKind.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace mirapp
{
/** How a system's installer is told apart inside a downloaded archive. */
struct InstallerNaming
{
    juce::String pattern;       // the file pattern of an installer program
    juce::String preferredName; // the name it goes by among several of the pattern; empty: none
    // What its bytes must be, where the system would open any other file by what its name says
    // (a batch file, a script, a document); none: any file of the pattern.
    std::optional<FileKind> bytes = std::nullopt;
};

/** The naming of the system whose catalogue key ("linux", "windows") is given; an empty pattern for
    any other. */
InstallerNaming installerNamingFor (const juce::String& system);

/** The naming of the system the app runs on. */
InstallerNaming thisSystemsInstallerNaming();

/** Which of these files is the installer: paths relative to the unpacked archive, regular files only,
    shallowest first and then by path. The shallowest of the preferred name; without one, only a lone
    program of the pattern, since any other (a standalone program, an uninstaller, a helper) must
    never run in its place. -1 when none. */
int installerAmong (const juce::StringArray& paths, const InstallerNaming& naming);

/** How many of these paths are programs of the naming's pattern. */
int programsAmong (const juce::StringArray& paths, const InstallerNaming& naming);
} // namespace mirapp
