#include "TestPlatform.h"

#include <cstdlib>

namespace mirtest
{
void setEnvironment (const juce::String& name, const juce::String& value)
{
    if (value.isEmpty())
        ::unsetenv (name.toRawUTF8());
    else
        ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
}

std::string installerProgram (juce::uint32 exitCode)
{
    return "#!/bin/sh\n"
           "{ echo \"ran $0\"; echo \"args $#\"; for a in \"$@\"; do echo \"arg [$a]\"; done; } >> \"$MIRELUND_TEST_LOG\"\n"
           "exit "
           + std::to_string (exitCode) + "\n";
}
} // namespace mirtest
