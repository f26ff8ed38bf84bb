#pragma once

#include "model/ProductRules.h"
#include "ui/DoubleClickGuard.h"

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
} // namespace mirapp
