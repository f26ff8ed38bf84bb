#include "TestPlatform.h"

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

    // A program without the slot comes back empty, and fails to start where it is used.
    const std::string slot = "MIRELUND-EXIT-CODE:";
    const auto at = program.find (slot);
    if (at == std::string::npos)
        return {};

    const auto digits = juce::String (exitCode).paddedLeft ('0', 10).toStdString();
    return std::string (program).replace (at + slot.size(), digits.size(), digits);
}
} // namespace mirtest
