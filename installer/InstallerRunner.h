#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The folder a zip archive unpacks into: its name without extension plus "-unpacked", in folder. */
juce::File unpackFolderFor (const juce::File& archive, const juce::File& folder);

/** Unpacks a zip archive into its unpack folder and finds the installer in it (a file that is not
    a zip is the installer itself), then runs it elevated and waits for it. silent adds this system's
    silent parameter. Returns an empty string on success, otherwise a sentence for the user.
    Deletes nothing: the caller removes the archive and the unpack folder. */
juce::String runInstaller (const juce::File& archive, const juce::File& folder, bool silent);

/** The installer below folder: a regular file of this system's pattern, never a link nor inside a
    linked folder. With several, the shallowest of the preferred name, else none (see
    platform::preferredInstallerName). An empty File when there is none. */
juce::File findInstaller (const juce::File& folder);

/** Unpacks a zip archive into unpackFolder (emptied first; left empty when the archive is refused)
    and returns the installer findInstaller finds there, or an empty File. error is set on failure. */
juce::File unpackInstaller (const juce::File& archive, const juce::File& unpackFolder, juce::String& error);
} // namespace mirapp
