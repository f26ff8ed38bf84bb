/*
 * Runs a table of wanted window rectangles through placeOnDisplays and compares each result, to
 * the pixel, with the rectangle written beside it.
 */
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

TEST (WindowPlacement, TheWholeWindowLandsOnOneDisplaysWorkArea)
{
    using Rect = juce::Rectangle<int>;
    const Rect laptop { 0, 0, 1920, 1170 };     // a panel takes the bottom 30 px
    const Rect monitor { 1920, 0, 2560, 1440 }; // to its right
    // The frame lies around the window's rectangle and has to fit in the work area too. With the
    // title bar of 28 px on top, y cannot go below 28 on either display.
    const juce::BorderSize<int> none, titleBar { 28, 1, 1, 1 };

    struct Case
    {
        const char* name;
        Rect wanted;
        juce::BorderSize<int> frame;
        juce::Array<Rect> displays;
        Rect placed;
    };
    // On the monitor, whose right edge is 1920 + 2560 = 4480, x ends at 4480 - 1 - 1000 = 3479.
    // The oversized window becomes 2560 - 2 = 2558 wide and 1440 - 28 - 1 = 1411 high.
    const Case cases[] = {
        { "fits as it is", { 100, 100, 1000, 680 }, titleBar, { laptop }, { 100, 100, 1000, 680 } },
        { "scaled past the display: shrunk to its work area", { 460, 0, 2000, 1360 }, none, { laptop },
            { 0, 0, 1920, 1170 } },
        { "the title bar above the top edge comes down", { 200, 0, 1000, 680 }, titleBar, { laptop },
            { 200, 28, 1000, 680 } },
        { "off every display: onto the main one", { -3000, 5000, 1000, 680 }, titleBar, { laptop, monitor },
            { 1, 489, 1000, 680 } },
        { "mostly on the second display: kept there, moved inside", { 4000, 100, 1000, 680 }, titleBar,
            { laptop, monitor }, { 3479, 100, 1000, 680 } },
        { "larger than the display it is on, frame included", { 2000, 50, 2600, 1500 }, titleBar,
            { laptop, monitor }, { 1921, 28, 2558, 1411 } },
        { "no display known: as wanted", { 10, 10, 300, 200 }, none, {}, { 10, 10, 300, 200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placed = mirapp::placeOnDisplays (c.wanted, c.frame, c.displays);
        EXPECT_EQ (placed, c.placed) << placed.toString();
    }
}
