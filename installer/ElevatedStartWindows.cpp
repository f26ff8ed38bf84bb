#include "installer/ElevatedStart.h"

#include "installer/ElevatedStartWindows.h"
#include "store/CurrentJob.h"

#include <userenv.h>

namespace mirapp::platform
{
SHELLEXECUTEINFOW elevatedStartRequest (const wchar_t* file, const wchar_t* parameters)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof (info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.hwnd = nullptr;
    info.lpVerb = L"runas";
    info.lpFile = file;
    info.lpParameters = (parameters != nullptr && *parameters != 0) ? parameters : nullptr;
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    return info;
}
bool runsElevated()
{
    HANDLE token = nullptr;
    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    const bool elevated = GetTokenInformation (token, TokenElevation, &elevation, sizeof (elevation), &size)
                          && elevation.TokenIsElevated != 0;
    CloseHandle (token);
    return elevated;
}

std::wstring cleanEnvironmentBlock()
{
    HANDLE token = nullptr;
    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token))
        return {};
    void* block = nullptr;
    const bool made = CreateEnvironmentBlock (&block, token, FALSE);
    CloseHandle (token);
    if (! made || block == nullptr)
        return {};

    // "NAME=value" strings one after another, the last followed by a second NUL.
    const auto* text = static_cast<const wchar_t*> (block);
    size_t length = 0;
    while (text[length] != 0 || text[length + 1] != 0)
        ++length;
    std::wstring copy (text, length + 2);
    DestroyEnvironmentBlock (block);
    return copy;
}
} // namespace mirapp::platform

namespace
{
/** Waits for the started program; a job asked to exit leaves it to finish alone. */
int waitForProgram (HANDLE process, unsigned long* exitCode)
{
    // Checked often, so a closing app never waits for an installer; one left running finishes alone.
    while (WaitForSingleObject (process, 20) == WAIT_TIMEOUT)
    {
        if (mirapp::currentJobShouldExit())
        {
            CloseHandle (process);
            return (int) mirapp::ElevatedStart::leftRunning;
        }
    }

    DWORD code = 1;
    GetExitCodeProcess (process, &code);
    CloseHandle (process);
    *exitCode = code;
    return (int) mirapp::ElevatedStart::ran;
}

/** Already elevated, the shell would start the program with this process's environment: it is
    started directly, with the one the system gives this user. */
int runWithCleanEnvironment (const wchar_t* file, const wchar_t* parameters, unsigned long* exitCode)
{
    auto environment = mirapp::platform::cleanEnvironmentBlock();
    if (environment.empty())
        return (int) mirapp::ElevatedStart::notStarted;

    // A Windows path holds no quotes, so quoting it keeps its spaces inside one argument.
    std::wstring commandLine = L"\"" + std::wstring (file) + L"\"";
    if (parameters != nullptr && *parameters != 0)
        commandLine += L" " + std::wstring (parameters);

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process {};
    if (! CreateProcessW (file, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
            environment.data(), nullptr, &startup, &process))
        return (int) mirapp::ElevatedStart::notStarted;

    CloseHandle (process.hThread);
    return waitForProgram (process.hProcess, exitCode);
}
} // namespace

int mirelundRunElevatedAndWait (const wchar_t* file, const wchar_t* parameters, unsigned long* exitCode)
{
    if (mirapp::platform::runsElevated())
        return runWithCleanEnvironment (file, parameters, exitCode);

    // Through the elevation prompt the system starts the program with the user's own environment.
    auto info = mirapp::platform::elevatedStartRequest (file, parameters);

    if (! ShellExecuteExW (&info))
        return (int) (GetLastError() == ERROR_CANCELLED ? mirapp::ElevatedStart::declined
                                                        : mirapp::ElevatedStart::notStarted);

    if (info.hProcess == nullptr)
    {
        *exitCode = 0;
        return (int) mirapp::ElevatedStart::ran;
    }

    return waitForProgram (info.hProcess, exitCode);
}

int mirelundRunElevatedAndWaitForOutput (const wchar_t* file, const wchar_t* parameters,
    unsigned long* exitCode, juce::String* lastLine)
{
    if (lastLine != nullptr)
        *lastLine = {};
    return mirelundRunElevatedAndWait (file, parameters, exitCode);
}
