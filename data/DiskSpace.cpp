/*
 * Formats byte counts as short decimal sizes and builds the shortage sentence from them.
 */
#include "data/DiskSpace.h"

namespace mirapp
{
juce::String shownSize (juce::int64 bytes)
{
    // Tested from the largest unit down: 1500000 fails the GB test and gives "1.5 MB"; a negative
    // count falls through to bytes.
    if (bytes >= 1000000000)
        return juce::String ((double) bytes / 1e9, 1) + " GB";
    if (bytes >= 1000000)
        return juce::String ((double) bytes / 1e6, 1) + " MB";
    if (bytes >= 1000)
        return juce::String ((double) bytes / 1e3, 1) + " kB";
    return juce::String (bytes) + " bytes";
}

juce::String spaceShortage (const juce::File& folder, juce::int64 needed, const juce::String& what)
{
    if (needed < 0)
        return {};

    const auto free = folder.getBytesFreeOnVolume();
    // An exact fit counts as room.
    if (needed <= free)
        return {};

    return "Not enough disk space: " + what + " needs " + shownSize (needed) + " and " + shownSize (free)
           + " is free.";
}
} // namespace mirapp
