#pragma once

#include "installer/ElevatedStart.h"
#include "installer/ExitCodes.h"
#include "installer/InstallerNaming.h"
#include "store/InstallRecord.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What runInstallerProgram says when the app closed while the installer still ran: its files must stay
    until it ends (the next start clears the downloads folder). */
inline constexpr const char* installerLeftRunning = "The installer is still running on its own.";

/** The folder an archive unpacks into: its name without extension plus "-unpacked", in folder. */
juce::File unpackFolderFor (const juce::File& archive, const juce::File& folder);

/** What a user is told who declined the request for administrator rights, or cancelled the installer. */
inline constexpr const char* declinedSentence =
    "Nothing was changed, because the window asking for the administrator's password was closed. Try again "
    "and enter the password when asked.";

/** What a user is told who may not install for all users. */
inline constexpr const char* allUsersNotAllowed =
    "This account may not install plug-ins for all users of the computer. Ask the computer's administrator "
    "to do it.";

/** What a download without a usable installer is told. */
inline constexpr const char* noInstallerFound = "The download has no installer for this system.";

/** What a download is told whose installer lies deeper than this system can start a program from. */
inline constexpr const char* installerTooDeep =
    "The download's installer lies too deep in it: its paths are too long for this system.";

/** How a program run ended beyond its sentence: its exit code meant success that needs the computer
    restarted to finish. */
struct ProgramEnd
{
    bool restartNeeded = false;
    juce::StringArray placedBundles; // the bundles the app placed or took away, full paths
};

/** Runs the program with these arguments (each one as it stands) and waits for it: elevated for all
    users, or as this user. Its exit code means what its type's table says (meaningOfExit, with the
    method's further success codes): an empty string for success (with end->restartNeeded set for
    one that needs a restart), otherwise a sentence for the user, which calls the program what
    programNoun says ("installer", "uninstaller"). While Windows Installer is busy with another
    installation, it tries again a few times first. */
juce::String runProgramFor (const juce::File& program, const juce::StringArray& arguments, InstallScope scope,
    const juce::String& programNoun, const CheckedDownload& checked = {}, const InstallMethod& method = {},
    ProgramEnd* end = nullptr);

/** runProgramFor an installer, with the user-install parameter added for the current user; checked
    is what an elevated start checks again (see runElevated). */
juce::String runInstallerProgram (const juce::File& installer, juce::StringArray arguments,
    InstallScope scope, const CheckedDownload& checked = {}, const InstallMethod& method = {},
    ProgramEnd* end = nullptr);

/** How long runProgramFor waits before it tries again while another installation runs, and how often. */
inline constexpr int busyInstallerWaitMs = 5000, busyInstallerTries = 4;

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

/** Unpacks a zip or tar archive into unpackFolder (emptied first; left empty when the archive is refused)
    and returns the installer findInstaller finds there, or an empty File with error set to why.
    shouldStop (optional) stops the unpacking between entries (see unpackArchive). */
/** Unpacks the archive into unpackFolder (emptied first) with every rule of unpackArchive, and
    refuses links that lead out together; empty on success, else the sentence, with the folder left
    empty. */
juce::String unpackWhole (const juce::File& archive, const juce::File& unpackFolder,
    const std::function<bool()>& shouldStop = {});

juce::File unpackInstaller (const juce::File& archive, const juce::File& unpackFolder, juce::String& error,
    const std::function<bool()>& shouldStop = {},
    const InstallerNaming& naming = thisSystemsInstallerNaming(), const juce::String& namedPath = {});
} // namespace mirapp
