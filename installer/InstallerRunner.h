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

/** Unpacks a zip archive into unpackFolder (emptied first) and returns the first installer that a
    recursive search finds there, or an empty File when there is none. error is set on failure. */
juce::File unpackInstaller (const juce::File& archive, const juce::File& unpackFolder, juce::String& error);
} // namespace mirapp
