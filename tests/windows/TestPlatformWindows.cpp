#include "TestPlatform.h"

#include "Installers.h"

#include <windows.h>

namespace mirtest
{
void setEnvironment (const juce::String& name, const juce::String& value)
{
    // The C runtime's copy matters to this process, the system's to the programs it starts.
    _wputenv_s (name.toWideCharPointer(), value.toWideCharPointer());
    SetEnvironmentVariableW (name.toWideCharPointer(), value.isEmpty() ? nullptr : value.toWideCharPointer());
}

std::string installerProgram (juce::uint32 exitCode)
{
    // The stand-in is read once; each installer is a copy with its own digits in the slot.
    static const std::string program = []
    {
        juce::MemoryBlock bytes;
        juce::File::getSpecialLocation (juce::File::currentExecutableFile)
            .getSiblingFile (MIRELUND_FAKE_INSTALLER)
            .loadFileAsData (bytes);
        return std::string ((const char*) bytes.getData(), bytes.getSize());
    }();

    // A program without the slots comes back empty, and fails to start where it is used.
    const std::string codeSlot = "MIRELUND-EXIT-CODE:", logSlot = "MIRELUND-LOG:";
    const auto codeAt = program.find (codeSlot), logAt = program.find (logSlot);
    if (codeAt == std::string::npos || logAt == std::string::npos)
        return {};

    auto copy = program;
    const auto digits = juce::String (exitCode).paddedLeft ('0', 10).toStdString();
    copy.replace (codeAt + codeSlot.size(), digits.size(), digits);
    // The slot holds MAX_PATH bytes after its label: the path and its ending NUL.
    const auto log = InstallerLog::current();
    const auto path = log == juce::File() ? std::string() : log.getFullPathName().toStdString();
    if (path.size() >= MAX_PATH)
        return {};
    copy.replace (logAt + logSlot.size(), path.size() + 1, path.c_str(), path.size() + 1);
    return copy;
}
} // namespace mirtest
