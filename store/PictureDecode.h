#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mirapp
{
/** A decoded picture: rows of red, green, blue and alpha bytes, top to bottom. */
struct DecodedPicture
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgba;

    bool isValid() const { return width > 0 && height > 0; }
};

/** Decodes a PNG or JPEG that isUsablePicture accepts; an empty picture for anything else, and for
    data that turns out damaged or cut part way. The libraries' own error paths are used as they
    are meant to be, so no input can bring the program down. */
DecodedPicture decodePicture (const juce::MemoryBlock& bytes);
} // namespace mirapp
