#include "installer/ElevatedStart.h"

#include "platform/ProcessLinux.h"
#include "store/CurrentJob.h"

#include <cerrno>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// pkexec asks for the administrator's password unless we are root already.
int mirelundRunElevatedAndWait (const wchar_t* file, const wchar_t* parameters, unsigned long* exitCode)
{
    const juce::File program { juce::String (file) };
    program.setExecutePermission (true);

    // Each parameter is a separate argument: nothing here passes through a shell.
    juce::StringArray arguments { program.getFullPathName() };
    if (parameters != nullptr)
        for (const auto& token : juce::StringArray::fromTokens (juce::String (parameters), true))
            if (token.isNotEmpty())
                arguments.add (token.unquoted());

    const bool viaPolkit = ::geteuid() != 0;
    if (viaPolkit)
        arguments.insert (0, "pkexec");

    const auto pid = mirapp::platform::spawn (arguments);
    if (pid < 0)
        return (int) mirapp::ElevatedStart::notStarted;

    // Checked often, so a closing app never waits for an installer.
    int code = -1;
    for (;;)
    {
        int status = 0;
        const auto done = ::waitpid (pid, &status, WNOHANG);
        if (done == pid)
        {
            code = mirapp::platform::exitCodeOf (status);
            break;
        }
        if (done < 0 && errno != EINTR)
            return (int) mirapp::ElevatedStart::notStarted;
        if (mirapp::currentJobShouldExit())
        {
            std::thread ([pid] { mirapp::platform::waitForExit (pid); }).detach();
            return (int) mirapp::ElevatedStart::leftRunning;
        }
        ::usleep (20000);
    }

    if (viaPolkit && code == 126)
        return (int) mirapp::ElevatedStart::declined; // the user dismissed the prompt
    if (viaPolkit && code == 127)
        return (int) mirapp::ElevatedStart::notStarted; // not authorised, or no way to ask

    *exitCode = (unsigned long) code;
    return (int) mirapp::ElevatedStart::ran;
}
