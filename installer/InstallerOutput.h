#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace mirapp
{
/** The end of what an installer wrote, kept so its last line can be added to a failure. Holds at
    most the last 4 KiB, so a program that writes without end costs no more. */
class InstallerOutput
{
public:
    void append (const char* data, size_t size);

    /** The last line that holds anything but blanks, made fit for one sentence: escape sequences and
        control characters gone, bytes that are not UTF-8 shown as '?', at most 160 characters. */
    juce::String lastLine() const;

    static constexpr size_t kept = 4096;

private:
    std::string tail;
};
} // namespace mirapp
