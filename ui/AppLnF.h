#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The main view's look: palette colours, rounded buttons with a "primary" accent variant,
    framed text editors and a pill-shaped progress bar. */
/** The font of a button's label: bold, 45 % of the button's height and at most 15 px. */
juce::Font buttonFont (int buttonHeight);

/** How wide a label is in the largest button font: what the header, the card and the sheet size
    their buttons by. */
int buttonLabelWidth (const juce::String& label);

/** Where a tooltip of this size goes: below the control when there is room in area, else above it,
    else beside it, centred on the pointer's x; never over the control unless nothing else fits. */
juce::Rectangle<int> placeTooltip (juce::Point<int> size, juce::Rectangle<int> control, int pointerX,
    juce::Rectangle<int> area);

class AppLnF : public juce::LookAndFeel_V4
{
public:
    AppLnF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    /** Labels in text, dimmed when disabled; dark on a primary button's accent, where light text
        would not read. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
        const juce::String& textToShow) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /** JUCE's caret, which a screen reader does not see: it is part of its text field. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    /** Sized to the text, placed by placeTooltip around the control under the pointer. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
        juce::Rectangle<int> parentArea) override;
    /** A rounded panel in the app's colours. */
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    /** The tooltip's text as laid out, at most 360 pixels wide. */
    static juce::TextLayout tooltipLayout (const juce::String& text);
};
} // namespace mirapp
