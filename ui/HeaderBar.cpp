/*
 * Draws the brand and fits the account and refresh buttons into the space beside it. A change of
 * account sets the full label and runs the layout, which decides how much of that label the button
 * can show. Layout and painting each measure the brand with the same fonts, so the space kept free
 * matches what is drawn. The model is held by reference and must outlive the bar.
 */
#include "ui/HeaderBar.h"

#include "model/GridShape.h"
#include "ui/AppLnF.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

#include <BinaryData.h>

namespace mirapp
{
namespace
{
constexpr int margin = GridShape::sideMargin;

// Used both to measure in resized() and to draw in paint(); a size changed in only one of them
// would let the account button run into the name.
juce::Font brandFont()
{
    return uiFont (22.0f, true);
}

juce::Font brandSuffixFont()
{
    return uiFont (13.0f, true);
}
} // namespace

HeaderBar::HeaderBar (StoreModel& storeModel)
    : model (storeModel)
{
    logo = juce::ImageCache::getFromMemory (BinaryData::mirelund_logo_png, BinaryData::mirelund_logo_pngSize);

    accountButton.onClick = [this]
    {
        if (onAccount)
            onAccount();
    };
    refreshButton.onClick = [this] { model.reloadCatalogue (true); };
    refreshButton.setTooltip ("Look for new plug-ins and updates");
    // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
    for (auto* button : { &accountButton, &refreshButton })
    {
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    model.addListener (this);
    accountChanged();
}

HeaderBar::~HeaderBar()
{
    model.removeListener (this);
}

void HeaderBar::accountChanged()
{
    const auto& account = model.account();
    accountLabel = account.token.isNotEmpty() ? account.email : juce::String ("Log in  /  Mirelund ID");
    accountButton.setButtonText (accountLabel); // at once; the layout shortens it where it must
    // The bar's own size has not changed, so JUCE would not lay it out again by itself.
    resized();
}

void HeaderBar::resized()
{
    const int innerWidth = juce::jmax (0, getWidth() - 2 * margin);
    const int innerHeight = juce::jmax (0, getHeight() - 32);
    const int innerRight = margin + innerWidth;

    const int refreshWidth = juce::jmin (96, innerWidth);
    refreshButton.setBounds (innerRight - refreshWidth, 16, refreshWidth, innerHeight);

    const int brandWidth = (int) brandFont().getStringWidthFloat ("MIRELUND");
    const int suffixWidth = (int) brandSuffixFont().getStringWidthFloat ("AUDIO");
    brandArea = { margin, 0, juce::jmin (innerWidth, 60 + brandWidth + suffixWidth + 4), getHeight() };

    // The account button grows to the left with its label, and stops short of the brand.
    const int rest = juce::jmax (0, innerRight - refreshWidth - brandArea.getRight() - 16);
    // With rest at 400 and a label 300 wide, the button gets 336. With rest at 250 it gets 240,
    // and the label is shortened to 204. A label 100 wide still gets 190, and with no rest the
    // width is 0.
    const int gap = juce::jmin (10, rest);
    const int textWidth = buttonLabelWidth (accountLabel);
    const int accountWidth = juce::jmax (0, juce::jmin (juce::jmax (190, textWidth + 36), rest - gap));
    accountButton.setBounds (innerRight - refreshWidth - gap - accountWidth, 16, accountWidth, innerHeight);
    // Works from accountLabel, not from the button's text, which may already be shortened; so the
    // full address comes back when the bar grows.
    const auto shownLabel =
        textWidth <= accountWidth - 36
            ? accountLabel
            : shortenMiddle (accountLabel, buttonFont (innerHeight), (float) (accountWidth - 36));
    accountButton.setButtonText (shownLabel);
    accountButton.setTooltip (shownLabel != accountLabel ? accountLabel : juce::String());
}

void HeaderBar::paint (juce::Graphics& g)
{
    const int innerWidth = juce::jmax (0, getWidth() - 2 * margin);

    if (logo.isValid())
        g.drawImageWithin (logo, margin, 16, 36, getHeight() - 32, juce::RectanglePlacement::centred, false);

    const int brandWidth = (int) brandFont().getStringWidthFloat ("MIRELUND");
    g.setColour (juce::Colours::white);
    g.setFont (brandFont());
    g.drawText ("MIRELUND", 74, 0, juce::jmin (brandWidth + 4, juce::jmax (0, innerWidth - 50)), getHeight(),
        juce::Justification::centredLeft, true);

    g.setColour (col::accent);
    g.setFont (brandSuffixFont());
    // The name starts at 74, so 84 + brandWidth puts the suffix 10 past its measured end. These
    // positions do not follow margin and must be adjusted along with it.
    g.drawText ("AUDIO", 84 + brandWidth, 2, juce::jmin (80, juce::jmax (0, innerWidth - (brandWidth + 60))),
        getHeight(), juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::AccessibilityHandler> HeaderBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
} // namespace mirapp
