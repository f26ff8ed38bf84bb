#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What the shared bar stands for: the operations under way, one after another, or the app's own
    update. The view puts it in words. */
struct SharedProgress
{
    bool shown = false;
    juce::String verb;       // the operation under way ("Updating"); empty for the app's update
    juce::String subject;    // the product's name, or the app's
    int step = 1, steps = 1; // which operation of the queue, of how many
    double fraction = -1.0;  // of this operation, 0 to 1; -1 while it cannot be told
    double whole = -1.0;     // of everything under way, 0 to 1; -1 while it cannot be told
};
} // namespace mirapp
