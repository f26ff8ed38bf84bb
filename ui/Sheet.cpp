#include "ui/Sheet.h"

#include "ui/AppLnF.h"
#include "ui/Palette.h"

namespace mirapp
{
Sheet::Sheet()
{
    setWantsKeyboardFocus (true);
}

void Sheet::choose (int index)
{
    if (onResult)
        onResult (index);
}

void Sheet::open (const juce::String& newTitle, const juce::String& newMessage,
    const juce::StringArray& newFieldLabels, const juce::StringArray& buttonLabels)
{
    title = newTitle;
    message = newMessage;
    note = {};
    fieldLabels = newFieldLabels;

    fields.clear();
    buttons.clear();

    for (const auto& label : fieldLabels)
    {
        auto* field = fields.add (new juce::TextEditor());
        field->setFont (uiFont (16.0f, false));
        field->setIndents (12, 0);
        field->setJustification (juce::Justification::centredLeft);
        field->setTextToShowWhenEmpty (label, col::textDim);
        if (label.containsIgnoreCase ("password"))
            field->setPasswordCharacter ((juce::juce_wchar) 0x2022);
        field->onReturnKey = [this] { choose (0); };
        field->onEscapeKey = [this] { choose (buttons.size() - 1); };
        addAndMakeVisible (field);
    }

    for (int i = 0; i < buttonLabels.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (buttonLabels[i]));
        button->getProperties().set ("primary", i == 0);
        button->onClick = [this, i] { choose (i); };
        addAndMakeVisible (button);
    }

    setVisible (true);
    toFront (true);
    resized();
    repaint();

    if (! fields.isEmpty())
        fields.getFirst()->grabKeyboardFocus();
}

void Sheet::setWorking (bool working)
{
    for (auto* field : fields)
        field->setEnabled (! working);
    for (auto* button : buttons)
        button->setEnabled (! working);

    if (working)
        note = "Please wait...";

    repaint();
}

juce::Rectangle<int> Sheet::innerArea() const
{
    return { box.getX() + 28, box.getY() + 24, juce::jmax (0, box.getWidth() - 56),
        juce::jmax (0, box.getHeight() - 48) };
}

void Sheet::resized()
{
    const int width = juce::jmax (0, juce::jmin (getWidth() - 40, 480));
    const int height = 52 * fields.size() + 210;
    box = { (getWidth() - width) / 2, (getHeight() - height) / 2, width, height };

    auto inner = innerArea();
    auto buttonRow = inner.removeFromBottom (juce::jmin (inner.getHeight(), 36));
    inner = innerArea();
    inner.removeFromTop (juce::jmin (inner.getHeight(), 82));

    for (auto* field : fields)
    {
        field->setBounds (inner.removeFromTop (juce::jmin (inner.getHeight(), 42)));
        inner.removeFromTop (juce::jmin (inner.getHeight(), 10));
    }

    // Right to left, last button first: the primary button ends up leftmost.
    for (int i = buttons.size(); --i >= 0;)
    {
        auto* button = buttons[i];
        const int textWidth = buttonLabelWidth (button->getButtonText());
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
    g.drawText (title, inner.removeFromTop (juce::jmin (inner.getHeight(), 30)),
        juce::Justification::centredLeft, true);

    g.setColour (col::textDim);
    g.setFont (uiFont (14.0f, false));
    g.drawFittedText (message, inner.removeFromTop (juce::jmin (inner.getHeight(), 44)),
        juce::Justification::topLeft, 3, 1.0f);

    if (note.isNotEmpty())
    {
        g.setColour (note == "Please wait..." ? col::amber : col::red);
        g.setFont (uiFont (13.5f, true));
        g.drawFittedText (note, { innerArea().getX(), box.getY() + box.getHeight() - 104, iw, 40 },
            juce::Justification::centredLeft, 2, 1.0f);
    }
}
} // namespace mirapp
