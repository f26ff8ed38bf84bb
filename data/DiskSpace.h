#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** A size as desktops show it, in decimal units with one decimal: "59 bytes", "1.2 GB". */
juce::String shownSize (juce::int64 bytes);

/** Empty when the volume that holds folder has room for needed bytes; otherwise the sentence
    "Not enough disk space: <what> needs 1.2 GB and 0.8 GB is free." An unknown need (negative)
    always fits. */
juce::String spaceShortage (const juce::File& folder, juce::int64 needed, const juce::String& what);
} // namespace mirapp
