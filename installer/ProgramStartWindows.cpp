#include "installer/ProgramStart.h"

#include "installer/CheckedRun.h"
#include "installer/ElevatedPlacing.h"
#include "installer/ProgramStartWindows.h"
#include "platform/Platform.h"
#include "transfer/CurrentJob.h"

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

std::wstring installerCommandLine (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || ! arguments[arguments.size() - 1].startsWith ("_?="))
        return commandLineArguments (arguments);
    auto rest = arguments;
    rest.remove (rest.size() - 1);
    auto line = commandLineArguments (rest);
    if (! line.empty())
        line += L' ';
    return line + arguments[arguments.size() - 1].toWideCharPointer();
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

HANDLE startWithCleanEnvironment (const juce::File& program, const std::wstring& parameters,
    const juce::File& folder, const juce::String& extraVariable)
{
    auto environment = cleanEnvironmentBlock();
    if (environment.empty())
        return nullptr;
    if (extraVariable.isNotEmpty())
    {
        environment.pop_back(); // the block's second NUL, put back after the variable
        environment += extraVariable.toWideCharPointer();
        environment += L'\0';
        environment += L'\0';
    }

    // A Windows path holds no quotes, so quoting it keeps its spaces inside one argument.
    const std::wstring file = program.getFullPathName().toWideCharPointer();
    std::wstring commandLine = L"\"" + file + L"\"";
    if (! parameters.empty())
        commandLine += L" " + parameters;
    const std::wstring directory = folder.getFullPathName().toWideCharPointer();

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process {};
    if (! CreateProcessW (file.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
            CREATE_UNICODE_ENVIRONMENT, environment.data(),
            folder == juce::File() ? nullptr : directory.c_str(), &startup, &process))
        return nullptr;
    CloseHandle (process.hThread);
    return process.hProcess;
}
} // namespace mirapp::platform

namespace mirapp
{
namespace
{
/** Waits for the started program; a job asked to exit leaves it to finish alone. */
ProgramRun waitForProgram (HANDLE process)
{
    // Checked often, so a closing app never waits for an installer; one left running finishes alone.
    while (WaitForSingleObject (process, 20) == WAIT_TIMEOUT)
    {
        if (currentJobShouldExit())
        {
            CloseHandle (process);
            return notRun (ProgramStart::leftRunning);
        }
    }

    DWORD code = 1;
    GetExitCodeProcess (process, &code);
    CloseHandle (process);
    return { ProgramStart::ran, code, {} };
}

/** Already elevated, the shell would start the program with this process's environment: it is
    started directly, with the one the system gives this user. */
ProgramRun runWithCleanEnvironment (const juce::File& program, const std::wstring& parameters)
{
    const auto process = platform::startWithCleanEnvironment (program, parameters);
    return process != nullptr ? waitForProgram (process) : notRun (ProgramStart::notStarted);
}

/** The app's own program with these arguments through the elevation prompt, waited for. */
ProgramRun startSelfElevated (const juce::File& self, const juce::StringArray& arguments)
{
    const std::wstring file = self.getFullPathName().toWideCharPointer();
    const auto parameters = platform::commandLineArguments (arguments);
    auto info = platform::elevatedStartRequest (file.c_str(), parameters.c_str());
    if (! ShellExecuteExW (&info))
        return notRun (GetLastError() == ERROR_CANCELLED ? ProgramStart::declined : ProgramStart::notStarted);
    if (info.hProcess == nullptr)
        return notRun (ProgramStart::notStarted);
    return waitForProgram (info.hProcess);
}

} // namespace

ProgramRun runElevated (const juce::File& program, const juce::StringArray& arguments,
    const CheckedDownload& checked)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // Nothing downloaded runs: the app's own program, elevated, places what the list says.
    if (program == juce::File() && arguments.size() == 3
        && (arguments[0] == bundlePlacingMode || arguments[0] == bundleRemovalMode))
    {
        if (platform::runsElevated())
            return runWithCleanEnvironment (self, platform::commandLineArguments (arguments));
        return startSelfElevated (self, arguments);
    }

    // The user's files can change while the prompt is answered, or while an elevated app checks
    // them: what runs is the elevated side's own copy of the checked download, never this program.
    auto download = checked.isEmpty() ? checkedAsItIs (program) : checked;
    download.inPlace = checked.isEmpty(); // a program on the computer, not one downloaded
    if (download.isEmpty())
        return notRun (ProgramStart::notStarted);
    if (platform::runsElevated())
        return runCheckedHere (download, arguments);

    // Through the elevation prompt, the app's own program is the elevated side.
    auto command = checkedRunCommand (self, download, arguments);
    command.remove (0);
    const auto run = startSelfElevated (self, command);
    if (run.start != ProgramStart::ran)
        return run;
    const auto outcome = checkedRunOutcome ((int) run.exitCode, {});
    return outcome == ProgramStart::ran ? run : notRun (outcome);
}

ProgramRun runAsUser (const juce::File& program, const juce::StringArray& arguments)
{
    // A Windows Installer package is installed by the system's msiexec.
    if (! arguments.isEmpty() && arguments[0] == msiexecArgument)
    {
        auto withPackage = arguments;
        withPackage.set (0, program.getFullPathName());
        withPackage.insert (0, "/i");
        return runWithCleanEnvironment (platform::msiexecProgram(),
            platform::installerCommandLine (withPackage));
    }
    return runWithCleanEnvironment (program, platform::installerCommandLine (arguments));
}
} // namespace mirapp
