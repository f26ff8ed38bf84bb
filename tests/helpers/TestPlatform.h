#pragma once

#include <juce_core/juce_core.h>

// What the tests do differently on each system, one file per system.
namespace mirtest
{
/** Sets an environment variable for this process and the programs it starts; empty removes it. */
void setEnvironment (const juce::String& name, const juce::String& value);

/** The bytes of a real installer for this system that appends "ran <its path>", "args <count>" and
    "arg [<argument>]" for each argument to the log of the InstallerLog alive when it was made (if
    any), then exits with the given code. */
std::string installerProgram (juce::uint32 exitCode);
} // namespace mirtest
