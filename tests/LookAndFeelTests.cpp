/*
 * Draws the app's controls into off-screen images and compares single pixels with the palette, so
 * a window is needed only where keyboard focus decides the look. renderProgress and renderButton
 * call the draw methods directly with a chosen value or state; other tests take a snapshot of a
 * whole component or only ask for fonts, colours and tooltip places. The images start transparent,
 * so alpha 0 means nothing was drawn there and partial alpha marks a rounded or antialiased edge.
 * mirfont::install() changes the process-wide default look-and-feel, which stays in place after
 * the test that calls it.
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
// The value under test goes straight to drawProgressBar and not through the bar, which keeps a
// reference to dummy; dummy is declared first so that it outlives the bar.
juce::Image renderProgress (double value, int width = 220, int height = 14, const juce::String& label = {})
{
    mirapp::AppLnF lnf;
    double dummy = 0.0;
    juce::ProgressBar bar (dummy);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    lnf.drawProgressBar (g, bar, width, height, value, label);
    return image;
}

// One row of the button table: the state to draw and the pixels it must give. The frame colour
// counts only when framed is true.
struct ButtonCase
{
    const char* name;
    bool primary, enabled, highlighted, down;
    juce::Colour fill;
    bool framed;
    juce::Colour frame;
};

juce::Image renderButton (const ButtonCase& c)
{
    mirapp::AppLnF lnf;
    juce::TextButton button ("Label");
    button.setSize (100, 36);
    button.getProperties().set ("primary", c.primary);
    button.setEnabled (c.enabled);
    juce::Image image (juce::Image::ARGB, 100, 36, true);
    juce::Graphics g (image);
    // Green is in no expected fill, so a background taken from this argument instead of the state
    // would show as a wrong pixel. Highlighted and down are arguments as well, so no mouse has to
    // be simulated.
    lnf.drawButtonBackground (g, button, juce::Colours::green, c.highlighted, c.down);
    return image;
}
} // namespace

// A bar 14 pixels tall gives a dot from x 0 to 14: 7 is its middle, 12 is still inside and 20 is
// already track.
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
    for (int x : { 7, 60, 110, 160, 212 })
        EXPECT_TRUE (near (full.getPixelAt (x, 7), col::accent)) << x;

    // Half of 220 is 110, so x 100 lies in the fill and 120 in the bare track.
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
    // At 330 wide the fill ends at 165, between the two x read here. The bar takes rows 26 to 31,
    // so row 29 is inside it and row 24 above it.
    EXPECT_TRUE (near (image.getPixelAt (250, 29), col::panelHi));
    EXPECT_EQ (image.getPixelAt (250, 24).getAlpha(), 0); // nothing between label and bar

    // The label: text in the top part, none of it in the bar's colours.
    int inked = 0;
    // Any alpha above 0 counts, soft letter edges included. The rows stop at 21 so that the bar
    // cannot add to the count.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 330; ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (inked, 200);
}

TEST (LookAndFeel, ProgressOutsideZeroToOneSweepsASegment)
{
    // NaN is neither below 0 nor above 1, so a range check made of those two comparisons alone
    // would take it for a normal value.
    for (double value : { -1.0, 1.5, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (value);
        // Wait for the middle of a sweep so the segment's place is known.
        while (std::fmod (juce::Time::getMillisecondCounterHiRes() / 1200.0, 1.0) < 0.45
               || std::fmod (juce::Time::getMillisecondCounterHiRes() / 1200.0, 1.0) > 0.55)
            juce::Thread::sleep (2);

        // Read again right before drawing, as the segment moves with the clock: 286 pixels in 1200
        // ms, about one every 4 ms. Its middle is 33 pixels from either end, so a delay of 100 ms
        // between this reading and the drawing still leaves the pixel at centre lit.
        const auto t = std::fmod (juce::Time::getMillisecondCounterHiRes() / 1200.0, 1.0);
        const auto image = renderProgress (value);
        // The centre runs from -33 at t = 0 to 253 at t = 1, which puts a 66-pixel segment just
        // outside the 220-pixel bar at both ends. At t = 0.5 it is 143 - 33 = 110, so the segment
        // covers about 77 to 143 and leaves track on both sides.
        const int centre = (int) (t * 220 * 1.3 - 0.15 * 220);

        // The segment is the accent at 80 % over the track, so the expected colour comes from the
        // same blend.
        const auto segment = col::panelHi.overlaidWith (col::accent.withAlpha (0.8f));
        EXPECT_TRUE (near (image.getPixelAt (centre, 7), segment, 6));
        EXPECT_TRUE (near (image.getPixelAt (2, 7), col::panelHi));   // left of the segment
        EXPECT_TRUE (near (image.getPixelAt (218, 7), col::panelHi)); // right of it

        int lit = 0;
        for (int x = 0; x < 220; ++x)
            lit += near (image.getPixelAt (x, 7), segment, 6) ? 1 : 0;
        // The whole segment is 0.3 * 220 = 66 pixels; the lower bound of 50 allows for end pixels
        // that blend into the track.
        EXPECT_LE (lit, 66);
        EXPECT_GE (lit, 50);
    }
}

TEST (LookAndFeel, ButtonBackgroundFollowsStateAndPrimaryFlag)
{
    // Disabled wins over everything: the primary disabled row is highlighted too, yet expects the
    // same look as the plain disabled one. Down wins over highlighted. An enabled primary button
    // has no frame, every other row has one.
    const ButtonCase cases[] = {
        { "primary", true, true, false, false, col::accent, false, {} },
        { "primary highlighted", true, true, true, false, col::accent.brighter (0.12f), false, {} },
        { "primary down", true, true, false, true, col::accent.darker (0.25f), false, {} },
        { "primary down wins over highlighted", true, true, true, true, col::accent.darker (0.25f), false,
            {} },
        { "primary disabled", true, false, true, false, col::panel, true, col::outline },
        { "plain", false, true, false, false, col::panelHi, true, col::outline.brighter (0.1f) },
        { "plain highlighted", false, true, true, false, col::panelHi.brighter (0.12f), true,
            col::outline.brighter (0.4f) },
        { "plain down", false, true, false, true, col::panelHi.darker (0.25f), true,
            col::outline.brighter (0.1f) },
        { "plain disabled", false, false, false, false, col::panel, true, col::outline },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = renderButton (c);
        EXPECT_TRUE (near (image.getPixelAt (50, 18), c.fill));

        // The left edge, halfway down: a full-strength frame, or the half-covered fill alone.
        const auto edge = image.getPixelAt (0, 18);
        if (c.framed)
            EXPECT_TRUE (near (edge, c.frame, 4)) << edge.toDisplayString (true).toStdString();
        else
            EXPECT_LT (edge.getAlpha(), 200);
    }
}

TEST (LookAndFeel, TextButtonFontIsBoldAndAtMostFifteenPixels)
{
    mirapp::AppLnF lnf;
    juce::TextButton button;
    // 14.4 is 0.45 of 32; the same share of 36 would be 16.2, which the limit of 15 cuts.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 36).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 32).getHeight(), 14.4f);
    EXPECT_TRUE (lnf.getTextButtonFont (button, 32).isBold());
}

TEST (LookAndFeel, EditorFrameIsAccentOnlyWhileItHasFocus)
{
    mirapp::AppLnF lnf;
    juce::Component host;
    host.setLookAndFeel (&lnf);
    juce::TextEditor editor, other;
    host.setBounds (100, 100, 300, 100);
    editor.setBounds (10, 10, 200, 40);
    other.setBounds (10, 60, 200, 30);
    host.addAndMakeVisible (editor);
    host.addAndMakeVisible (other);
    // A component must be in a window on the desktop before it can hold the keyboard focus.
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);

    // The draw method gets the real editor, whose focus decides the colour; the pixel read is the
    // middle of the top edge.
    const auto frameColour = [&]
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        lnf.drawTextEditorOutline (g, 200, 40, editor);
        return image.getPixelAt (100, 0);
    };

    // The other field takes the focus first, so the first reading is of an editor known to be
    // without it. Focus may arrive only through the message loop, hence the wait before each
    // reading.
    other.grabKeyboardFocus();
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
    // Asserted, not just expected, because the typeface is dereferenced below.
    ASSERT_NE (mirfont::typeface (false), nullptr);
    ASSERT_NE (mirfont::typeface (true), nullptr);
    EXPECT_NE (mirfont::typeface (false), mirfont::typeface (true));
    EXPECT_TRUE (mirfont::typeface (false)->getName().startsWith ("Inter"));

    for (auto family : { juce::String ("Arial"), juce::String ("Serif"),
             juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultMonospacedFontName() })
    {
        // Italic has no typeface of its own here: it falls back to regular, and bold italic to
        // bold, so the bold bit alone picks the expected one.
        for (int style :
            { 0, (int) juce::Font::bold, (int) juce::Font::italic, juce::Font::bold | juce::Font::italic })
        {
            SCOPED_TRACE ((family + " " + juce::String (style)).toStdString());
            const juce::Font font (family, 17.0f, style);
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
    mirfont::install();
    // The address is compared, so a second install that swapped in a fresh FontLnF would fail here
    // even if it looked the same.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_NE (dynamic_cast<mirfont::FontLnF*> (first), nullptr);
}

TEST (LookAndFeel, ViewColoursComeFromThePalette)
{
    mirapp::AppLnF lnf;
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId), col::bg);
    // The numbers are ARGB, alpha first: 0x59 is 89 of 255, about 35 %, and 0x40 in the next check
    // is 64, about 25 %, both of the colour ff5a1f.
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId).getARGB(), 0x59ff5a1fu);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x40ff5a1fu);
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xff58585eu);
    EXPECT_EQ (lnf.findColour (juce::TooltipWindow::backgroundColourId), col::panelHi);
}

namespace
{
/** The contrast ratio of two opaque colours, as readable-text guidelines define it. */
double contrast (juce::Colour a, juce::Colour b)
{
    // Alpha is not looked at, so a translucent colour must be laid over its background before it
    // comes here, as the banner's is below.
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto s = v / 255.0;
            // The straight part serves only the darkest channels: 0.03928 * 255 is just over 10,
            // so values 0 to 10 take it and 11 upwards take the curve.
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours 1.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace

TEST (LookAndFeel, EveryTextReadsAtFourAndAHalfToOneOnItsBackground)
{
    namespace col = mirapp::col;
    const auto banner = col::bg.overlaidWith (col::accent.withAlpha (0.12f));
    struct Case
    {
        const char* where;
        juce::Colour text, background;
    };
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
        EXPECT_GE (contrast (c.text, c.background), 4.5) << c.where;
}

TEST (LookAndFeel, APrimaryLabelIsDrawnDarkOnTheAccent)
{
    mirapp::AppLnF lnf;
    juce::TextButton button ("Install");
    button.setLookAndFeel (&lnf);
    button.setSize (120, 36);

    // Each call takes a new snapshot, so a change of the primary property shows in the next count
    // without a repaint being asked for.
    const auto labelPixels = [&] (juce::Colour colour)
    { return mirtest::countPixels (button.createComponentSnapshot (button.getLocalBounds()), colour, 40); };

    button.getProperties().set ("primary", true);
    EXPECT_GT (labelPixels (mirapp::col::bg), 30);
    EXPECT_EQ (labelPixels (mirapp::col::text), 0);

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
        int pointerX;
        Rect expected;
    };
    // The expected places keep a gap of 6 pixels to the control. Below: 16 + 36 + 6 = 58, with x =
    // 900 - 100 = 800; a pointer at 10 would give -90, so x is held at 0. At the bottom edge 656 +
    // 6 + 40 = 702 passes 680, so it goes above, at 620 - 6 - 40 = 574. The tall control leaves no
    // room either way (696 below, -16 above): the tooltip goes to x 100 + 120 + 6 = 226, centred
    // at y 340 - 20 = 320. On the right 996 + 200 passes 1000, so x becomes 820 - 6 - 200 = 614.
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
        EXPECT_FALSE (placed.intersects (c.control));
        EXPECT_TRUE (area.contains (placed));
    }
}

TEST (LookAndFeel, TooltipsAreRoundedPanelsInTheAppsColours)
{
    mirapp::AppLnF lnf;
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        // The block ends the Graphics before any pixel is read.
        juce::Graphics g (image);
        lnf.drawTooltip (g, "Look for new plug-ins and updates", 200, 40);
    }

    EXPECT_TRUE (near (image.getPixelAt (100, 36), col::panelHi));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 60); // a round corner, not a square one
    EXPECT_GT (mirtest::countPixels (image, col::text, 30), 40);
    EXPECT_EQ (mirtest::countPixels (image, juce::Colours::black, 10), 0);

    // Sized to its text, wrapped past 360 pixels.
    const auto shortTip = lnf.getTooltipBounds ("Refresh", {}, { 0, 0, 1000, 680 });
    const auto longTip =
        lnf.getTooltipBounds (juce::String::repeatedString ("words ", 60), {}, { 0, 0, 1000, 680 });
    EXPECT_LT (shortTip.getWidth(), 100);
    // 380 leaves 20 pixels for margins around text that wraps at 360.
    EXPECT_LE (longTip.getWidth(), 380);
    EXPECT_GT (longTip.getHeight(), 3 * shortTip.getHeight());
}

TEST (LookAndFeel, TheChosenViewIsToldByItsFillAndOnlyTheKeyboardDrawsARing)
{
    mirapp::AppLnF lnf;
    const auto render = [&] (bool chosen)
    {
        juce::TextButton button ("Installed");
        button.setSize (100, 36);
        button.getProperties().set ("segment", true);
        button.setToggleState (chosen, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 100, 36, true);
        juce::Graphics g (image);
        // The button is in no window and so cannot have the focus. It is neither highlighted nor
        // down, which leaves the toggle state as the only difference between the two images.
        lnf.drawButtonBackground (g, button, juce::Colours::green, false, false);
        return image;
    };

    const auto chosen = render (true), other = render (false);
    // The chosen fill is 55 % of the way from panelHi to the accent; x 8 is far enough in to miss
    // the frame.
    EXPECT_TRUE (near (chosen.getPixelAt (8, 18), col::panelHi.interpolatedWith (col::accent, 0.55f)));
    EXPECT_TRUE (near (other.getPixelAt (8, 18), col::panelHi));
    // Their edges alike: the outline, not the accent ring.
    EXPECT_FALSE (near (chosen.getPixelAt (0, 18), col::accent, 40));
    EXPECT_TRUE (near (chosen.getPixelAt (0, 18), other.getPixelAt (0, 18), 40));
}
