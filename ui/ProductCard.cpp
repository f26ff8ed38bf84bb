#include "ui/ProductCard.h"

#include "model/ProductFilter.h"
#include "model/ProductRules.h"
#include "ui/AppLnF.h"
#include "ui/MainButton.h"
#include "ui/Palette.h"
#include "ui/ProductDetails.h"

namespace mirapp
{
ProductCard::ProductCard()
{
    mainButton.getProperties().set ("primary", true);
    // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
    setMouseClickGrabsKeyboardFocus (false);
    mainButton.setMouseClickGrabsKeyboardFocus (false);
    moreButton.setMouseClickGrabsKeyboardFocus (false);
    // The card itself takes the keyboard too, before its buttons: Return on it opens the details.
    setWantsKeyboardFocus (true);
    // For a screen reader its buttons belong to it (the keyboard's order is the view's).
    setFocusContainerType (FocusContainerType::focusContainer);
    addAndMakeVisible (mainButton);
    addAndMakeVisible (moreButton);

    sendMainClicks (mainButton, mainButtonGuard, onMain);
    moreButton.onClick = [this]
    {
        if (onMore)
            onMore();
    };
}

std::unique_ptr<juce::AccessibilityHandler> ProductCard::createAccessibilityHandler()
{
    // An item of the grid's list: the product's name, its state as its value, and what a click and
    // the "..." button do as its actions.
    struct StateValue : juce::AccessibilityTextValueInterface
    {
        explicit StateValue (const ProductCard& c)
            : card (c)
        {
        }
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return spokenStateOf (card.state); }
        void setValueAsString (const juce::String&) override {}
        const ProductCard& card;
    };
    auto actions = juce::AccessibilityActions()
                       .addAction (juce::AccessibilityActionType::press,
                           [this]
                           {
                               if (onOpen)
                                   onOpen();
                           })
                       .addAction (juce::AccessibilityActionType::showMenu,
                           [this]
                           {
                               if (onMore && moreButton.isEnabled())
                                   onMore();
                           });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::listItem,
        std::move (actions), juce::AccessibilityHandler::Interfaces { std::make_unique<StateValue> (*this) });
}

void ProductCard::focusGained (FocusChangeType)
{
    repaint();
    if (onKeyboardFocus)
        onKeyboardFocus();
}

void ProductCard::focusOfChildComponentChanged (FocusChangeType)
{
    if (hasKeyboardFocus (true) && onKeyboardFocus)
        onKeyboardFocus();
}

bool ProductCard::alreadyShows (const ProductState& s) const
{
    return shownOnce && s.product == state.product && s.installedVersion == state.installedVersion
           && s.picture == state.picture && s.operation.activity == state.operation.activity
           && s.operation.step == state.operation.step && s.operation.kind == state.operation.kind
           && s.operation.failure == state.operation.failure && s.operation.refused == state.operation.refused
           && s.toFinish == state.toFinish && s.missingFiles == state.missingFiles && picture == shownPicture
           && rights == shownRights;
}

void ProductCard::set (const ProductState& newState)
{
    if (alreadyShows (newState))
    {
        state.operation = newState.operation; // its readings and the means to cancel it
        return;
    }
    // A spare card given another product has not changed its action under anybody's pointer.
    if (state.product.id != newState.product.id)
        mainButtonGuard.startsOver();
    state = newState;
    shownOnce = true;
    shownPicture = picture;
    shownRights = rights;
    const bool hadKeyboard = hasKeyboardFocus (true);

    const bool busy = state.operation.underway();
    showMainAction (mainButton, mainButtonGuard, mainActionOf (state, rights));

    moreButton.setEnabled (! busy);

    // What a screen reader says of the card and its buttons names the product.
    setTitle (state.product.name);
    mainButton.setTitle (mainActionTitleOf (state, rights));
    moreButton.setTitle (moreTitleOf (state));
    if (auto* reader = getAccessibilityHandler())
        reader->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    // A button that goes grey hands the keyboard on within the card where it can; otherwise the
    // view takes it back.
    if (hadKeyboard && ! hasKeyboardFocus (true))
    {
        if (mainButton.isEnabled())
            mainButton.grabKeyboardFocus();
        else if (moreButton.isEnabled())
            moreButton.grabKeyboardFocus();
    }

    resized();
    updateTooltip();
    repaint();
}

juce::Rectangle<int> ProductCard::bottomRow() const
{
    const int w = juce::jmax (0, getWidth() - 40);
    const int h = juce::jmax (0, getHeight() - 32);
    const int rowHeight = juce::jmin (h, 36);
    return { 20, 16 + h - rowHeight, w, rowHeight };
}

void ProductCard::resized()
{
    auto row = bottomRow();
    moreButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), 40)));
    row.removeFromRight (juce::jmin (row.getWidth(), 8));

    const int textWidth = buttonLabelWidth (mainButton.getButtonText());
    mainButton.setBounds (
        row.removeFromRight (juce::jmin (row.getWidth(), juce::jmax (110, textWidth + 32))));

    updateTooltip();
}

namespace
{
juce::Font nameFont()
{
    return uiFont (21.0f, true);
}

juce::Font descriptionFont()
{
    return uiFont (14.0f, false);
}

constexpr int descriptionLineHeight = 18;
constexpr int pictureSide = 56;
} // namespace

WrappedText ProductCard::descriptionLines() const
{
    const auto area = rows().description;
    return wrapText (state.product.description, descriptionFont(), (float) area.getWidth(),
        area.getHeight() / descriptionLineHeight);
}

juce::String ProductCard::nameLine() const
{
    return shortenEnd (state.product.name, nameFont(), (float) rows().name.getWidth());
}

juce::String ProductCard::activityLine() const
{
    const auto& text = state.operation.activity.isNotEmpty()  ? state.operation.activity
                       : state.operation.failure.isNotEmpty() ? state.operation.failure
                                                              : state.toFinish;
    return shortenEnd (text, uiFont (13.0f, true), (float) rows().activity.getWidth());
}

void ProductCard::updateTooltip()
{
    const auto name = state.product.name;
    const bool cut = nameLine() != name || descriptionLines().cut;

    // A tooltip is a glance, not a page: a long description is cut to a paragraph's worth.
    constexpr int tooltipCharacters = 600;
    auto description = state.product.description.trim();
    if (description.length() > tooltipCharacters)
        description =
            description.substring (0, tooltipCharacters).trimEnd() + juce::String::charToString (0x2026);
    // A failure cut short on its line is read whole here too.
    const bool failureCut = state.operation.activity.isEmpty() && activityLine() != state.operation.failure;
    auto tip = cut ? name + "\n" + description : juce::String();
    if (failureCut)
        tip << (tip.isNotEmpty() ? "\n\n" : "") << state.operation.failure;
    setTooltip (tip);
}

ProductCard::Rows ProductCard::rows() const
{
    auto content =
        juce::Rectangle<int> (20, 16, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 32));
    const auto take = [&content] (int height)
    { return content.removeFromTop (juce::jmin (content.getHeight(), height)); };

    Rows r;
    r.name = take (30);
    take (2);
    r.version = take (18);
    take (8);
    // The picture's square spans the two rows beside it.
    const int side = juce::jmin (pictureSide, r.name.getWidth() / 3, r.version.getBottom() - r.name.getY());
    r.picture = { r.name.getRight() - side, r.name.getY(), juce::jmax (0, side), juce::jmax (0, side) };
    r.name.setRight (juce::jmax (r.name.getX(), r.picture.getX() - 12));
    r.version.setRight (r.name.getRight());

    // While an operation runs, or after one failed, its line sits above the buttons across the
    // card, and the description gives up a line for it.
    const bool busy = state.operation.activity.isNotEmpty() || state.operation.failure.isNotEmpty()
                      || state.toFinish.isNotEmpty();
    r.description = take (juce::jmax (0, content.getHeight() - (busy ? 70 : 46)));
    r.activity =
        busy ? take (juce::jmax (0, content.getHeight() - 46)).withTrimmedTop (2) : juce::Rectangle<int>();
    return r;
}

juce::String ProductCard::versionLine() const
{
    const auto offered = state.product.version;

    if (state.installedVersion.isEmpty())
        return "Version " + offered;

    if (hasUpdate (state))
        return "Installed " + state.installedVersion + "  -  new: " + offered;

    return "Installed " + state.installedVersion + "  -  up to date";
}

juce::Colour ProductCard::versionColour() const
{
    return hasUpdate (state) ? col::amber : col::textDim;
}

void ProductCard::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasClicked() && ! event.mods.isPopupMenu() && onOpen)
        onOpen();
}

bool ProductCard::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey) && hasKeyboardFocus (false) && onOpen)
    {
        onOpen();
        return true;
    }
    // Before the viewport, which would scroll by them.
    return onMoveKey != nullptr && onMoveKey (key);
}

void ProductCard::paint (juce::Graphics& g)
{
    const auto frame = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (col::panel);
    g.fillRoundedRectangle (frame, 10.0f);
    // The ring shows where the keyboard is, as on the buttons.
    g.setColour (hasKeyboardFocus (false) ? col::accent : col::outline);
    g.drawRoundedRectangle (frame, 10.0f, hasKeyboardFocus (false) ? 2.0f : 1.0f);

    const auto r = rows();

    drawPicture (g, picture, state.product.name, r.picture, 18.0f);

    g.setColour (juce::Colours::white);
    g.setFont (nameFont());
    g.drawText (nameLine(), r.name, juce::Justification::centredLeft, false);

    g.setColour (versionColour());
    g.setFont (uiFont (13.0f, false));
    g.drawText (versionLine(), r.version, juce::Justification::centredLeft, true);

    g.setColour (col::text.withAlpha (0.85f));
    g.setFont (descriptionFont());
    auto lineArea = r.description.withHeight (descriptionLineHeight);
    for (const auto& line : descriptionLines().lines)
    {
        g.drawText (line, lineArea, juce::Justification::centredLeft, false);
        lineArea.translate (0, descriptionLineHeight);
    }

    if (const auto line = activityLine(); line.isNotEmpty())
    {
        g.setColour (state.operation.failure.isEmpty() || state.operation.activity.isNotEmpty() ? col::amber
                                                                                                : col::red);
        g.setFont (uiFont (13.0f, true));
        g.drawText (line, r.activity, juce::Justification::centredLeft, false);
    }
}
} // namespace mirapp
