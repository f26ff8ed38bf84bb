#pragma once

#include <juce_core/juce_core.h>

namespace mirtest
{
/** Prints where the app puts what a script drives from outside, for a window of 1000 x 680 (or the
    size MIRELUND_LAYOUT_SIZE gives, "1500x900") showing the given catalogue: one "name x y" line per
    centre, in window coordinates, and each card's "cardN.size width height". Needs a running JUCE
    application ("mirelund_tests --print-layout CATALOGUE"). */
void printLayout (const juce::File& catalogue);
} // namespace mirtest
