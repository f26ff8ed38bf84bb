#pragma once

// Windows only: the request the elevated start hands to the shell, kept apart so that its fields
// can be checked as they are sent.

// windows.h must come before shellapi.h, which uses its macros.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <juce_core/juce_core.h>
#include <string>

namespace mirapp::platform
{
/** "runas" on the file, waiting for it and keeping its process handle; an empty parameter string
    is sent as none at all. */
SHELLEXECUTEINFOW elevatedStartRequest (const wchar_t* file, const wchar_t* parameters);

/** The arguments as one Windows command line that the started program's C runtime (and
    CommandLineToArgvW) splits back into the same arguments. */
std::wstring commandLineArguments (const juce::StringArray& arguments);

/** The command line an installer is started with: commandLineArguments, but a last argument
    "_?=FOLDER" stands as it is, unquoted whatever its blanks, for an NSIS uninstaller reads the
    rest of its line after " _?=" as the folder it removes from. */
std::wstring installerCommandLine (const juce::StringArray& arguments);

/** Whether this process already runs with administrator rights (then no prompt is shown, and the
    shell would hand the program this process's own environment). */
bool runsElevated();

/** The environment a program started by this user gets from the system (what the elevation prompt
    gives an elevated program), as a block for CreateProcessW; empty when it cannot be made. */
std::wstring cleanEnvironmentBlock();

/** Starts program with the arguments (one command line, commandLineArguments) and the environment
    cleanEnvironmentBlock gives, with extraVariable ("NAME=value") when one is given, in folder (or
    where this process is); its process handle, or nullptr. */
HANDLE startWithCleanEnvironment (const juce::File& program, const std::wstring& parameters,
    const juce::File& folder = {}, const juce::String& extraVariable = {});
} // namespace mirapp::platform
