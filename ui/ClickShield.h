#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** An unseen layer over its parent that takes every click while held: what is left of a double-click
    on a button that went away with its first click (a sheet's) reaches nothing beneath it. */
class ClickShield
    : public juce::Component
    , private juce::Timer
{
public:
    ClickShield() { setAccessible (false); }

    /** Takes the clicks for ms milliseconds from now. */
    void hold (int ms)
    {
        setVisible (true);
        toFront (false);
        startTimer (juce::jmax (1, ms));
    }

    bool isHolding() const { return isVisible(); }

private:
    void timerCallback() override
    {
        stopTimer();
        setVisible (false);
    }
};
} // namespace mirapp
