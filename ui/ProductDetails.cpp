#include "ui/ProductDetails.h"

#include "model/DownloadMeter.h"
#include "model/ProductFacts.h"
#include "model/ProductRules.h"
#include "ui/AppLnF.h"
#include "ui/MainButton.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

namespace mirapp
{
namespace
{
constexpr int pictureSize = 112;
// Used twice: resized() reserves this much for each failure line and paint() steps down by it, so
// the two stay in line.
constexpr int failureLineHeight = 19;
constexpr int linkPadding = 8;
juce::Font failureFont()
{
    return uiFont (13.0f, true);
}

// A link in the accent, brighter and underlined under the pointer (JUCE's darkens it, which does not
// read on the dark panel), ringed while it has the keyboard, as the app's buttons are.
class LinkButton : public juce::HyperlinkButton
{
public:
    using juce::HyperlinkButton::HyperlinkButton;

    void paintButton (juce::Graphics& g, bool highlighted, bool) override
    {
        const auto linkFont = uiFont (14.0f, false);
        g.setColour (highlighted ? col::accent.brighter (0.3f) : col::accent);
        g.setFont (linkFont);
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
        if (highlighted)
        {
            // Measured in the font the text was drawn with, so the line spans the words and not
            // the padding: 60 pixels of text in a button 76 wide start at 8.
            const auto width = (float) linkFont.getStringWidth (getButtonText());
            const auto left = ((float) getWidth() - width) / 2.0f;
            const auto baseline = (float) getHeight() / 2.0f + linkFont.getAscent() / 2.0f + 2.0f;
            g.fillRect (left, baseline, width, 1.0f);
        }
        if (hasKeyboardFocus (false))
        {
            g.setColour (col::accent);
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.5f);
        }
    }
};
} // namespace

// The grid's cards and the details page both draw through here, differing in the area and in the
// height of the initials that stand in for a missing picture.
void drawPicture (juce::Graphics& g, const juce::Image& picture, const juce::String& name,
    juce::Rectangle<int> area, float initialHeight)
{
    if (area.isEmpty())
        return;

    const auto box = area.toFloat();
    // The corner grows with the box up to 14: a card's 56 pixel square gets about 10, the page's
    // 112 pixel one gets 14.
    const auto corner = juce::jmin (14.0f, box.getWidth() * 0.18f);
    if (picture.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (box, corner);
        g.reduceClipRegion (clip);
        // The picture keeps its proportions and covers the whole box, so one that is not square
        // loses its overhang to the clip. The saved state lifts the clip again on return.
        g.drawImage (picture, box,
            juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        return;
    }

    g.setColour (col::panelHi);
    g.fillRoundedRectangle (box, corner);
    g.setColour (col::outline);
    g.drawRoundedRectangle (box.reduced (0.5f), corner, 1.0f);
    g.setColour (col::textDim);
    g.setFont (uiFont (initialHeight, true));
    g.drawText (ProductDetails::initialsOf (name), area, juce::Justification::centred, false);
}

ProductDetails::ProductDetails()
{
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setCaretVisible (false);
    text.setScrollbarsShown (true);
    text.setFont (uiFont (15.0f, false));
    text.setIndents (14, 12);
    text.setTitle ("Description and release notes");
    text.onEscapeKey = [this]
    {
        if (onBack)
            onBack();
    };

    backButton.setTitle ("Back to the plug-ins");
    for (auto* button : { &backButton, &mainButton, &moreButton })
    {
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    addAndMakeVisible (text);

    backButton.setTooltip ("Back to the plug-ins (Escape)");
    backButton.onClick = [this]
    {
        if (onBack)
            onBack();
    };
    sendMainClicks (mainButton, mainButtonGuard, onMain);
    moreButton.onClick = [this]
    {
        if (onMore)
            onMore();
    };
}

// The first letters of the first two words, or the first two letters of a single word: "Warm Tape
// Echo" gives "WT" and "Reverb" gives "RE". An empty name gives no initials.
juce::String ProductDetails::initialsOf (const juce::String& name)
{
    const auto words = juce::StringArray::fromTokens (name.trim(), " -_", {});
    juce::String initials;
    if (words.size() >= 2)
        initials << words[0].substring (0, 1) << words[1].substring (0, 1);
    else
        initials = name.trim().substring (0, 2);
    return initials.toUpperCase();
}

// With 2.1 offered and 2.0 installed for the current user, this reads "Version 2.1", the
// separator, then "Installed 2.0 for you alone". Any other scope adds no words, and without an
// installed version the line ends after the first part.
juce::String ProductDetails::versionLine() const
{
    const auto offered = state.product.version;
    juce::String line = offered.isNotEmpty() ? "Version " + offered : juce::String ("No version given");
    if (state.installedVersion.isNotEmpty())
        line << DownloadMeter::separator() << "Installed " << state.installedVersion
             << (state.installedScope == InstallScope::currentUser ? " for you alone" : "");
    return line;
}

void ProductDetails::show (const ProductState& product)
{
    const bool sameProduct = state.product.id == product.product.id;
    // Most calls only bring progress; the text is made again only when the catalogue's entry changed.
    const bool sameEntry = sameProduct && state.product == product.product;
    state = product;

    if (! sameProduct)
        mainButtonGuard.startsOver();
    showMainAction (mainButton, mainButtonGuard, mainActionOf (state, rights));
    moreButton.setEnabled (! state.operation.underway());
    setTitle ("Details of " + state.product.name);
    mainButton.setTitle (mainActionTitleOf (state, rights));
    moreButton.setTitle (moreTitleOf (state));

    if (! sameProduct || state.product.links != shownLinks || state.placedBundles != shownBundles)
        showLinks();
    // A new version of the same product's entry keeps where the reader is in the text.
    if (! sameEntry)
    {
        if (const auto body = detailsTextOf (state.product); ! sameProduct || body != text.getText())
            text.setText (body, false);
        if (! sameProduct)
            text.moveCaretToTop (false);
    }

    resized();
    repaint();
}

void ProductDetails::showLinks()
{
    shownLinks = state.product.links;
    linkButtons.clear();
    for (const auto& link : shownLinks)
    {
        auto* button = linkButtons.add (new LinkButton (link.label, juce::URL()));
        button->setTooltip (link.address);
        button->setTitle (link.label + " of " + state.product.name);
        button->onClick = [this, address = link.address]
        {
            if (onOpenLink)
                onOpenLink (address);
        };
        addAndMakeVisible (button);
    }
    // Where the host must look: a click opens the folder that holds the bundle.
    shownBundles = state.placedBundles;
    for (const auto& path : shownBundles)
    {
        const juce::File bundle (path);
        auto* button = linkButtons.add (new LinkButton ("Folder of " + bundle.getFileName(), juce::URL()));
        button->setTooltip (bundle.getParentDirectory().getFullPathName());
        button->setTitle ("Open the folder that holds " + bundle.getFileName());
        button->onClick = [this, folder = bundle.getParentDirectory()]
        {
            if (onOpenLink)
                onOpenLink (juce::URL (folder).toString (false));
        };
        addAndMakeVisible (button);
    }
}

void ProductDetails::resized()
{
    auto area = getLocalBounds().reduced (24, 18);
    auto top = area.removeFromTop (juce::jmin (area.getHeight(), 36));
    backButton.setBounds (top.removeFromLeft (juce::jmin (top.getWidth(), buttonLabelWidth ("Back") + 36)));
    area.removeFromTop (juce::jmin (area.getHeight(), 18));

    auto head = area.removeFromTop (juce::jmin (area.getHeight(), pictureSize));
    pictureArea = head.removeFromLeft (juce::jmin (head.getWidth(), pictureSize));
    head.removeFromLeft (juce::jmin (head.getWidth(), 20));

    // The buttons at the head's bottom right, the texts to their left and above.
    auto buttons = head.removeFromBottom (juce::jmin (head.getHeight(), 36));
    moreButton.setBounds (buttons.removeFromRight (juce::jmin (buttons.getWidth(), 40)));
    buttons.removeFromRight (juce::jmin (buttons.getWidth(), 8));
    mainButton.setBounds (buttons.removeFromRight (juce::jmin (buttons.getWidth(),
        juce::jmax (110, buttonLabelWidth (mainButton.getButtonText()) + 32))));
    activityArea = buttons.withTrimmedRight (12);

    nameArea = head.removeFromTop (juce::jmin (head.getHeight(), 34));
    versionArea = head.removeFromTop (juce::jmin (head.getHeight(), 20));
    factsArea = head.removeFromTop (juce::jmin (head.getHeight(), 20));

    if (! linkButtons.isEmpty())
    {
        area.removeFromTop (juce::jmin (area.getHeight(), 12));
        // Each link's text centred with room around it for the keyboard's ring; the first text
        // still lines up with the picture.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), 24)).translated (-linkPadding, 0);
        for (auto* link : linkButtons)
        {
            const auto width = uiFont (14.0f, false).getStringWidth (link->getButtonText());
            link->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), width + 2 * linkPadding)));
            row.removeFromLeft (juce::jmin (row.getWidth(), 4));
        }
    }

    area.removeFromTop (juce::jmin (area.getHeight(), 18));
    failureLines.clear();
    failureArea = {};
    if (state.operation.activity.isEmpty() && state.operation.failure.isNotEmpty())
    {
        // Whole up to a few lines; the text below keeps the rest of the room.
        failureLines = wrapText (state.operation.failure, failureFont(), (float) area.getWidth(), 6).lines;
        failureArea =
            area.removeFromTop (juce::jmin (area.getHeight(), failureLines.size() * failureLineHeight));
        area.removeFromTop (juce::jmin (area.getHeight(), 12));
    }
    text.setBounds (area);
}

void ProductDetails::paint (juce::Graphics& g)
{
    g.fillAll (col::bg);

    drawPicture (g, picture, state.product.name, pictureArea, 40.0f);

    g.setColour (juce::Colours::white);
    g.setFont (uiFont (26.0f, true));
    g.drawText (shortenEnd (state.product.name, uiFont (26.0f, true), (float) nameArea.getWidth()), nameArea,
        juce::Justification::centredLeft, false);

    g.setColour (col::textDim);
    g.setFont (uiFont (14.0f, false));
    g.drawText (versionLine(), versionArea, juce::Justification::centredLeft, true);
    g.drawText (factsLineOf (state), factsArea, juce::Justification::centredLeft, true);

    // What the product is doing beside its buttons; why its last operation failed below them.
    if (state.operation.activity.isNotEmpty())
    {
        g.setColour (col::amber);
        g.setFont (failureFont());
        g.drawText (shortenEnd (state.operation.activity, failureFont(), (float) activityArea.getWidth()),
            activityArea, juce::Justification::centredRight, false);
    }
    g.setColour (col::red);
    g.setFont (failureFont());
    auto lines = failureArea;
    for (const auto& line : failureLines)
        g.drawText (line, lines.removeFromTop (failureLineHeight), juce::Justification::centredLeft, false);
}

std::unique_ptr<juce::AccessibilityHandler> ProductDetails::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

bool ProductDetails::keyPressed (const juce::KeyPress& key)
{
    // JUCE passes a key that the focused child does not use up to its parent, so Escape also works
    // from the buttons and links. It counts as handled even when onBack is unset.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (onBack)
            onBack();
        return true;
    }
    return false;
}
} // namespace mirapp
