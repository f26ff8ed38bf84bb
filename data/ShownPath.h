#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The longest path a sentence for the user holds, in characters. */
inline constexpr int maxShownPathLength = 60;

/** The file's full path as a sentence shows it: whole when it is short enough, else its start and
    its end (where the file's own name is) with "..." between, maxShownPathLength characters in all. */
juce::String shownPath (const juce::File& file);
} // namespace mirapp
