#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirtest
{
/** What a screen reader is told of the component and everything below it, one line per node that
    it does not ignore, indented two spaces a level: its role, "title", then description="...",
    value="..." when it has them, its state flags in [] and its actions in {}, such as
    listItem "Aurora Reverb" value="version 1.4.2, installed 1.3.0, update available" [focusable] {press
   showMenu}. The component must be on the desktop (JUCE makes handlers only for a shown window's components).
 */
juce::StringArray accessibilityTree (juce::Component& root);

/** Prints the tree of the app's window showing the given catalogue, 1000 x 680, with the first
    card's details closed. Needs a running JUCE application and a display
    ("mirelund_tests --print-accessibility CATALOGUE"). */
void printAccessibility (const juce::File& catalogue);
} // namespace mirtest
