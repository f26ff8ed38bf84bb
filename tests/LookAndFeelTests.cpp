/*
 * Checks the app's look and feel by drawing single controls into off-screen images and reading
 * back pixels, which are compared with the palette's colours. Small helpers make such an image
 * from a fresh look and feel and return it, so that a test only picks points whose colour tells
 * one state from another. Other tests draw nothing: they work out contrast ratios from the
 * palette, compare typefaces, or check where a tooltip is placed. The focus test alone opens a
 * real window, because keyboard focus cannot be had without one.
 */
#include "TestSupport.h"
#include "ui/AppLnF.h"
#include "ui/FontLnF.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using mirtest::near;
namespace col = mirapp::col;

namespace
{
// Draws one bar at the given value and hands back the picture. The value goes straight to
// drawProgressBar, so neither a running timer nor the bar's own smoothing comes between it and the
// pixels.
juce::Image renderProgress (double value, int width = 220, int height = 14, const juce::String& label = {})
{
    mirapp::AppLnF lnf;
    // ProgressBar keeps a reference to this double, so it has to be declared before the bar and
    // outlive it. What is drawn comes from `value`.
    double dummy = 0.0;
    juce::ProgressBar bar (dummy);
    // Cleared to transparent: a pixel that nothing painted has alpha 0, which the checks on
    // corners and gaps rely on.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    lnf.drawProgressBar (g, bar, width, height, value, label);
    return image;
}

/** The contrast ratio of two opaque colours, as readable-text guidelines define it. */
double contrastOf (juce::Colour a, juce::Colour b)
{
    // Alpha is ignored here, so a translucent colour has to be laid over its background with
    // overlaidWith before it comes in.
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            // Undoes the sRGB curve for one channel: 10 gives 0.0392 and takes the straight part,
            // 11 gives 0.0431 and takes the power. Dividing by 255.0 keeps the fraction that an
            // integer division would drop.
            const auto s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. White on black gives 1.05 / 0.05 = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// Draws the background alone, without the label, so the middle of the image shows the plain fill.
// Pointer and press are passed as arguments, which spares the tests any mouse events.
juce::Image renderButton (bool primary, bool enabled, bool highlighted, bool down)
{
    mirapp::AppLnF lnf;
    juce::TextButton button ("Label");
    button.setSize (100, 36);
    button.getProperties().set ("primary", primary);
    button.setEnabled (enabled);
    juce::Image image (juce::Image::ARGB, 100, 36, true);
    juce::Graphics g (image);
    lnf.drawButtonBackground (g, button, juce::Colours::green, highlighted, down);
    return image;
}
} // namespace

// At 220 by 14 the dot covers columns 0 to 13: 7 is its middle, 12 is still inside, and 20 is
// already bare track.
TEST (LookAndFeel, ProgressAtZeroIsADotAsWideAsTheBarIsTall)
{
    const auto image = renderProgress (0.0);
    EXPECT_TRUE (near (image.getPixelAt (7, 7), col::accent));
    EXPECT_TRUE (near (image.getPixelAt (12, 7), col::accent));
    EXPECT_TRUE (near (image.getPixelAt (20, 7), col::panelHi));
    EXPECT_TRUE (near (image.getPixelAt (200, 7), col::panelHi));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128); // rounded ends, not a square
}

TEST (LookAndFeel, ProgressAtOneFillsTheTrackAndHalfwayFillsHalf)
{
    const auto full = renderProgress (1.0);
    // 7 and 212 lie about half the bar's height from the ends, past the rounding, so they show the
    // fill at full strength.
    for (int x : { 7, 60, 110, 160, 212 })
        EXPECT_TRUE (near (full.getPixelAt (x, 7), col::accent)) << x;

    // Half of 220 is 110. Looking ten pixels to either side leaves room for a rounded or smoothed
    // end of the fill.
    const auto half = renderProgress (0.5);
    EXPECT_TRUE (near (half.getPixelAt (100, 7), col::accent));
    EXPECT_TRUE (near (half.getPixelAt (120, 7), col::panelHi));
}

TEST (LookAndFeel, ALabelledBarShowsItsLabelAboveAThinBar)
{
    mirfont::install();
    const auto image = renderProgress (0.5, 330, 32, "Installing 1 of 2 - Alpha - 40 %");

    // The bar: its bottom 6 pixels, half filled.
    EXPECT_TRUE (near (image.getPixelAt (100, 29), col::accent));
    // Half of 330 is 165, so column 100 is filled and column 250 is track. Row 29 lies within rows
    // 26 to 31, the bar's own.
    EXPECT_TRUE (near (image.getPixelAt (250, 29), col::panelHi));
    EXPECT_EQ (image.getPixelAt (250, 24).getAlpha(), 0); // nothing between label and bar

    // The label: text in the top part, none of it in the bar's colours.
    int inked = 0;
    // Counts painted pixels by alpha alone, so the check does not depend on exact glyph shapes.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 330; ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (inked, 200);
}

TEST (LookAndFeel, ProgressOutsideZeroToOneSweepsASegment)
{
    // A share that cannot be told is a lit segment, a quarter of the bar or so, that moves on.
    const auto segment = col::panelHi.overlaidWith (col::accent.withAlpha (0.8f));
    // Lists the lit columns of row 7 from left to right. The checks below need that order to take
    // the first and last entries as the segment's ends.
    const auto litColumns = [&] (const juce::Image& image)
    {
        juce::Array<int> lit;
        for (int x = 0; x < image.getWidth(); ++x)
            if (near (image.getPixelAt (x, 7), segment, 6))
                lit.add (x);
        return lit;
    };
    // NaN fails every ordered comparison, so a range check written as "below 0 or above 1" would
    // let it through as a normal share.
    for (double value : { -1.0, 1.5, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (value);
        juce::Array<int> first;
        // The segment may be cut off by an end of the bar when it is first drawn. This draws again
        // every 10 ms, up to 100 times, until at least 20 columns are lit and the first is column
        // 5 or later.
        for (int tries = 0; tries < 100 && (first.size() < 20 || first.getFirst() < 5); ++tries)
        {
            first = litColumns (renderProgress (value));
            juce::Thread::sleep (10);
        }
        ASSERT_GE (first.size(), 20) << "no segment wholly inside the bar";
        // 220 / 3 is an integer division: at most 73 columns may be lit.
        EXPECT_LE (first.size(), 220 / 3) << "more than a segment is lit";
        // A gap makes the span longer than the count. Columns 50 to 99 in one piece give 99 - 50 +
        // 1 = 50, the number of entries.
        EXPECT_EQ (first.getLast() - first.getFirst() + 1, first.size()) << "the segment is not one piece";

        juce::Thread::sleep (150);
        // Each drawing uses a new AppLnF, so the segment has to move on without anything kept in
        // one object.
        const auto later = litColumns (renderProgress (value));
        // -1 stands for no lit column at all, which differs from every real column and so counts
        // as having moved.
        EXPECT_NE (later.isEmpty() ? -1 : later.getFirst(), first.getFirst()) << "the segment stood still";
    }
}

TEST (LookAndFeel, ButtonBackgroundFollowsStateAndPrimaryFlag)
{
    const auto fillOf = [] (bool primary, bool enabled, bool highlighted, bool down)
    { return renderButton (primary, enabled, highlighted, down).getPixelAt (50, 18); };
    // Column 0 at mid-height, clear of the corners: a frame shows there as a nearly opaque pixel,
    // over 200, and without one the alpha stays below that.
    const auto edgeOf = [] (bool primary, bool enabled, bool highlighted)
    { return renderButton (primary, enabled, highlighted, false).getPixelAt (0, 18); };
    const auto brightness = [] (juce::Colour c) { return c.getPerceivedBrightness(); };

    for (const bool primary : { true, false })
    {
        SCOPED_TRACE (primary ? "primary" : "plain");
        const auto normal = fillOf (primary, true, false, false);
        // The pointer over it lights it, a press darkens it, and a press wins over the pointer.
        EXPECT_GT (brightness (fillOf (primary, true, true, false)), brightness (normal) * 1.05f);
        // Both limits are relative to the same kind's normal fill, so one pair of factors serves
        // the primary and the plain button.
        EXPECT_LT (brightness (fillOf (primary, true, false, true)), brightness (normal) * 0.9f);
        EXPECT_EQ (fillOf (primary, true, true, true), fillOf (primary, true, false, true));
        // One that cannot be pressed looks like the panel it lies on, whatever its kind.
        EXPECT_TRUE (near (fillOf (primary, false, true, false), col::panel));
    }
    // The primary one is the accent, and stands out from a plain one by far.
    EXPECT_TRUE (near (fillOf (true, true, false, false), col::accent));
    EXPECT_GE (contrastOf (fillOf (true, true, false, false), fillOf (false, true, false, false)), 3.0);
    // A plain one is framed, more brightly under the pointer; the primary one has no frame.
    EXPECT_GT (edgeOf (false, true, false).getAlpha(), 200);
    EXPECT_GT (brightness (edgeOf (false, true, true)), brightness (edgeOf (false, true, false)));
    EXPECT_LT (edgeOf (true, true, false).getAlpha(), 200);
}

TEST (LookAndFeel, TextButtonFontIsBoldAndAtMostFifteenPixels)
{
    mirapp::AppLnF lnf;
    juce::TextButton button;
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 36).getHeight(), 15.0f);
    // 14.4 is 0.45 of 32. The same share of 36 would be 16.2, which is why 15 shows the upper
    // limit at work.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 32).getHeight(), 14.4f);
    EXPECT_TRUE (lnf.getTextButtonFont (button, 32).isBold());
}

TEST (LookAndFeel, EditorFrameIsAccentOnlyWhileItHasFocus)
{
    // Declared before the host, so it is destroyed after the component that points to it.
    mirapp::AppLnF lnf;
    juce::Component host;
    host.setLookAndFeel (&lnf);
    // Two editors, so that focus can rest on one while the frame of the other is checked.
    juce::TextEditor editor, other;
    host.setBounds (100, 100, 300, 100);
    editor.setBounds (10, 10, 200, 40);
    other.setBounds (10, 60, 200, 30);
    host.addAndMakeVisible (editor);
    host.addAndMakeVisible (other);
    // A component can only take keyboard focus inside a window of the desktop.
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);

    // Draws the frame afresh on each call, asking the editor for its state at that moment, and
    // reads the middle of the top edge.
    const auto frameColour = [&]
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        lnf.drawTextEditorOutline (g, 200, 40, editor);
        return image.getPixelAt (100, 0);
    };

    other.grabKeyboardFocus();
    // Focus may arrive only after the message loop has run, so the colour is not read until the
    // editor reports it.
    ASSERT_TRUE (mirtest::runUntil ([&] { return other.hasKeyboardFocus (true); }));
    EXPECT_TRUE (near (frameColour(), col::outline));

    editor.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return editor.hasKeyboardFocus (true); }));
    EXPECT_TRUE (near (frameColour(), col::accent));

    host.removeFromDesktop();
    host.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, EveryFontResolvesToInterRegularOrBold)
{
    ASSERT_NE (mirfont::typeface (false), nullptr);
    ASSERT_NE (mirfont::typeface (true), nullptr);
    EXPECT_NE (mirfont::typeface (false), mirfont::typeface (true));
    EXPECT_TRUE (mirfont::typeface (false)->getName().startsWith ("Inter"));

    for (auto family : { juce::String ("Arial"), juce::String ("Serif"),
             juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultMonospacedFontName() })
    {
        // The casts give the braced list a single type; the last entry is an int already, being
        // two enum values combined.
        for (int style :
            { 0, (int) juce::Font::bold, (int) juce::Font::italic, juce::Font::bold | juce::Font::italic })
        {
            SCOPED_TRACE ((family + " " + juce::String (style)).toStdString());
            const juce::Font font (family, 17.0f, style);
            // Only the bold bit decides: italic alone resolves to the regular typeface, bold
            // italic to the bold one. Comparing pointers shows that it is the very same typeface
            // and not one of the same name.
            EXPECT_EQ (font.getTypefacePtr(), mirfont::typeface ((style & juce::Font::bold) != 0));
        }
    }

    EXPECT_EQ (mirapp::uiFont (13.0f, true).getTypefacePtr(), mirfont::typeface (true));
    EXPECT_EQ (mirapp::uiFont (13.0f, false).getTypefacePtr(), mirfont::typeface (false));
    EXPECT_FLOAT_EQ (mirapp::uiFont (13.5f, false).getHeight(), 13.5f);
}

TEST (LookAndFeel, InstallingTwiceKeepsOneDefault)
{
    mirfont::install();
    auto* first = &juce::LookAndFeel::getDefaultLookAndFeel();
    // The same address afterwards shows that the second call leaves the default in place instead
    // of putting a new one there.
    mirfont::install();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_NE (dynamic_cast<mirfont::FontLnF*> (first), nullptr);
}

TEST (LookAndFeel, EveryTextReadsAtFourAndAHalfToOneOnItsBackground)
{
    namespace col = mirapp::col;
    // Flattened to the opaque colour seen on screen, as contrastOf takes no account of alpha.
    const auto banner = col::bg.overlaidWith (col::accent.withAlpha (0.12f));
    struct Case
    {
        const char* where;
        juce::Colour text, background;
    };
    // The pairs are listed by hand, so a new combination of text and background is only checked
    // once it has a row here.
    const Case cases[] = {
        { "button label", col::text, col::panelHi },
        { "primary button label", col::bg, col::accent },
        { "disabled button label", col::textDim, col::panel },
        { "card name and description", col::text, col::panel },
        { "card version line", col::textDim, col::panel },
        { "card update line", col::amber, col::panel },
        { "status line", col::textDim, col::panel },
        { "status line error", col::red, col::panel },
        { "brand", col::accent, col::panel },
        { "grid message", col::textDim, col::bg },
        { "banner text", col::text, banner },
        { "field text", col::text, col::panelHi },
        { "field hint", col::textDim, col::panelHi },
    };
    for (const auto& c : cases)
        EXPECT_GE (contrastOf (c.text, c.background), 4.5) << c.where;
}

TEST (LookAndFeel, APrimaryLabelIsDrawnDarkOnTheAccent)
{
    mirapp::AppLnF lnf;
    juce::TextButton button ("Install");
    button.setLookAndFeel (&lnf);
    button.setSize (120, 36);

    // A snapshot paints the whole button, label included, unlike renderButton.
    const auto labelPixels = [&] (juce::Colour colour)
    { return mirtest::countPixels (button.createComponentSnapshot (button.getLocalBounds()), colour, 40); };

    button.getProperties().set ("primary", true);
    EXPECT_GT (labelPixels (mirapp::col::bg), 30);
    EXPECT_EQ (labelPixels (mirapp::col::text), 0);

    // The same button is used again, so the label's colour has to follow the property at each
    // painting.
    button.getProperties().set ("primary", false);
    EXPECT_GT (labelPixels (mirapp::col::text), 30);
    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, ATooltipGoesBelowItsControlElseAboveElseBesideAndNeverOverIt)
{
    using Rect = juce::Rectangle<int>;
    const Rect area (0, 0, 1000, 680);
    const juce::Point<int> size (200, 40);
    struct Case
    {
        const char* name;
        Rect control;
        // The tip is centred on this column when it goes below or above; beside the control it is
        // centred on the control's height instead.
        int pointerX;
        Rect expected;
    };
    // The gap is 6 pixels. In the first row 16 + 36 + 6 = 58 and 900 - 100 = 800; in the second 10
    // - 100 is negative and is held at 0. In the third, below would end at 702, past 680, so the
    // tip goes to 620 - 6 - 40 = 574. In the fourth, above would start at -16, so it goes right,
    // to 220 + 6 = 226. In the fifth the right would end at 1196, so it goes left, to 820 - 6 -
    // 200 = 614.
    const Case cases[] = {
        { "below, centred on the pointer", { 880, 16, 96, 36 }, 900, { 800, 58, 200, 40 } },
        { "below, kept inside on the left", { 0, 16, 96, 36 }, 10, { 0, 58, 200, 40 } },
        { "above at the bottom edge", { 400, 620, 120, 36 }, 450, { 350, 574, 200, 40 } },
        { "beside when neither fits", { 100, 30, 120, 620 }, 150, { 226, 320, 200, 40 } },
        { "on the left when the right is full", { 820, 30, 170, 620 }, 900, { 614, 320, 200, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placed = mirapp::placeTooltip (size, c.control, c.pointerX, area);
        EXPECT_EQ (placed, c.expected);
        // Holds for each row apart from the exact position, so a mistyped expectation cannot let a
        // covered control pass.
        EXPECT_FALSE (placed.intersects (c.control));
        EXPECT_TRUE (area.contains (placed));
    }
}

TEST (LookAndFeel, TooltipsAreRoundedPanelsInTheAppsColours)
{
    mirapp::AppLnF lnf;
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        // The inner scope ends the drawing before any pixel is read.
        juce::Graphics g (image);
        lnf.drawTooltip (g, "Look for new plug-ins and updates", 200, 40);
    }

    // Near the bottom edge, below the single line of text, so the panel is read and not a glyph.
    EXPECT_TRUE (near (image.getPixelAt (100, 36), col::panelHi));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 60); // a round corner, not a square one
    EXPECT_GT (mirtest::countPixels (image, col::text, 30), 40);
    EXPECT_EQ (mirtest::countPixels (image, juce::Colours::black, 10), 0);

    // Sized to its text, wrapped past 360 pixels.
    const auto shortTip = lnf.getTooltipBounds ("Refresh", {}, { 0, 0, 1000, 680 });
    const auto longTip =
        lnf.getTooltipBounds (juce::String::repeatedString ("words ", 60), {}, { 0, 0, 1000, 680 });
    EXPECT_LT (shortTip.getWidth(), 100);
    EXPECT_LE (longTip.getWidth(), 380);
    EXPECT_GT (longTip.getHeight(), 3 * shortTip.getHeight());
}

TEST (LookAndFeel, TheChosenViewIsToldByItsFillAndOnlyTheKeyboardDrawsARing)
{
    mirapp::AppLnF lnf;
    // The button is on no window and so has no keyboard focus: the edges seen here are those
    // without a ring.
    const auto render = [&] (bool chosen)
    {
        juce::TextButton button ("Installed");
        button.setSize (100, 36);
        button.getProperties().set ("segment", true);
        button.setToggleState (chosen, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 100, 36, true);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::green, false, false);
        return image;
    };

    const auto chosen = render (true), other = render (false);
    // The chosen fill lies 55 % of the way from panelHi to the accent.
    EXPECT_TRUE (near (chosen.getPixelAt (8, 18), col::panelHi.interpolatedWith (col::accent, 0.55f)));
    EXPECT_TRUE (near (other.getPixelAt (8, 18), col::panelHi));
    // Their edges alike: the outline, not the accent ring.
    EXPECT_FALSE (near (chosen.getPixelAt (0, 18), col::accent, 40));
    // The wide tolerance allows for the different fills that lie next to the two edges.
    EXPECT_TRUE (near (chosen.getPixelAt (0, 18), other.getPixelAt (0, 18), 40));
}

// What each of the view's own colours is for, on what it lies: a selection and a menu's lit item
// that show, a scroll bar's thumb that can be found, a tooltip's panel lighter than the window.
TEST (LookAndFeel, TheViewsColoursShowOnWhatTheyLieOn)
{
    mirapp::AppLnF lnf;
    const auto background = lnf.findColour (juce::ResizableWindow::backgroundColourId);
    EXPECT_EQ (background, col::bg);
    // Colours are laid one on another in the order they are painted, window, field, then
    // selection, since any of them may be translucent.
    const auto field = background.overlaidWith (lnf.findColour (juce::TextEditor::backgroundColourId));
    const auto selection = field.overlaidWith (lnf.findColour (juce::TextEditor::highlightColourId));
    EXPECT_GE (contrastOf (selection, field), 1.5) << "selected text does not show in a field";
    EXPECT_GE (contrastOf (col::text, selection), 4.5) << "selected text cannot be read";
    const auto litItem =
        col::panelHi.overlaidWith (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    EXPECT_GE (contrastOf (litItem, col::panelHi), 1.3) << "a menu's lit item does not show";
    EXPECT_GE (contrastOf (col::text, litItem), 4.5) << "a menu's lit item cannot be read";
    const auto thumb = background.overlaidWith (lnf.findColour (juce::ScrollBar::thumbColourId));
    EXPECT_GE (contrastOf (thumb, background), 2.0) << "the scroll bar's thumb is hard to find";
    // Brightness instead of contrastOf, whose result is the same whichever colour is lighter: the
    // panel has to be the lighter one.
    EXPECT_GT (lnf.findColour (juce::TooltipWindow::backgroundColourId).getPerceivedBrightness(),
        background.getPerceivedBrightness() * 1.1f)
        << "a tooltip's panel does not stand out of the window";
}
