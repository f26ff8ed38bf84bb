#include "installer/ElevatedStart.h"

#include "installer/ElevatedStartWindows.h"
#include "store/CurrentJob.h"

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
} // namespace mirapp::platform

int mirelundRunElevatedAndWait (const wchar_t* file, const wchar_t* parameters, unsigned long* exitCode)
{
    auto info = mirapp::platform::elevatedStartRequest (file, parameters);

    if (! ShellExecuteExW (&info))
        return (int) (GetLastError() == ERROR_CANCELLED ? mirapp::ElevatedStart::declined
                                                        : mirapp::ElevatedStart::notStarted);

    if (info.hProcess == nullptr)
    {
        *exitCode = 0;
        return (int) mirapp::ElevatedStart::ran;
    }

    // Checked often, so a closing app never waits for an installer; one left running finishes alone.
    while (WaitForSingleObject (info.hProcess, 20) == WAIT_TIMEOUT)
    {
        if (mirapp::currentJobShouldExit())
        {
            CloseHandle (info.hProcess);
            return (int) mirapp::ElevatedStart::leftRunning;
        }
    }

    DWORD code = 1;
    GetExitCodeProcess (info.hProcess, &code);
    CloseHandle (info.hProcess);
    *exitCode = code;
    return (int) mirapp::ElevatedStart::ran;
}

int mirelundRunElevatedAndWaitForOutput (const wchar_t* file, const wchar_t* parameters,
    unsigned long* exitCode, juce::String* lastLine)
{
    if (lastLine != nullptr)
        *lastLine = {};
    return mirelundRunElevatedAndWait (file, parameters, exitCode);
}
