#pragma once

#include <juce_core/juce_core.h>

namespace mirtest
{
/** A shell installer that appends "ran <its path>", its argument count and each argument to the
    file named by $MIRELUND_TEST_LOG, then exits with the given code. */
juce::String installerScript (int exitCode);

/** Writes a shell script with Unix line ends and makes it executable. */
void writeScript (const juce::File& file, const juce::String& text);

/** Writes a zip archive holding the given entries (path in the archive, content). */
void writeZip (const juce::File& zip, const std::vector<std::pair<juce::String, juce::String>>& entries);

/** The file's bytes, unchanged. */
std::string readBytes (const juce::File& file);

/** Points $MIRELUND_TEST_LOG at a fresh log file for as long as it lives. */
class InstallerLog
{
public:
    explicit InstallerLog (const juce::File& folder);
    ~InstallerLog();

    juce::StringArray lines() const;

    juce::File file;
};
} // namespace mirtest
