#include "ui/HoverTooltips.h"

namespace mirapp
{
HoverTooltips::HoverTooltips (juce::Component& viewToWatch, int delay)
    : view (viewToWatch)
    , delayMs (delay)
{
    view.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    view.removeMouseListener (this);
}

juce::TooltipWindow* HoverTooltips::window()
{
    return tips ? &*tips : nullptr;
}

void HoverTooltips::pointerMovedTo (juce::Component* under)
{
    const bool overView = under != nullptr && (under == &view || view.isParentOf (under));

    if (! overView)
    {
        tips.reset();
        return;
    }

    if (! tips)
    {
        tips.emplace (&view, delayMs);
        tips->setOpaque (false); // its corners are round
        tips->setInterceptsMouseClicks (false, false);
    }
}

void HoverTooltips::mouseEnter (const juce::MouseEvent& e)
{
    pointerMovedTo (e.eventComponent);
}

void HoverTooltips::mouseExit (const juce::MouseEvent& e)
{
    // By now the source already names the component the pointer went to, if any.
    pointerMovedTo (e.source.getComponentUnderMouse());
}
} // namespace mirapp
