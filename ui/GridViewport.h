#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirapp
{
/** The grid's viewport, which tells when what it shows has moved (a scroll, a new size), once its
    view area is up to date. A screen reader does not see it: the list of cards is what it holds. */
class GridViewport : public juce::Viewport
{
public:
    std::function<void()> onVisibleAreaChanged;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    void visibleAreaChanged (const juce::Rectangle<int>&) override
    {
        if (onVisibleAreaChanged)
            onVisibleAreaChanged();
    }
};
/** What the grid's viewport holds: the cards, which a screen reader takes for one list; its
    description says how many products it shows, or why none. */
class CardList : public juce::Component
{
public:
    // For a screen reader the cards belong to the list (the keyboard's order is the view's).
    CardList() { setFocusContainerType (FocusContainerType::focusContainer); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::list);
    }
};
} // namespace mirapp
