#pragma once

#include "data/InstallRecord.h"
#include "installer/ExitCodes.h"
#include "installer/ProgramStart.h"

#include <juce_core/juce_core.h>

/** An installer or uninstaller run for all users or for this user alone, and what its end means. */
namespace mirapp
{
/** What runInstallerProgram says when the app closed while the installer still ran: its files must stay
    until it ends (the next start clears the downloads folder). */
inline constexpr const char* installerLeftRunning = "The installer is still running on its own.";

/** What a user is told who declined the request for administrator rights, or cancelled the installer. */
inline constexpr const char* declinedSentence =
    "Nothing was changed, because the window asking for the administrator's password was closed. Try again "
    "and enter the password when asked.";

/** What a user is told who may not install for all users. */
inline constexpr const char* allUsersNotAllowed =
    "This account may not install plug-ins for all users of the computer. Ask the computer's administrator "
    "to do it.";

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
} // namespace mirapp
