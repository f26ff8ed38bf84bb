#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace mirapp
{
/** A view's tooltips, drawn and placed in its look, above every other child. JUCE's tooltip window
    looks for the control under the pointer eight times a second and keeps the desktop asking where
    the pointer is ten times a second, so it exists only while the pointer is over the view: an app
    left alone does not wake for tooltips. */
class HoverTooltips : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& viewToWatch, int delayMs);
    ~HoverTooltips() override;

    /** The tooltip window while the pointer is over the view, else nullptr. */
    juce::TooltipWindow* window();

    /** Where the pointer went: somewhere in the view brings the tooltip window, anywhere else
        (another window, nothing of ours) takes it away. */
    void pointerMovedTo (juce::Component* under);

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Component& view;
    const int delayMs;
    std::optional<juce::TooltipWindow> tips;
};
} // namespace mirapp
