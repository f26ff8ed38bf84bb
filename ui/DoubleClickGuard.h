#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** Keeps the rest of a double-click off a button that has just taken another action's place
    (Cancel after Install): a press that comes within the system's double-click time after the
    change is not a click of its own. The first action a button shows is no change, and a click
    from the keyboard is always one. Made after the button, so that it goes first. */
class DoubleClickGuard : private juce::MouseListener
{
public:
    explicit DoubleClickGuard (juce::Button& guarded)
        : button (guarded)
    {
        button.addMouseListener (this, false);
    }

    ~DoubleClickGuard() override { button.removeMouseListener (this); }

    /** The action the button stands for now; a different one than before is a change. */
    void shows (int action)
    {
        if (shown && action != current)
            changedAt = juce::Time::getCurrentTime();
        shown = true;
        current = action;
    }

    /** The button stands for another thing altogether (another product): nothing has changed. */
    void startsOver()
    {
        shown = false;
        changedAt = {};
    }

    /** True when the click under way is the rest of a double-click. */
    bool swallowsClick() const
    {
        const auto pressedAfterChange = (pressedAt - changedAt).inMilliseconds();
        return changedAt != juce::Time() && pressedAfterChange >= 0
               && pressedAfterChange < juce::MouseEvent::getDoubleClickTimeout();
    }

    /** When the mouse last went down on the button (tests set it in place of a mouse). */
    juce::Time pressedAt;

private:
    void mouseDown (const juce::MouseEvent& e) override { pressedAt = e.eventTime; }

    juce::Button& button;
    bool shown = false;
    int current = 0;
    juce::Time changedAt;
};
} // namespace mirapp
