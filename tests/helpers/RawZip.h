#pragma once

#include <juce_core/juce_core.h>

namespace mirtest
{
/** One entry of a zip written byte by byte, for archives no zip tool would make. */
struct RawZipEntry
{
    enum class Kind
    {
        file,
        folder,
        link,
        fifo,
        device,
        socket
    };

    juce::String name;
    std::string data; // a link's target for a link
    Kind kind = Kind::file;
    bool badCrc = false;
    /** The unpacked size the headers claim, when not 0; the data stays as it is. */
    juce::uint32 claimedSize = 0;
};

/** Writes the entries stored (not compressed), with Unix modes that mark folders, links and special
    files, and
    the zip64 end records when there are more than 65,535 entries. */
void writeRawZip (const juce::File& zip, const std::vector<RawZipEntry>& entries);
} // namespace mirtest
