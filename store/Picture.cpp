/*
 * Keeps product pictures in a disk cache, one file per address. fetchPicture collects the body in
 * memory, has isUsablePicture judge it and only then writes it, so a refused download does not
 * replace a kept picture. File names derive from the address alone, which lets prunePictureCache
 * work out what is still wanted without an index. The size check walks header bytes and decodes
 * nothing.
 */
#include "store/Picture.h"

#include "data/DataFolder.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "transfer/Transfer.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <unordered_set>

namespace mirapp
{
juce::String pictureAddress (const juce::var& entry)
{
    return webAddress (entry["image"], true);
}

namespace
{
// Joins bytes with the highest first: 0x04 0x38 gives 4 * 256 + 56 = 1080. Four bytes fit an int
// only while the top bit is clear, which the caller has to check first.
int bigEndian (const juce::uint8* p, int bytes)
{
    int value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}
} // namespace

PictureSize pictureSizeOf (const void* data, size_t size)
{
    const auto* p = static_cast<const juce::uint8*> (data);

    // PNG: the signature, then the IHDR chunk with the width and height.
    static const juce::uint8 png[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    // 24 bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4), so the reads below stay inside the data.
    if (size >= 24 && std::memcmp (p, png, sizeof (png)) == 0)
    {
        if (std::memcmp (p + 12, "IHDR", 4) != 0 || (p[16] & 0x80) != 0 || (p[20] & 0x80) != 0)
            return {};
        return { bigEndian (p + 16, 4), bigEndian (p + 20, 4) };
    }

    // JPEG: the start marker, then segments up to the frame header that gives the size.
    if (size >= 4 && p[0] == 0xff && p[1] == 0xd8)
    {
        size_t at = 2;
        // Each round needs four bytes, two of marker and two of length, and moves at forward or
        // returns, so the walk ends on any input.
        while (at + 4 <= size)
        {
            if (p[at] != 0xff)
                return {};
            const auto marker = p[at + 1];
            if (marker == 0xff) // fill byte
            {
                ++at;
                continue;
            }
            // These markers stand alone; reading a length after them would take the next marker's
            // bytes for one.
            if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
            {
                at += 2;
                continue;
            }
            if (marker == 0xd9 || marker == 0xda) // the end, or the scan, before any frame header
                return {};

            // The length counts its own two bytes but not the marker. A segment at 2 with length
            // 16 therefore puts the next marker at 2 + 2 + 16 = 20.
            const auto length = (size_t) bigEndian (p + at + 2, 2);
            if (length < 2)
                return {};
            // 0xc4, 0xc8 and 0xcc lie in the frame headers' range but are none, so they are
            // skipped like other segments.
            const bool frame =
                marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (frame)
            {
                // Seven bytes follow the marker up to the end of the size: length (2), precision
                // (1), height (2), width (2). Height comes first, hence the swapped offsets below.
                if (length < 7 || at + 2 + 7 > size)
                    return {};
                return { bigEndian (p + at + 7, 2), bigEndian (p + at + 5, 2) };
            }
            at += 2 + length;
        }
    }
    return {};
}

bool isUsablePicture (const juce::MemoryBlock& bytes)
{
    if ((juce::int64) bytes.getSize() > maxPictureBytes)
        return false;
    const auto size = pictureSizeOf (bytes.getData(), bytes.getSize());
    return size.width > 0 && size.height > 0 && size.width <= maxPictureSide && size.height <= maxPictureSide;
}

juce::File pictureCacheFile (const juce::String& url, const DataFolder& data)
{
    // Hashing gives a name of fixed length made of hex digits, so nothing in the address can act
    // as a path.
    const auto name = juce::SHA256 (url.toUTF8()).toHexString() + ".img";
    return data.cacheFolder().getChildFile ("pictures").getChildFile (name);
}

void prunePictureCache (const juce::StringArray& addressesInUse, const DataFolder& data, juce::int64 maxBytes)
{
    std::unordered_set<juce::String> kept;
    for (const auto& url : addressesInUse)
        kept.insert (pictureCacheFile (url, data).getFileName());

    juce::Array<juce::File> inUse;
    // The empty address only serves to find the folder; its own file name is not used.
    for (const auto& entry : juce::RangedDirectoryIterator (pictureCacheFile ({}, data).getParentDirectory(),
             false, "*.img", juce::File::findFiles))
        if (const auto file = entry.getFile(); kept.count (file.getFileName()) == 0)
            file.deleteFile();
        else
            inUse.add (file);

    // Oldest first, until the rest fit.
    std::sort (inUse.begin(), inUse.end(),
        [] (const juce::File& a, const juce::File& b)
        { return a.getLastModificationTime() < b.getLastModificationTime(); });
    juce::int64 total = 0;
    for (const auto& file : inUse)
        total += file.getSize();
    // With files of 100, 90 and 80 MB and a limit of 200 MB, the total of 270 loses the oldest,
    // 100, and the loop stops at 170.
    for (const auto& file : inUse)
    {
        if (total <= maxBytes)
            break;
        total -= file.getSize();
        file.deleteFile();
    }
}

bool fetchPicture (const juce::String& url, const DataFolder& data, int totalTimeoutMs)
{
    TransferRequest request;
    request.url = url;
    request.totalTimeoutMs = totalTimeoutMs;
    request.stallSeconds = 10;
    request.maxBodyBytes = maxPictureBytes;

    juce::MemoryOutputStream body;
    int status = 0;
    TransferReceiver receiver;
    receiver.onHead = [&] (int code, juce::int64 length, const juce::StringArray&)
    {
        status = code;
        return code == 200 && length <= maxPictureBytes;
    };
    receiver.onBody = [&] (const char* bytes, size_t size) { return body.write (bytes, size); };

    const auto result = transfer (request, receiver);
    // The header alone can look right in a picture that was cut, so the transfer must also have
    // ended complete.
    if (result.end != TransferEnd::complete || status != 200 || ! isUsablePicture (body.getMemoryBlock()))
        return false;

    const auto file = pictureCacheFile (url, data);
    return makeFolder (file.getParentDirectory()) && platform::writePrivateFile (file, body.getMemoryBlock());
}
} // namespace mirapp
