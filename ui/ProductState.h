#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** One catalogue product as the app knows it: its catalogue entry and its local state. */
struct ProductState
{
    juce::var info;                // the product's catalogue entry, never changed
    juce::String installedVersion; // trimmed content of the install record; empty: not installed
    juce::String activity;         // text of a running operation; non-empty makes the card busy
};
} // namespace mirapp
