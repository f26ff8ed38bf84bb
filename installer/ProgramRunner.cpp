/*
 * Starts an installer or uninstaller as this user or elevated, waits for it, and turns the outcome
 * into an empty string or a sentence for the user. How the start went is dealt with first, since
 * an exit code counts only once the program ran; then the method's table gives that code its
 * meaning. A run that finds another installation busy is repeated before its outcome is reported.
 */
#include "installer/ProgramRunner.h"

#include "installer/InstallerKind.h"

namespace mirapp
{
juce::String runInstallerProgram (const juce::File& installer, juce::StringArray arguments,
    InstallScope scope, const CheckedDownload& checked, const InstallMethod& method, ProgramEnd* end)
{
    if (scope == InstallScope::currentUser)
        arguments.add (standardSwitches().user);
    return runProgramFor (installer, arguments, scope, "installer", checked, method, end);
}

juce::String runProgramFor (const juce::File& program, const juce::StringArray& arguments, InstallScope scope,
    const juce::String& programNoun, const CheckedDownload& checked, const InstallMethod& method,
    ProgramEnd* end)
{
    const auto run = [&]
    {
        return scope == InstallScope::currentUser ? runAsUser (program, arguments)
                                                  : runElevated (program, arguments, checked);
    };
    // This first run counts as try 1, so with busyInstallerTries at 4 the program is started at
    // most four times, with three waits of 5 seconds between. Each repeat is a whole new start,
    // and any other outcome ends the loop.
    auto ran = run();
    // Windows Installer runs one installation at a time: one that is busy is waited for.
    for (int tries = 1; ran.start == ProgramStart::ran && tries < busyInstallerTries
                        && meaningOfExit (method, ran.exitCode) == ExitMeaning::anotherInstallRunning;
         ++tries)
    {
        juce::Thread::sleep (busyInstallerWaitMs);
        ran = run();
    }
    const auto& [started, exitCode, lastLine] = ran;

    if (started == ProgramStart::changed)
        return "Nothing was run, because the " + programNoun
               + " was changed on this computer after it was checked. Try again.";

    if (started == ProgramStart::declined)
        return declinedSentence;

    if (started == ProgramStart::noElevationTool)
        return "Installing for all users needs the pkexec program, which is not installed. Install the "
               "pkexec package, then try again.";

    if (started == ProgramStart::noPrompt)
        return "No window could be opened to ask for the administrator's password. Start Mirelund Audio "
               "from your desktop, then try again.";

    if (started == ProgramStart::noAuthority)
        return "Installing for all users needs the system's polkit service, which is not running on this "
               "computer. Ask the computer's administrator to start it, then try again.";

    if (started == ProgramStart::notAllowed)
        return allUsersNotAllowed;

    if (started == ProgramStart::leftRunning)
        return installerLeftRunning;

    // Of the start outcomes only notStarted is left here; past this check the exit code is the
    // program's own.
    if (started != ProgramStart::ran)
        return "Could not start the " + programNoun + ".";

    switch (meaningOfExit (method, exitCode))
    {
        case ExitMeaning::success:
            return {};
        case ExitMeaning::successNeedsRestart:
            // Still a success: a caller that passes no end gets the empty string and does not
            // learn of the restart.
            if (end != nullptr)
                end->restartNeeded = true;
            return {};
        case ExitMeaning::cancelled:
            return declinedSentence;
        case ExitMeaning::anotherInstallRunning:
            return "Another installation is running on this computer. Wait until it has finished, then try again.";
        case ExitMeaning::failureNeedsRestart:
            return "The " + programNoun
                   + " needs the computer to be restarted first. Restart it, then try again.";
        case ExitMeaning::failure:
            break;
    }

    // The installer's own last words, when it left any, say more than its number.
    const auto error =
        "The " + programNoun + " stopped with error " + juce::String ((int) (juce::uint32) exitCode);
    // The casts above show the code as a signed 32-bit number, so 0xFFFFFFFF reads as -1.
    if (lastLine.isEmpty())
        return error + ".";
    // Code 5 with the last line "Disk full" gives "stopped with error 5: Disk full.", while a line
    // already ending in one of these marks gets no second one.
    const bool ended = juce::String (".!?").containsChar (lastLine.getLastCharacter());
    return error + ": " + lastLine + (ended ? "" : ".");
}

} // namespace mirapp
