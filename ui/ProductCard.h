#pragma once

#include "model/ProductState.h"
#include "platform/Platform.h"
#include "ui/DoubleClickGuard.h"
#include "ui/TextFit.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** One product in the grid: name, version line, description, an activity line while an operation
    runs (or, in red, why the last one failed), the main button (install or update, Cancel while a
    download can still be stopped, Try again after a failure) and the "..." button that opens the
    product menu. */
class ProductCard
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    ProductCard();

    /** Shows the record: texts, the main button's style, enabling and tooltips. A record and picture
        the card already shows cost nothing, so a pass over every card after one changed stays cheap. */
    void set (const ProductState& newState);

    void paint (juce::Graphics&) override;
    void resized() override;
    /** A click on the card, away from its buttons, opens its details. */
    void mouseUp (const juce::MouseEvent&) override;
    /** Return on the card itself opens its details. */
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    /** The keyboard came to the card or into it. */
    void focusOfChildComponentChanged (FocusChangeType) override;
    void focusLost (FocusChangeType) override { repaint(); }
    /** An item of the grid's list for a screen reader: named by the product, its state as its value,
        its details and its menu as its actions. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Where each text row is drawn, worked out from the card's size. */
    struct Rows
    {
        juce::Rectangle<int> name, version, description, activity; // activity: or the failure
        juce::Rectangle<int> picture; // at the top right, beside the name and the version
    };
    Rows rows() const;

    /** The description as drawn: at most three lines, broken between words. */
    WrappedText descriptionLines() const;
    /** The line above the buttons as drawn: the activity, else the failure, with an ellipsis when
        it is wider than the card. */
    juce::String activityLine() const;
    /** The name as drawn: with an ellipsis when it is wider than the card. */
    juce::String nameLine() const;

    /** The version line and its colour for the current record. */
    juce::String versionLine() const;
    juce::Colour versionColour() const;

    ProductState state;
    platform::UserRights rights = platform::UserRights::administrator; // the app's user's, set by the owner
    int productIndex = -1; // the position in the model of the product it shows; -1 while it is spare
    juce::Image picture;   // the product's picture once decoded; the name's initials until then
    juce::TextButton mainButton;
    DoubleClickGuard mainButtonGuard { mainButton };
    juce::TextButton moreButton { "..." };
    std::function<void()> onMain; // the main button was clicked: what it offers is the model's to do
    std::function<void()> onOpen;
    std::function<void()> onMore;
    std::function<void()> onKeyboardFocus; // the card or one of its buttons took the keyboard
    /** An arrow key, Home or End on the card or its buttons: the grid moves the keyboard to another
        card. True when it was one of those keys. */
    std::function<bool (const juce::KeyPress&)> onMoveKey;

private:
    /** A cut name or description can be read whole in the card's tooltip. */
    void updateTooltip();

    /** The bottom row inside the card's padding, where the buttons and the activity line sit. */
    juce::Rectangle<int> bottomRow() const;

    /** True when the record and the picture are what the card shows already. */
    bool alreadyShows (const ProductState& newState) const;
    bool shownOnce = false;
    juce::Image shownPicture;
    platform::UserRights shownRights = platform::UserRights::administrator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductCard)
};
} // namespace mirapp
