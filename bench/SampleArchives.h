#pragma once

#include <juce_core/juce_core.h>

namespace mirbench
{
/** Writes a zip of the entries (name, bytes), compressed as installers usually are. */
inline void writeArchive (const juce::File& zip,
    const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), 6, name, juce::Time::getCurrentTime());
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
}

/** Bytes that compress about as well as a plug-in's binaries do: half random, half repeats. */
inline juce::MemoryBlock sampleBytes (size_t size, int seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);
    auto* p = static_cast<unsigned char*> (block.getData());
    for (size_t i = 0; i < size; ++i)
        p[i] = (i / 64) % 2 == 0 ? (unsigned char) random.nextInt (256) : (unsigned char) (i % 7);
    return block;
}
} // namespace mirbench
