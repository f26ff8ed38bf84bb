#include "../TestPlatform.h"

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
    juce::MemoryBlock program;
    juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getSiblingFile (MIRELUND_FAKE_INSTALLER)
        .loadFileAsData (program);
    std::string bytes ((const char*) program.getData(), program.getSize());

    // A program without the slot comes back empty, and fails to start where it is used.
    const std::string slot = "MIRELUND-EXIT-CODE:";
    const auto at = bytes.find (slot);
    if (at == std::string::npos)
        return {};

    const auto digits = juce::String (exitCode).paddedLeft ('0', 10).toStdString();
    return bytes.replace (at + slot.size(), digits.size(), digits);
}
} // namespace mirtest
