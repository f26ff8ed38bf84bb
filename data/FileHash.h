#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** Copies from into to (a new file) a piece at a time, hashing what it copies; the SHA-256 of what
    was copied in lower-case hex, or empty when it could not be read or written whole. */
juce::String copyHashing (const juce::File& from, const juce::File& to);
} // namespace mirapp
