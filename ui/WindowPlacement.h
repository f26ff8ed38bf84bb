#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirapp
{
/** Where a window goes so that all of it, its frame included, lies on one display's work area:
    on the display it overlaps most (the first one, the main display, when it overlaps none),
    shrunk to that area when larger, and moved inside it. frame is the window manager's border
    around bounds (the title bar on top); bounds are the window's content. */
juce::Rectangle<int> placeOnDisplays (juce::Rectangle<int> bounds, juce::BorderSize<int> frame,
    const juce::Array<juce::Rectangle<int>>& workAreas);
} // namespace mirapp
