#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** A number with the word it counts, in the one form English gives it: "1 plug-in", "3 plug-ins". */
inline juce::String counted (int count, const char* one, const char* many)
{
    return juce::String (count) + " " + (count == 1 ? one : many);
}
} // namespace mirapp
