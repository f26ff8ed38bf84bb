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

std::wstring commandLineArguments (const juce::StringArray& arguments)
{
    // As the C runtime and CommandLineToArgvW read them back: quotes around an argument with
    // blanks or quotes, a quote inside escaped, and the backslashes before a quote doubled.
    std::wstring line;
    for (const auto& argument : arguments)
    {
        if (! line.empty())
            line += L' ';
        const std::wstring text = argument.toWideCharPointer();
        if (! text.empty() && text.find_first_of (L" \t\n\v\"") == std::wstring::npos)
        {
            line += text;
            continue;
        }
        line += L'"';
        size_t backslashes = 0;
        for (const auto c : text)
        {
            if (c == L'\\')
            {
                ++backslashes;
                continue;
            }
            line.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append (backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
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

namespace mirapp
{
namespace
{
/** Waits for the started program; a job asked to exit leaves it to finish alone. */
ElevatedRun waitForProgram (HANDLE process)
{
    // Checked often, so a closing app never waits for an installer; one left running finishes alone.
    while (WaitForSingleObject (process, 20) == WAIT_TIMEOUT)
    {
        if (currentJobShouldExit())
        {
            CloseHandle (process);
            return notRun (ElevatedStart::leftRunning);
        }
    }

    DWORD code = 1;
    GetExitCodeProcess (process, &code);
    CloseHandle (process);
    return { ElevatedStart::ran, code, {} };
}

/** Already elevated, the shell would start the program with this process's environment: it is
    started directly, with the one the system gives this user. */
ElevatedRun runWithCleanEnvironment (const wchar_t* file, const std::wstring& parameters)
{
    auto environment = platform::cleanEnvironmentBlock();
    if (environment.empty())
        return notRun (ElevatedStart::notStarted);

    // A Windows path holds no quotes, so quoting it keeps its spaces inside one argument.
    std::wstring commandLine = L"\"" + std::wstring (file) + L"\"";
    if (! parameters.empty())
        commandLine += L" " + parameters;

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process {};
    if (! CreateProcessW (file, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
            environment.data(), nullptr, &startup, &process))
        return notRun (ElevatedStart::notStarted);

    CloseHandle (process.hThread);
    return waitForProgram (process.hProcess);
}
} // namespace

ElevatedRun runElevated (const juce::File& program, const juce::StringArray& arguments,
    const CheckedDownload&)
{
    const std::wstring file = program.getFullPathName().toWideCharPointer();
    const auto parameters = platform::commandLineArguments (arguments);
    if (platform::runsElevated())
        return runWithCleanEnvironment (file.c_str(), parameters);

    // Through the elevation prompt the system starts the program with the user's own environment.
    auto info = platform::elevatedStartRequest (file.c_str(), parameters.c_str());

    if (! ShellExecuteExW (&info))
        return notRun (
            GetLastError() == ERROR_CANCELLED ? ElevatedStart::declined : ElevatedStart::notStarted);

    if (info.hProcess == nullptr)
        return { ElevatedStart::ran, 0, {} };

    return waitForProgram (info.hProcess);
}

ElevatedRun runAsUser (const juce::File& program, const juce::StringArray& arguments)
{
    const std::wstring file = program.getFullPathName().toWideCharPointer();
    return runWithCleanEnvironment (file.c_str(), platform::commandLineArguments (arguments));
}
} // namespace mirapp
