#pragma once

#include "data/DataFolder.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The largest picture file and the largest side a product picture may have. */
inline constexpr juce::int64 maxPictureBytes = (juce::int64) 2 << 20;
inline constexpr int maxPictureSide = 2048;

/** The product's "image" when it is a web address (https or http), else empty. */
juce::String pictureAddress (const juce::var& entry);

struct PictureSize
{
    int width = 0, height = 0;
};

/** The width and height a PNG or JPEG gives in its header; both 0 when the bytes are neither, or
    say no size. Reads the header only, so a picture that would take gigabytes to decode costs
    nothing here. */
PictureSize pictureSizeOf (const void* data, size_t size);

/** True for a PNG or JPEG of at most maxPictureBytes whose header gives a size of at most
    maxPictureSide on each side. */
bool isUsablePicture (const juce::MemoryBlock& bytes);

/** "Cache"/"pictures"/<the address's SHA-256>".img": where the picture from this address is kept,
    so that a start without the store shows it. */
juce::File pictureCacheFile (const juce::String& url, const DataFolder& data);

/** The most the kept pictures may take together. */
inline constexpr juce::int64 maxPictureCacheBytes = (juce::int64) 256 << 20;

/** Removes the kept pictures of every address not in addressesInUse (the shown catalogue's), then,
    while the rest take more than maxBytes, the oldest. Only the cache's own picture files are
    touched. Reads the folder: for a background thread. */
void prunePictureCache (const juce::StringArray& addressesInUse, const DataFolder& data,
    juce::int64 maxBytes = maxPictureCacheBytes);

/** Fetches the picture at url into its cache file. A picture that is not one, too large, cut or
    too slow (totalTimeoutMs at most) leaves nothing and gives false; nobody is told why. Blocks: for a
    background thread. */
bool fetchPicture (const juce::String& url, const DataFolder& data, int totalTimeoutMs = 20000);
} // namespace mirapp
