#pragma once

#include "model/ProductRules.h"
#include "ui/DoubleClickGuard.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** Shows a product's main action on its button (the card's, the details'): its label, whether it is
    the primary one, whether it can be pressed and why not; the guard learns what it stands for. */
inline void showMainAction (juce::Button& button, DoubleClickGuard& guard, const MainAction& action)
{
    guard.shows ((int) action.kind);
    button.setButtonText (action.label);
    button.getProperties().set ("primary", action.primary);
    button.setEnabled (action.enabled);
    button.setTooltip (action.tooltip);
}

/** A click on a product's main button calls onMain (a member of the button's owner, as the guard is),
    unless the guard takes it for the rest of a double-click. */
inline void sendMainClicks (juce::Button& button, DoubleClickGuard& guard,
    const std::function<void()>& onMain)
{
    button.onClick = [&guard, &onMain]
    {
        if (onMain && ! guard.swallowsClick())
            onMain();
    };
}
} // namespace mirapp
