#include "installer/ProgramStart.h"

#include "installer/CheckedRun.h"
#include "installer/DebianPackage.h"
#include "installer/ElevatedPlacing.h"
#include "installer/InstallerOutput.h"

#include "platform/KernelCalls.h"
#include "platform/ProcessPosix.h"
#include "transfer/CurrentJob.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mirapp
{
namespace
{
/** What drain found in the pipe. */
enum class Pipe
{
    ended,
    empty,
    full // more may be waiting
};

/** Reads what the pipe holds now (at most 64 KiB, so a program that writes without pause cannot
    keep the caller here) into output. */
Pipe drain (int fd, InstallerOutput& output)
{
    char buffer[4096];
    for (int pieces = 0; pieces < 16;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got > 0)
        {
            output.append (buffer, (size_t) got);
            ++pieces;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && errno == EAGAIN ? Pipe::empty : Pipe::ended;
    }
    return Pipe::full;
}

/** The command that runs the program with the parameters: through pkexec with a checked copy when
    checked is given (or the app's own program in one of its modes), else as it is. Nothing when it
    cannot be run, with why set. */
std::optional<juce::StringArray> commandFor (const juce::File& program, const juce::StringArray& parameters,
    const CheckedDownload* checked, ProgramStart& why)
{
    // Each parameter is one argument: nothing here passes through a shell.
    juce::StringArray arguments { program.getFullPathName() };
    arguments.addArray (parameters);
    why = ProgramStart::notStarted;
    const bool removesPackage =
        program == juce::File() && parameters.size() == 2 && parameters[0] == packageRemovalMode;
    if (removesPackage && ! isDebianPackageName (parameters[1]))
        return std::nullopt;

    if (checked == nullptr)
    {
        if (parameters.size() == 1 && parameters[0] == packageToolArgument)
            return packageInstallCommand (program); // as root: the package goes to the package tool here
        if (removesPackage)
            return packageRemovalCommand (parameters[1]);
        program.setExecutePermission (true);
        return arguments;
    }

    if (platform::programOnPath ("pkexec").empty())
    {
        why = ProgramStart::noElevationTool;
        return std::nullopt;
    }
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    if (program == juce::File() && parameters.size() == 3
        && (parameters[0] == bundlePlacingMode || parameters[0] == bundleRemovalMode))
    {
        // Nothing downloaded runs: the app's own program, as root, places what the list says.
        arguments = { self.getFullPathName() };
        arguments.addArray (parameters);
    }
    else if (removesPackage)
    {
        // Nothing downloaded runs: the app's own program, as root, has the package tool remove it.
        arguments = { self.getFullPathName(), packageRemovalMode, parameters[1] };
    }
    else
    {
        // The user's files can change while the password is typed: the elevated side runs its own
        // copy of the download, checked again, never this program.
        const auto download = checked->isEmpty() ? checkedAsItIs (program) : *checked;
        if (download.isEmpty())
            return std::nullopt;
        arguments = checkedRunCommand (self, download, parameters);
    }
    arguments.insert (0, "pkexec");
    return arguments;
}

/** Waits for the program, reading what it writes into outputEnd (-1: none) as it runs; ran with code
    set, leftRunning when the job was asked to stop meanwhile (the program left to finish, its output
    still read), or notStarted. Closes outputEnd unless it leaves it to the program's reader. */
ProgramStart waitReading (pid_t pid, int outputEnd, InstallerOutput& output, int& code)
{
    bool outputOpen = outputEnd >= 0;
    // Checked often, so a closing app never waits for an installer.
    for (;;)
    {
        int status = 0;
        auto pipe = outputOpen ? drain (outputEnd, output) : Pipe::ended;
        outputOpen = pipe != Pipe::ended;

        const auto done = ::waitpid (pid, &status, WNOHANG);
        if (done == pid)
        {
            code = platform::exitCodeOf (status);
            break;
        }
        if (done < 0 && errno != EINTR)
        {
            if (outputEnd >= 0)
                ::close (outputEnd);
            return ProgramStart::notStarted;
        }
        if (currentJobShouldExit())
        {
            // The pipe stays read until its end, so the program never dies of writing into nothing.
            std::thread (
                [pid, outputEnd, outputOpen]
                {
                    InstallerOutput rest;
                    if (outputOpen)
                    {
                        ::fcntl (outputEnd, F_SETFL, ::fcntl (outputEnd, F_GETFL) & ~O_NONBLOCK);
                        while (drain (outputEnd, rest) != Pipe::ended)
                        {
                        }
                    }
                    if (outputEnd >= 0)
                        ::close (outputEnd);
                    platform::waitForExit (pid);
                })
                .detach();
            return ProgramStart::leftRunning;
        }
        // Wakes as soon as the program writes, so its output never waits on our clock.
        if (outputOpen && pipe != Pipe::full)
        {
            pollfd ready { outputEnd, POLLIN, 0 };
            ::poll (&ready, 1, 20);
        }
        else if (! outputOpen)
        {
            ::usleep (20000);
        }
    }

    // What it wrote last; a program it left behind that still holds the pipe is not waited for.
    if (outputOpen)
        drain (outputEnd, output);
    if (outputEnd >= 0)
        ::close (outputEnd);
    return ProgramStart::ran;
}

/** What pkexec's exit code and last words mean: the prompt dismissed (126), no prompt, no polkit
    authority or no right (127), or what the elevated side said. ran when none of these. */
ProgramStart polkitOutcome (int code, const juce::String& lastLine)
{
    if (code == 126)
        return ProgramStart::declined; // the user dismissed the prompt
    // pkexec's own last words tell a missing agent ("No authentication agent found.", or, without a
    // terminal for its own, "Error creating textual authentication agent: ...") from a refusal; it
    // does not translate them.
    // Without polkit's daemon on the system bus it says "Error getting authority: ...".
    if (code == 127 && lastLine.startsWith ("Error getting authority"))
        return ProgramStart::noAuthority;
    if (code == 127)
        return lastLine.contains ("authentication agent") ? ProgramStart::noPrompt : ProgramStart::notAllowed;
    return checkedRunOutcome (code, lastLine);
}

ProgramRun run (const juce::File& program, const juce::StringArray& parameters,
    const CheckedDownload* checked)
{
    const bool viaPolkit = checked != nullptr;
    auto why = ProgramStart::notStarted;
    const auto arguments = commandFor (program, parameters, checked, why);
    if (! arguments)
        return notRun (why);

    // The program writes into a pipe that is read as it runs, so no amount of output can stall it.
    int pipeEnds[2] = { -1, -1 };
    const bool piped = platform::closedOnExecPipe (pipeEnds);
    if (piped)
        ::fcntl (pipeEnds[0], F_SETFL, ::fcntl (pipeEnds[0], F_GETFL) | O_NONBLOCK);

    // pkexec cleans what it passes on as well; as root nothing else would.
    // Never in the folder the app was started from: a program run as itself starts beside itself.
    const auto pid = platform::spawn (*arguments, piped ? pipeEnds[1] : -1, platform::Environment::installer,
        viaPolkit || program == juce::File() ? juce::File ("/") : program.getParentDirectory());
    if (piped)
        ::close (pipeEnds[1]);
    const int outputEnd = piped ? pipeEnds[0] : -1;
    if (pid < 0)
    {
        if (piped)
            ::close (outputEnd);
        return notRun (ProgramStart::notStarted);
    }

    InstallerOutput output;
    int code = -1;
    if (const auto waited = waitReading (pid, outputEnd, output, code); waited != ProgramStart::ran)
        return notRun (waited);
    if (viaPolkit)
        if (const auto outcome = polkitOutcome (code, output.lastLine()); outcome != ProgramStart::ran)
            return notRun (outcome);
    return { ProgramStart::ran, (unsigned long) code, output.lastLine() };
}
} // namespace

// pkexec asks for the administrator's password unless we are root already; root's own data folder
// is one no other account may change.
ProgramRun runElevated (const juce::File& program, const juce::StringArray& parameters,
    const CheckedDownload& checked)
{
    return run (program, parameters, ::geteuid() != 0 ? &checked : nullptr);
}

ProgramRun runAsUser (const juce::File& program, const juce::StringArray& parameters)
{
    return run (program, parameters, nullptr);
}
} // namespace mirapp
