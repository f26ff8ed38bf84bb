#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** How deep JSON from outside may nest. JUCE's parser recurses once per level, so a deeper text
    could run the thread out of stack before it is even read. */
inline constexpr int maxJsonDepth = 256;

/** Parses JSON that came from outside the app (the store, or a file on disk). A text nested deeper
    than maxJsonDepth, or one that is not JSON, gives a void value. */
juce::var parseOutsideJson (const juce::String& text);

/** The same for a file's whole content; a missing file, one that is no regular file or one larger
    than maxBytes gives a void value (readTextFile). */
juce::var parseOutsideJson (const juce::File& file, size_t maxBytes);
} // namespace mirapp
