#pragma once

#include "model/ProductState.h"
#include "platform/Platform.h"
#include "ui/DoubleClickGuard.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** Draws a product's picture into area, rounded; without one, a neutral square with the initials
    of its name (initialHeight the letters' height). */
void drawPicture (juce::Graphics&, const juce::Image& picture, const juce::String& name,
    juce::Rectangle<int> area, float initialHeight);

/** Everything about one product, in the grid's place: its picture (the initials of its name until
    it has one), name, the version offered and the one installed, its release day, size and formats,
    its links, the whole description, the release notes of this version and the earlier ones, and
    the card's buttons. Back or Escape closes it. */
class ProductDetails : public juce::Component
{
public:
    ProductDetails();

    /** Shows the product as it stands now; called again whenever it changes. */
    void show (const ProductState& product);

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Escape is Back. */
    bool keyPressed (const juce::KeyPress&) override;
    /** A region a screen reader names "Details of" the product. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The two letters drawn in place of the picture: the first letters of the name's first two
        words, or its first two letters. */
    static juce::String initialsOf (const juce::String& name);

    /** The version line: "Version 1.4.2", with "· Installed 1.3.0" when installed ("for you alone"
        after it when installed for the current user only). */
    juce::String versionLine() const;

    ProductState state;
    platform::UserRights rights = platform::UserRights::administrator; // the app's user's, set by the owner
    juce::Image picture;                                               // decoded; the initials until then
    juce::TextButton backButton { "Back" };
    juce::TextButton mainButton;
    DoubleClickGuard mainButtonGuard { mainButton };
    juce::TextButton moreButton { "..." };
    juce::TextEditor text; // the description and the release notes, scrolling
    // The product's pages, in a row below the head, then the folder of each bundle the app placed.
    juce::OwnedArray<juce::HyperlinkButton> linkButtons;
    juce::Rectangle<int> pictureArea, nameArea, versionArea, factsArea, activityArea;
    // Why its last operation failed, whole, wrapped below the head.
    juce::Rectangle<int> failureArea;
    juce::StringArray failureLines;

    std::function<void()> onBack, onMain, onMore;
    std::function<void (const juce::String& address)> onOpenLink;

private:
    void showLinks();

    juce::Array<ProductLink> shownLinks; // those linkButtons stand for
    juce::StringArray shownBundles;      // and the placed bundles whose folders they open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductDetails)
};
} // namespace mirapp
