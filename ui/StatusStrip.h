#pragma once

#include "model/StoreModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The strip along the window's foot: the status line (red for a failure) and, while work is under
    way, the shared bar with its words ("Updating 1 of 3 · Aurora Reverb · 44 %"). It hears the
    model itself and runs its clock only while the bar shows. */
class StatusStrip
    : public juce::Component
    , private StoreModel::Listener
    , private juce::Timer
{
public:
    explicit StatusStrip (StoreModel& model);
    ~StatusStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The text the status line shows: the model's, or the default line when it is empty. */
    juce::String statusLine() const;
    /** Where the status text is drawn: beside the bar while that shows. */
    juce::Rectangle<int> statusTextArea() const;
    bool clockRunning() const { return isTimerRunning(); }
    /** The status line's words for a screen reader; the bar, a child, gives its own value. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    double progress = -1.0; // what the bar shows
    juce::ProgressBar progressBar { progress };
    juce::String progressBarText; // what its label says

private:
    void statusChanged() override;
    void progressChanged() override;
    /** The bar's label moves with the work; the clock redraws it. */
    void timerCallback() override { progressBar.repaint(); }

    StoreModel& model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusStrip)
};
} // namespace mirapp
