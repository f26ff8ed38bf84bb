#include "installer/ZipEntryTypes.h"

namespace mirapp
{
namespace
{
constexpr juce::uint32 endSignature = 0x06054b50, end64Signature = 0x06064b50,
                       end64LocatorSignature = 0x07064b50, entrySignature = 0x02014b50;
constexpr int endSize = 22, end64LocatorSize = 20, entrySize = 46;
constexpr juce::uint8 madeOnUnix = 3;

juce::uint32 read32 (const juce::uint8* at)
{
    return (juce::uint32) at[0] | ((juce::uint32) at[1] << 8) | ((juce::uint32) at[2] << 16)
           | ((juce::uint32) at[3] << 24);
}

juce::uint16 read16 (const juce::uint8* at)
{
    return (juce::uint16) (at[0] | (at[1] << 8));
}

juce::uint64 read64 (const juce::uint8* at)
{
    return (juce::uint64) read32 (at) | ((juce::uint64) read32 (at + 4) << 32);
}

bool readAt (juce::FileInputStream& in, juce::int64 offset, void* into, int bytes)
{
    return offset >= 0 && in.setPosition (offset) && in.read (into, bytes) == bytes;
}

bool isSpecial (juce::uint32 unixMode)
{
    switch (unixMode & 0170000)
    {
        case 0:       // no type given: a plain file
        case 0100000: // file
        case 0040000: // folder
        case 0120000: // link
            return false;
        default:
            return true;
    }
}

/** Where the central directory starts and how many entries it names, or false. */
bool findDirectory (juce::FileInputStream& in, juce::int64 size, juce::int64& start, juce::uint64& count)
{
    // The end record is in the last 64 KiB and 22 bytes (its comment is at most 65535 bytes).
    const auto tailSize = (int) juce::jmin (size, (juce::int64) 65535 + endSize);
    juce::HeapBlock<juce::uint8> tail ((size_t) tailSize);
    if (tailSize < endSize || ! readAt (in, size - tailSize, tail, tailSize))
        return false;

    for (int at = tailSize - endSize; at >= 0; --at)
    {
        if (read32 (tail + at) != endSignature)
            continue;

        count = read16 (tail + at + 10);
        start = read32 (tail + at + 16);
        if (count != 0xffff && (juce::uint64) start != 0xffffffff)
            return true;

        // Zip64: the locator just before the end record names the larger record.
        juce::uint8 locator[end64LocatorSize];
        const auto endAt = size - tailSize + at;
        if (! readAt (in, endAt - end64LocatorSize, locator, end64LocatorSize)
            || read32 (locator) != end64LocatorSignature)
            return false;
        juce::uint8 record[56];
        if (! readAt (in, (juce::int64) juce::jmin (read64 (locator + 8), (juce::uint64) size), record, 56)
            || read32 (record) != end64Signature)
            return false;
        count = read64 (record + 32);
        start = (juce::int64) juce::jmin (read64 (record + 48), (juce::uint64) size);
        return true;
    }
    return false;
}
} // namespace

bool zipHoldsSpecialEntry (const juce::File& archive)
{
    juce::FileInputStream in (archive);
    const auto size = archive.getSize();
    juce::int64 start = 0;
    juce::uint64 count = 0;
    if (! in.openedOk() || ! findDirectory (in, size, start, count) || ! in.setPosition (start))
        return false;

    // Read in order, one header after another; a header that is not one ends the walk.
    juce::BufferedInputStream entries (in, 65536);
    for (juce::uint64 i = 0; i < count; ++i)
    {
        juce::uint8 header[entrySize];
        if (entries.read (header, entrySize) != entrySize || read32 (header) != entrySignature)
            return false;

        const auto madeOn = (juce::uint8) (read16 (header + 4) >> 8);
        if (madeOn == madeOnUnix && isSpecial (read32 (header + 38) >> 16))
            return true;

        const auto skip = (juce::int64) read16 (header + 28) + read16 (header + 30) + read16 (header + 32);
        if (! entries.setPosition (entries.getPosition() + skip))
            return false;
    }
    return false;
}
} // namespace mirapp
