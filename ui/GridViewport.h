#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirapp
{
/** The grid's viewport, which tells when what it shows has moved (a scroll, a new size), once its
    view area is up to date. */
class GridViewport : public juce::Viewport
{
public:
    std::function<void()> onVisibleAreaChanged;

    void visibleAreaChanged (const juce::Rectangle<int>&) override
    {
        if (onVisibleAreaChanged)
            onVisibleAreaChanged();
    }
};
} // namespace mirapp
