/*
 * Draws buttons, text fields, tooltips and progress bars for the app, and hands JUCE the palette
 * for what it draws itself. What a button looks like is decided at paint time from its "primary",
 * "destructive" and "segment" properties, which the views set, together with its enabled, toggle
 * and focus state. Measuring and drawing share helpers: tooltipLayout serves both the tooltip's
 * bounds and its painting, and buttonFont both the label widths and the labels, so a change to one
 * side reaches the other.
 */
#include "ui/AppLnF.h"

#include "ui/FontLnF.h"
#include "ui/Palette.h"

namespace mirapp
{
AppLnF::AppLnF()
{
    // The drawing methods below mostly take their colours straight from the palette, so changing
    // an entry here reaches JUCE's own drawing and findColour, not those methods.
    setColour (juce::ResizableWindow::backgroundColourId, col::bg);
    setColour (juce::TextButton::buttonColourId, col::panelHi);
    setColour (juce::TextButton::textColourOffId, col::text);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextEditor::backgroundColourId, col::bg);
    setColour (juce::TextEditor::outlineColourId, col::outline);
    setColour (juce::TextEditor::textColourId, col::text);
    setColour (juce::TextEditor::highlightColourId, col::accent.withAlpha (0.35f));
    setColour (juce::CaretComponent::caretColourId, col::accent);
    setColour (juce::PopupMenu::backgroundColourId, col::panel);
    setColour (juce::PopupMenu::textColourId, col::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, col::accent.withAlpha (0.25f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::ScrollBar::thumbColourId, col::outline.brighter (0.3f));
    setColour (juce::TooltipWindow::backgroundColourId, col::panelHi);
    setColour (juce::TooltipWindow::textColourId, col::text);
    setColour (juce::TooltipWindow::outlineColourId, col::outline.brighter (0.3f));
}

namespace
{
// The padding is added in getTooltipBounds and taken off again in drawTooltip, so both have to use
// these same values or the text no longer fits its panel.
constexpr int tooltipPadX = 10, tooltipPadY = 6, tooltipGap = 6;

// JUCE's caret would reach a screen reader as a nameless control inside every text field.
class UnspokenCaret : public juce::CaretComponent
{
public:
    using juce::CaretComponent::CaretComponent;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }
};
} // namespace

juce::CaretComponent* AppLnF::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The text field that asks for the caret takes ownership of it.
    return new UnspokenCaret (keyFocusOwner);
}

juce::TextLayout AppLnF::tooltipLayout (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, uiFont (13.5f, false), col::text);

    juce::TextLayout layout;
    // Balancing may break lines before 360 to even them out, so callers read the width from the
    // layout.
    layout.createLayoutWithBalancedLineLengths (attributed, 360.0f);
    return layout;
}

juce::Rectangle<int> placeTooltip (juce::Point<int> size, juce::Rectangle<int> control, int pointerX,
    juce::Rectangle<int> area)
{
    // Centred on the pointer, then kept inside the area: in an area from 0 to 1000, a tip 200 wide
    // with the pointer at 950 starts at 800, not 850. The jmax keeps the upper limit from falling
    // below the lower one when the tip is wider than the area.
    const int x =
        juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - size.x), pointerX - size.x / 2);
    const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - size.y),
        control.getCentreY() - size.y / 2);

    // In order of preference. With an area 700 high, a control from 650 to 690 and a tip 40 high,
    // below would end at 736, so above is taken, starting at 604.
    const juce::Rectangle<int> candidates[] = {
        { x, control.getBottom() + tooltipGap, size.x, size.y },
        { x, control.getY() - tooltipGap - size.y, size.x, size.y },
        { control.getRight() + tooltipGap, y, size.x, size.y },
        { control.getX() - tooltipGap - size.x, y, size.x, size.y },
    };

    for (const auto& candidate : candidates)
        if (area.contains (candidate))
            return candidate;

    // Nothing fits whole, so the first choice is pushed into the area, and cut down if it is
    // larger than the area; it may then cover the control.
    return candidates[0].constrainedWithin (area);
}

juce::Rectangle<int> AppLnF::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    const juce::Point<int> size { (int) std::ceil (layout.getWidth()) + 2 * tooltipPadX,
        (int) std::ceil (layout.getHeight()) + 2 * tooltipPadY };

    // The control under the pointer, moved into the space the position is given in: the pointer's
    // own place on the screen tells how far apart the two spaces are.
    auto control = juce::Rectangle<int> (position, position);
    // With none of the app's components under the pointer, control stays an empty rectangle at the
    // position, and the tip is placed around that point.
    if (auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse())
        control = under->getScreenBounds() + (position - juce::Desktop::getMousePosition());

    return placeTooltip (size, control, position.x, parentArea);
}

void AppLnF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Half a pixel in, so the one-pixel outline, which is centred on its path, is not cut off at
    // the edge.
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f);
    g.setColour (col::panelHi);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);

    tooltipLayout (text).draw (g, juce::Rectangle<float> ((float) width, (float) height)
                                      .reduced ((float) tooltipPadX, (float) tooltipPadY));
}

void AppLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
    bool highlighted, bool down)
{
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    // A property that was never set reads as false, so an unmarked button gets the plain look.
    const bool primary = button.getProperties()["primary"];
    const bool destructive = button.getProperties()["destructive"];
    const bool enabled = button.isEnabled();
    const auto base = destructive ? col::destructive : primary ? col::accent : col::panelHi;

    const bool chosen = (bool) button.getProperties()["segment"] && button.getToggleState();

    // The chosen view is told by its fill; a ring is the keyboard's alone.
    auto fill = chosen ? col::panelHi.interpolatedWith (col::accent, 0.55f) : base;
    // The order matters: disabled overrides everything, even a chosen segment, and pressed comes
    // before highlighted because a pressed button is usually both.
    if (! enabled)
        fill = col::panel;
    else if (down)
        fill = fill.darker (0.25f);
    else if (highlighted)
        fill = fill.brighter (0.12f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);

    if (button.hasKeyboardFocus (false))
    {
        // Just inside the edge, light on the accent and accent elsewhere.
        g.setColour (primary ? col::text : col::accent);
        // The two-pixel stroke reaches one pixel either side of its path, so its outer edge meets
        // the edge of the fill.
        g.drawRoundedRectangle (area.reduced (1.0f), 5.0f, 2.0f);
        return;
    }

    // A coloured fill marks its own edge; once disabled it is panel-coloured like the others and
    // needs the outline.
    if ((primary || destructive) && enabled)
        return;

    g.setColour (! enabled ? col::outline : col::outline.brighter (highlighted ? 0.4f : 0.1f));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

juce::Font buttonFont (int buttonHeight)
{
    // A button 30 high gets 13.5; from 34 up the cap of 15 holds.
    return uiFont (juce::jmin ((float) buttonHeight * 0.45f, 15.0f), true);
}

int buttonLabelWidth (const juce::String& label)
{
    // The huge height forces the capped size, so the width also suffices for lower buttons. It
    // holds no padding; callers add their own.
    return (int) buttonFont (std::numeric_limits<int>::max()).getStringWidthFloat (label);
}

juce::Font AppLnF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return buttonFont (buttonHeight);
}

void AppLnF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool enabled = button.isEnabled();
    // A disabled primary button has lost its accent fill, so it takes the dimmed label instead of
    // the dark one.
    const bool primary = (bool) button.getProperties()["primary"] && enabled;
    g.setColour (primary ? col::bg : (enabled ? col::text : col::textDim));
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // Small buttons give up less to the margins: one 40 wide keeps 5 each side, and from 64 up it
    // is 8.
    const int inset = juce::jmin (8, button.getWidth() / 8);
    const int yIndent = juce::jmin (4, button.getHeight() / 4);
    g.drawFittedText (button.getButtonText(), inset, yIndent, button.getWidth() - 2 * inset,
        button.getHeight() - 2 * yIndent, juce::Justification::centred, 2);
}

void AppLnF::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
    const juce::String& label)
{
    // With a label, the label on top and a thin bar under it; without, a pill in the middle.
    const bool labelled = label.isNotEmpty();
    const auto barHeight = labelled ? 6.0f : juce::jmin (14.0f, (float) height);
    const auto bar = juce::Rectangle<float> (0.0f,
        labelled ? (float) height - barHeight : ((float) height - barHeight) * 0.5f, (float) width,
        barHeight);
    const auto corner = barHeight * 0.5f;

    if (labelled)
    {
        g.setColour (col::textDim);
        g.setFont (uiFont (12.0f, false));
        g.drawText (label, juce::Rectangle<int> (0, 0, width, height - (int) barHeight - 2),
            juce::Justification::centredLeft, true);
    }

    g.setColour (col::panelHi);
    g.fillRoundedRectangle (bar, corner);

    // Any value outside 0 to 1, such as a negative one, falls through to the indeterminate bar.
    if (progress >= 0.0 && progress <= 1.0)
    {
        // Never narrower than the bar is tall, so 0 % already shows a dot.
        g.setColour (col::accent);
        g.fillRoundedRectangle (bar.withWidth (juce::jmax ((float) progress * bar.getWidth(), barHeight)),
            corner);
        return;
    }

    // Indeterminate: a segment sweeps from beyond the left end to beyond the right every 1.2 s.
    const auto t = std::fmod (juce::Time::getMillisecondCounterHiRes() / 1200.0, 1.0);
    const auto segment = 0.3f * bar.getWidth();
    // For a bar 200 wide the segment is 60, and left runs from -60 to 200. The clock sets the
    // position, so the speed does not depend on how often the bar is repainted.
    const auto left = (float) t * bar.getWidth() * 1.3f - segment;
    const auto clipped = bar.withX (left).withWidth (segment).getIntersection (bar);

    g.setColour (col::accent.withAlpha (0.8f));
    g.fillRoundedRectangle (clipped, corner);
}

void AppLnF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (col::bg);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void AppLnF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A read-only field with the keyboard skips the thick frame and gets the thin outline below in
    // the accent colour.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (col::accent);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 5.0f, 2.0f);
        return;
    }

    g.setColour (editor.hasKeyboardFocus (true) ? col::accent : col::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}
} // namespace mirapp
