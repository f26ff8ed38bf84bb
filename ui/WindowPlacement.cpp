/*
 * Works on the outer rectangle, content plus frame, picking one work area, shrinking to it and
 * moving inside, then takes the frame off again.
 */
#include "ui/WindowPlacement.h"

namespace mirapp
{
juce::Rectangle<int> placeOnDisplays (juce::Rectangle<int> bounds, juce::BorderSize<int> frame,
    const juce::Array<juce::Rectangle<int>>& workAreas)
{
    if (workAreas.isEmpty())
        return bounds;

    auto outer = frame.addedTo (bounds);

    auto area = workAreas.getFirst();
    int mostOverlap = 0;
    for (const auto& candidate : workAreas)
    {
        const auto overlap = candidate.getIntersection (outer);
        // On equal overlap the earlier area stays.
        if (const auto size = overlap.getWidth() * overlap.getHeight(); size > mostOverlap)
        {
            mostOverlap = size;
            area = candidate;
        }
    }

    // Must precede the move: an outer width above the area's would put jlimit's upper bound below
    // its lower one.
    outer.setSize (juce::jmin (outer.getWidth(), area.getWidth()),
        juce::jmin (outer.getHeight(), area.getHeight()));
    outer.setPosition (juce::jlimit (area.getX(), area.getRight() - outer.getWidth(), outer.getX()),
        juce::jlimit (area.getY(), area.getBottom() - outer.getHeight(), outer.getY()));
    return frame.subtractedFrom (outer);
}
} // namespace mirapp
