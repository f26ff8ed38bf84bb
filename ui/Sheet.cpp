/*
 * Builds a form's controls from lists of labels, centres them in a panel and turns clicks and keys
 * into one button index. fill() rebuilds the fields and buttons, and open() or openText() then
 * shows, lays out and focuses the result. Whether body is visible selects between form and text
 * mode, and both the layout and the key handling read it. resized() works out box, from which
 * innerArea() and paint() take their positions, so it has to run after each refill. Clicks, Return
 * and Escape all end in choose(), which reports the index and leaves the sheet showing.
 */
#include "ui/Sheet.h"

#include "ui/AppLnF.h"
#include "ui/Palette.h"

namespace mirapp
{
namespace
{
// Shared by resized(), which reserves the room, and paint(), which draws each label exactly
// labelHeight above its field; the two must stay in step.
constexpr int labelHeight = 18;
constexpr int fieldHeight = 42;
constexpr int fieldGap = 10;
constexpr int buttonHeight = 36;
// Must not be zero: a zero password character is how the reveal button recognises a field whose
// text is readable.
constexpr auto hiddenCharacter = (juce::juce_wchar) 0x2022;
} // namespace

Sheet::Sheet()
{
    setWantsKeyboardFocus (true);
    // Its fields and buttons are the dialog's for a screen reader; it moves the keyboard itself.
    setFocusContainerType (FocusContainerType::focusContainer);

    body.setMultiLine (true, true);
    body.setReadOnly (true);
    body.setCaretVisible (false);
    body.setScrollbarsShown (true);
    body.setFont (uiFont (15.0f, false));
    // The vertical indent of 12 is counted again, twice, in the text height that resized() works
    // out; change both together.
    body.setIndents (14, 12);
    body.setMouseClickGrabsKeyboardFocus (false);
    // Added hidden, so the sheet starts in form mode until openText() shows the body.
    addChildComponent (body);
}

void Sheet::choose (int index)
{
    if (onResult)
        onResult (index);
}

// Replaces all controls, so pointers to earlier fields or buttons, and marks set by
// markDestructive(), do not survive it. It neither shows nor lays out anything; its callers do
// that next.
void Sheet::fill (const juce::String& newTitle, const juce::String& newMessage,
    const juce::StringArray& newFieldLabels, const juce::StringArray& buttonLabels)
{
    title = newTitle;
    setTitle (newTitle); // the dialog's name for a screen reader
    message = newMessage;
    note = {};
    fieldLabels = newFieldLabels;

    // Each reveal button's click handler holds a raw pointer to its field, so these go before the
    // fields do.
    revealButtons.clear();
    fields.clear();
    buttons.clear();
    body.clear();
    body.setVisible (false);

    for (const auto& label : fieldLabels)
    {
        auto* field = fields.add (new juce::TextEditor (label));
        field->setFont (uiFont (16.0f, false));
        field->setIndents (12, 0);
        field->setJustification (juce::Justification::centredLeft);
        field->setTitle (label);
        juce::TextButton* reveal = nullptr;
        // The label alone decides, in any letter case: "New Password" gives a masked field with a
        // reveal button.
        if (label.containsIgnoreCase ("password"))
        {
            field->setPasswordCharacter (hiddenCharacter);
            reveal = new juce::TextButton ("Show");
            reveal->setTitle ("Show the password");
            reveal->getProperties().set ("segment", true);
            reveal->setMouseClickGrabsKeyboardFocus (false);
            reveal->onClick = [this, field, reveal]
            {
                // The field itself holds the state, so the button's words are derived from it at
                // each click.
                const bool hidden = field->getPasswordCharacter() != 0;
                field->setPasswordCharacter (hidden ? 0 : hiddenCharacter);
                reveal->setButtonText (hidden ? "Hide" : "Show");
                reveal->setTitle (hidden ? "Hide the password" : "Show the password");
            };
        }
        // Null is added for plain fields too, so that revealButtons[i] belongs to fields[i]
        // wherever the two are walked by index.
        revealButtons.add (reveal);
        field->onReturnKey = [this] { choose (0); };
        field->onEscapeKey = [this] { choose (buttons.size() - 1); };
        // What was said about the fields no longer holds once one is edited.
        field->onTextChange = [this]
        {
            // The working note is exempt, so a text change during an operation does not wipe it.
            if (note.isNotEmpty() && note != workingNote)
            {
                note = {};
                repaint();
            }
        };
        addAndMakeVisible (field);
        if (reveal != nullptr)
            addAndMakeVisible (reveal);
    }

    for (int i = 0; i < buttonLabels.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (buttonLabels[i]));
        button->getProperties().set ("primary", i == 0);
        // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
        button->setMouseClickGrabsKeyboardFocus (false);
        button->onClick = [this, i] { choose (i); };
        addAndMakeVisible (button);
    }
}

void Sheet::open (const juce::String& newTitle, const juce::String& newMessage,
    const juce::StringArray& newFieldLabels, const juce::StringArray& buttonLabels)
{
    // The order matters: the controls must exist before resized() places them, and the sheet must
    // be showing before it can take the keyboard. resized() is called by hand because JUCE calls
    // it only when the size changes, which new content does not cause.
    fill (newTitle, newMessage, newFieldLabels, buttonLabels);

    setVisible (true);
    toFront (true);
    resized();
    repaint();
    takeKeyboard();
}

// Disabled controls are passed over, so during setWorking (true) the sheet itself takes the
// keyboard and still swallows keys.
void Sheet::takeKeyboard()
{
    if (! fields.isEmpty() && fields.getFirst()->isEnabled())
        fields.getFirst()->grabKeyboardFocus();
    else if (! buttons.isEmpty() && buttons.getLast()->isEnabled())
        buttons.getLast()->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void Sheet::openText (const juce::String& newTitle, const juce::String& text,
    const juce::StringArray& buttonLabels)
{
    fill (newTitle, {}, {}, buttonLabels);
    body.setText (text, false);
    // Must precede resized(), which picks the text layout by the body's visibility.
    body.setVisible (true);
    body.moveCaretToTop (false);

    setVisible (true);
    toFront (true);
    resized();
    repaint();
    takeKeyboard();
}

void Sheet::markDestructive (int buttonIndex)
{
    // An index outside the array yields null and is ignored.
    if (auto* button = buttons[buttonIndex])
    {
        // Cleared because the first button was filled as primary and would otherwise carry both
        // marks.
        button->getProperties().set ("primary", false);
        button->getProperties().set ("destructive", true);
        // Setting a property does not redraw a component by itself.
        button->repaint();
    }
}

void Sheet::setWorking (bool working)
{
    for (auto* field : fields)
        field->setEnabled (! working);
    for (auto* reveal : revealButtons)
        if (reveal != nullptr)
            reveal->setEnabled (! working);
    for (auto* button : buttons)
        button->setEnabled (! working);

    // Only the start of work writes the note; ending it leaves the text for the owner to replace.
    if (working)
        note = workingNote;
    else if (hasKeyboardFocus (false) && ! fields.isEmpty())
        fields.getFirst()->grabKeyboardFocus(); // the disabled field handed the keyboard to the sheet

    repaint();
}

void Sheet::focusField (int index)
{
    if (auto* field = fields[index]; field != nullptr && field->isEnabled())
    {
        field->grabKeyboardFocus();
        field->selectAll();
    }
}

// Follows the reading order. With a plain field, a password field and two buttons it gives: field,
// field, reveal, button, button.
juce::Array<juce::Component*> Sheet::focusOrder()
{
    juce::Array<juce::Component*> order;

    if (body.isVisible())
        order.add (&body);
    for (int i = 0; i < fields.size(); ++i)
    {
        order.add (fields[i]);
        if (auto* reveal = revealButtons[i])
            order.add (reveal);
    }
    for (auto* button : buttons)
        order.add (button);

    // Filtered at each call, so a form that is working yields an empty list, which moveFocus() has
    // to handle.
    order.removeIf ([] (juce::Component* c) { return ! c->isEnabled() || ! c->isVisible(); });
    return order;
}

void Sheet::moveFocus (bool forwards)
{
    const auto order = focusOrder();
    if (order.isEmpty())
    {
        grabKeyboardFocus();
        return;
    }

    const int current = order.indexOf (juce::Component::getCurrentlyFocusedComponent());
    const int count = order.size();
    // With the focus outside the list, Tab starts at the first control and Shift+Tab at the last.
    // Going back adds count - 1 instead of subtracting 1, so the remainder never turns negative:
    // from 0 of 4, (0 + 3) % 4 is 3.
    const int next =
        current < 0 ? (forwards ? 0 : count - 1) : (current + (forwards ? 1 : count - 1)) % count;
    order[next]->grabKeyboardFocus();
}

std::unique_ptr<juce::AccessibilityHandler> Sheet::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

bool Sheet::keyPressed (const juce::KeyPress& key)
{
    // Keys its controls leave unused end here: none may reach the view below.
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        moveFocus (! key.getModifiers().isShiftDown());
    }
    else if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        // Escape is swallowed without effect while the last button is disabled, so a running
        // operation cannot be dismissed this way.
        if (! buttons.isEmpty() && buttons.getLast()->isEnabled())
            choose (buttons.size() - 1);
    }
    else if (showsText())
    {
        // The editor's scrollUp moves the text up, which is what the down key asks for.
        const bool page =
            key.isKeyCode (juce::KeyPress::pageDownKey) || key.isKeyCode (juce::KeyPress::pageUpKey);
        const bool down =
            key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::pageDownKey);
        const bool up = key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::pageUpKey);
        // A page key is twelve single scroll steps. Other keys also enter the loop but scroll
        // nothing.
        for (int i = 0; i < (page ? 12 : 1); ++i)
        {
            if (down)
                body.scrollUp();
            else if (up)
                body.scrollDown();
        }
    }

    return true;
}

juce::Rectangle<int> Sheet::innerArea() const
{
    // The padding is 28 at each side and 24 above and below, so a panel 480 wide leaves 424. The
    // limits keep a tiny window from producing negative sizes.
    return { box.getX() + 28, box.getY() + 24, juce::jmax (0, box.getWidth() - 56),
        juce::jmax (0, box.getHeight() - 48) };
}

void Sheet::resized()
{
    if (showsText())
    {
        // As tall as the text needs, between a short note's panel and what the view has room for.
        const int width = juce::jmax (0, juce::jmin (getWidth() - 40, 600));
        // The width has to be set before getTextHeight() is asked, since wrapping depends on it.
        // The height of 100 is provisional; setBounds() below replaces it.
        body.setSize (juce::jmax (0, width - 56), 100);
        const int chrome = 24 + 44 + 18 + buttonHeight + 24;
        // The chrome is 146: padding, title, gap and button row. A text 200 high therefore wants
        // 200 + 24 + 4 + 146 = 374, while a very short one is raised to 260.
        const int wanted = juce::jmax (260, body.getTextHeight() + 2 * 12 + 4 + chrome);
        // The view's limit wins over the minimum: in a view 240 high the panel is 200, and the
        // body scrolls.
        const int height = juce::jmax (0, juce::jmin (getHeight() - 40, 520, wanted));
        box = { (getWidth() - width) / 2, (getHeight() - height) / 2, width, height };
    }
    else
    {
        // Without fields the panel is 184 high; with two it is 70 * 2 + 210 = 350, which includes
        // room for the note between the last field and the buttons.
        const int width = juce::jmax (0, juce::jmin (getWidth() - 40, 480));
        // A question alone has its buttons right below its words.
        const int height = fields.isEmpty() ? 82 + 18 + buttonHeight + 48
                                            : (labelHeight + fieldHeight + fieldGap) * fields.size() + 210;
        box = { (getWidth() - width) / 2, (getHeight() - height) / 2, width, height };
    }

    auto inner = innerArea();
    auto buttonRow = inner.removeFromBottom (juce::jmin (inner.getHeight(), buttonHeight));

    if (showsText())
    {
        inner.removeFromTop (juce::jmin (inner.getHeight(), 44));
        inner.removeFromBottom (juce::jmin (inner.getHeight(), 18));
        body.setBounds (inner);
    }

    // Started afresh, because the text branch may have used the first rectangle up. The 82 covers
    // the title's 30 and the message's 44 from paint(), plus a gap of 8.
    inner = innerArea();
    inner.removeFromTop (juce::jmin (inner.getHeight(), 82));

    for (int i = 0; i < fields.size(); ++i)
    {
        inner.removeFromTop (juce::jmin (inner.getHeight(), labelHeight)); // the label, drawn by paint
        const auto area = inner.removeFromTop (juce::jmin (inner.getHeight(), fieldHeight));
        fields[i]->setBounds (area);
        inner.removeFromTop (juce::jmin (inner.getHeight(), fieldGap));

        // Inside the field's right end; the field's text stops short of it.
        if (auto* reveal = revealButtons[i])
        {
            // Measured from "Hide" whichever word is showing, so the button and the field's text
            // margin keep their size when it is toggled.
            const int width = juce::jmin (area.getWidth(), buttonLabelWidth ("Hide") + 24);
            reveal->setBounds (area.withLeft (area.getRight() - width).reduced (6));
            fields[i]->setBorder ({ 1, 1, 1, width + 1 });
        }
    }

    // Right to left, last button first: the primary button ends up leftmost.
    for (int i = buttons.size(); --i >= 0;)
    {
        auto* button = buttons[i];
        const int textWidth = buttonLabelWidth (button->getButtonText());
        // Each button is its label's width plus 34, with 8 between neighbours, and never takes
        // more than the row has left.
        button->setBounds (buttonRow.removeFromRight (juce::jmin (buttonRow.getWidth(), textWidth + 34)));
        buttonRow.removeFromRight (juce::jmin (buttonRow.getWidth(), 8));
    }
}

void Sheet::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.72f));

    g.setColour (col::panel);
    g.fillRoundedRectangle (box.toFloat(), 12.0f);
    g.setColour (col::outline);
    g.drawRoundedRectangle (box.toFloat(), 12.0f, 1.0f);

    auto inner = innerArea();
    const int iw = inner.getWidth();

    g.setColour (juce::Colours::white);
    g.setFont (uiFont (22.0f, true));
    g.drawFittedText (title, inner.removeFromTop (juce::jmin (inner.getHeight(), 30)),
        juce::Justification::centredLeft, 1, 0.9f);

    g.setColour (col::textDim);
    g.setFont (uiFont (14.0f, false));
    g.drawFittedText (message, inner.removeFromTop (juce::jmin (inner.getHeight(), 44)),
        juce::Justification::topLeft, 3, 1.0f);

    // Each field's label stays above it, whatever the field holds.
    g.setFont (uiFont (13.0f, true));
    for (int i = 0; i < fields.size(); ++i)
    {
        // Placed from the field's real bounds, so the labels follow whatever resized() decided.
        const auto field = fields[i]->getBounds();
        // The highlight stays current because focusOfChildComponentChanged() repaints the sheet on
        // each focus move.
        g.setColour (fields[i]->hasKeyboardFocus (true) ? col::text : col::textDim);
        g.drawText (fieldLabels[i], field.getX(), field.getY() - labelHeight, field.getWidth(),
            labelHeight - 3, juce::Justification::bottomLeft, true);
    }

    if (note.isNotEmpty())
    {
        // Notes are told apart by their text: the working note is amber, anything else counts as
        // an error and is red.
        g.setColour (note == workingNote ? col::amber : col::red);
        g.setFont (uiFont (13.5f, true));
        // Counted up from the panel's foot: the note spans 104 to 64 above it and the buttons
        // begin at 60, leaving 4 between them. Changing the button height or the bottom padding
        // means changing 104 too.
        g.drawFittedText (note, { innerArea().getX(), box.getY() + box.getHeight() - 104, iw, 40 },
            juce::Justification::centredLeft, 2, 1.0f);
    }
}
} // namespace mirapp
