#pragma once

#include "model/StoreModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The header's first row: the brand, the account button (the Mirelund ID, or "Log in / Mirelund
    ID") and Refresh. It hears the model's account itself; the view decides what the account button
    opens. A screen reader sees its buttons, not the row. */
class HeaderBar
    : public juce::Component
    , private StoreModel::Listener
{
public:
    explicit HeaderBar (StoreModel& model);
    ~HeaderBar() override;

    /** The account button was pressed. */
    std::function<void()> onAccount;

    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::Image logo;
    juce::TextButton accountButton;
    juce::String accountLabel; // shortened in the middle on the button when it does not fit
    juce::TextButton refreshButton { "Refresh" };
    juce::Rectangle<int> brandArea; // the logo and the name, which the account button stops short of

private:
    void accountChanged() override;

    StoreModel& model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace mirapp
