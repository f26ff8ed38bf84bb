#pragma once

#include "installer/InstallerNaming.h"

#include <functional>
#include <juce_core/juce_core.h>

/** Where the installer of a download lies: the archive unpacked with every rule, and the one program
    in it that is the installer. */
namespace mirapp
{
/** The folder an archive unpacks into: its name without extension plus "-unpacked", in folder. */
juce::File unpackFolderFor (const juce::File& archive, const juce::File& folder);

/** What a download without a usable installer is told. */
inline constexpr const char* noInstallerFound = "The download has no installer for this system.";

/** What a download is told whose installer lies deeper than this system can start a program from. */
inline constexpr const char* installerTooDeep =
    "The download's installer lies too deep in it: its paths are too long for this system.";

/** What a download is told that holds several programs, none of them named as its installer. */
inline constexpr const char* severalPrograms =
    "The download holds more than one program and the catalogue names none of them as its installer, so "
    "nothing was run.";

/** What a download is told that holds plug-in bundles and one program that is neither named as its
    installer nor of the installer's own name: most likely a standalone version of the plug-in. */
inline constexpr const char* bundlesBesideProgram =
    "The download holds plug-in bundles beside a program the catalogue does not name as its installer, so "
    "nothing was run.";

/** The installer below folder, of regular files that are no link nor inside a linked folder: the one
    at namedPath (relative, "/"-separated) when the catalogue names it, else by the naming
    (installerAmong), unless it is a lone program beside plug-in bundles (a ".vst3", ".clap", ".lv2",
    ".component" or ".aaxplugin" anywhere in a path) without the naming's preferred name. An empty
    File when there is none, with why (when given) set to the sentence: noInstallerFound,
    severalPrograms, bundlesBesideProgram, or that the named path holds none. */
juce::File findInstaller (const juce::File& folder,
    const InstallerNaming& naming = thisSystemsInstallerNaming(), const juce::String& namedPath = {},
    juce::String* why = nullptr);

/** Unpacks the archive into unpackFolder (emptied first) with every rule of unpackArchive, and
    refuses links that lead out together; empty on success, else the sentence, with the folder left
    empty. */
juce::String unpackWhole (const juce::File& archive, const juce::File& unpackFolder,
    const std::function<bool()>& shouldStop = {});

/** Unpacks a zip or tar archive into unpackFolder (emptied first; left empty when the archive is refused)
    and returns the installer findInstaller finds there, or an empty File with error set to why.
    shouldStop (optional) stops the unpacking between entries (see unpackArchive). */
juce::File unpackInstaller (const juce::File& archive, const juce::File& unpackFolder, juce::String& error,
    const std::function<bool()>& shouldStop = {},
    const InstallerNaming& naming = thisSystemsInstallerNaming(), const juce::String& namedPath = {});
} // namespace mirapp
