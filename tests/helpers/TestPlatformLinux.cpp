/*
 * Sets variables through the C library and builds the installer as a shell script, its log path
 * and exit code written into the text.
 */
#include "TestPlatform.h"

#include "Installers.h"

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
    const auto log = InstallerLog::current();
    const auto target = log == juce::File() ? juce::String ("/dev/null") : log.getFullPathName();
    // The log path stands in single quotes, so a quote inside it is closed, escaped and reopened:
    // a'b becomes 'a'\''b'.
    return "#!/bin/sh\n"
           "{ echo \"ran $0\"; echo \"args $#\"; for a in \"$@\"; do echo \"arg [$a]\"; done; } >> '"
           + target.replace ("'", "'\\''").toStdString() + "'\nexit " + std::to_string (exitCode) + "\n";
}
} // namespace mirtest
