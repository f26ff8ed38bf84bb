#pragma once

#include <juce_core/juce_core.h>

namespace mirtest
{
/** One entry of a tar written byte by byte, for archives no tar tool would make. */
struct RawTarEntry
{
    enum class Kind
    {
        file,
        folder,
        link,
        hardLink,
        fifo,
        device
    };

    juce::String name; // at most 100 bytes
    std::string data;  // a link's target for either kind of link
    Kind kind = Kind::file;
};

/** Writes the entries as a ustar archive, with its two closing blocks. */
void writeRawTar (const juce::File& tar, const std::vector<RawTarEntry>& entries);

/** The file compressed by the real tool ("gzip", "xz", "bzip2", "zstd"), next to it with the tool's
    own extension; the file itself for "none". An empty File when the tool is not installed or
    failed. */
juce::File compressedWith (const juce::File& file, const juce::String& tool);
} // namespace mirtest
