/*
 * Checks how a text is wrapped into lines and shortened to a width. Most limits are measured from
 * sample words with widthOf, in the same font that is handed to the functions, so the expected
 * lines do not rest on fixed pixel widths. The results are measured the same way to see that they
 * fit.
 */
#include "ui/Palette.h"
#include "ui/TextFit.h"

#include <gtest/gtest.h>

namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
const juce::Font font = mirapp::uiFont (14.0f, false);

float widthOf (const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
} // namespace

TEST (TextFit, WrapsBetweenWordsAndEndsACutTextWithAnEllipsis)
{
    // Exactly as wide as the first line expected below, so that line just fits and the next word
    // has to move down.
    const float lineWidth = widthOf ("a lush reverb for");
    struct Case
    {
        const char* name;
        juce::String text;
        int maxLines;
        juce::StringArray lines;
        bool cut;
    };
    // An empty text gives no lines and counts as whole, while a text that is allowed no lines
    // counts as cut. An empty line between two breaks takes up one of the lines.
    const Case cases[] = {
        { "fits on one line", "A reverb", 3, { "A reverb" }, false },
        { "breaks between words, greedily", "a lush reverb for the mix", 3,
            { "a lush reverb for", "the mix" }, false },
        { "blanks and line breaks", "  a lush\n\nreverb  ", 3, { "a lush", "", "reverb" }, false },
        { "empty", "", 3, {}, false },
        { "no lines at all", "a lush reverb", 0, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto wrapped = mirapp::wrapText (c.text, font, lineWidth, c.maxLines);
        EXPECT_EQ (wrapped.lines, c.lines);
        EXPECT_EQ (wrapped.cut, c.cut);
    }

    // Too long for two lines: two lines, the second ending in an ellipsis and no wider than a line.
    const auto cut =
        mirapp::wrapText ("a lush reverb for the mix and a lot more words to come", font, lineWidth, 2);
    ASSERT_EQ (cut.lines.size(), 2);
    EXPECT_TRUE (cut.cut);
    EXPECT_EQ (cut.lines[0], "a lush reverb for");
    EXPECT_TRUE (cut.lines[1].startsWith ("the mix"));
    EXPECT_TRUE (cut.lines[1].endsWith (ellipsis));
    // The ellipsis counts towards the width, so words have to give way to make room for it.
    EXPECT_LE (widthOf (cut.lines[1]), lineWidth);
}

TEST (TextFit, OnlyAWordWiderThanALineIsBrokenAndEveryLineFits)
{
    const float lineWidth = widthOf ("a lush reverb for");
    const auto wrapped =
        mirapp::wrapText ("see https://mirelund.example/a/very/long/path/that/cannot/break/anywhere/else now",
            font, lineWidth, 20);

    EXPECT_FALSE (wrapped.cut);
    // The address does not fit beside "see", so it starts on a line of its own before it is
    // broken.
    EXPECT_EQ (wrapped.lines[0], "see");
    EXPECT_EQ (wrapped.lines[wrapped.lines.size() - 1].getLastCharacters (3), "now");
    // Nothing is lost: the lines hold every letter in order.
    EXPECT_EQ (wrapped.lines.joinIntoString ("").removeCharacters (" "),
        "seehttps://mirelund.example/a/very/long/path/that/cannot/break/anywhere/elsenow");
    for (const auto& line : wrapped.lines)
        EXPECT_LE (widthOf (line), lineWidth) << line;

    // A width narrower than one letter still moves on, a letter a line.
    EXPECT_EQ (mirapp::wrapText ("abc", font, 1.0f, 5).lines, juce::StringArray ({ "a", "b", "c" }));
}

TEST (TextFit, ShorteningKeepsBothEndsOrTheStart)
{
    const juce::String email = "someone.with.a.long.name@a-long-domain.example.com";
    // A text exactly as wide as the limit still fits and comes back unchanged.
    EXPECT_EQ (mirapp::shortenMiddle (email, font, widthOf (email)), email);
    EXPECT_EQ (mirapp::shortenEnd (email, font, widthOf (email)), email);

    // Even at the narrowest width the first and last letter must survive around the ellipsis, and
    // a text shortened at its end keeps at least "some".
    for (float width : { 200.0f, 120.0f, 40.0f })
    {
        SCOPED_TRACE (width);
        const auto middle = mirapp::shortenMiddle (email, font, width);
        EXPECT_LE (widthOf (middle), width);
        EXPECT_TRUE (middle.startsWithChar ('s'));
        EXPECT_TRUE (middle.endsWithChar ('m'));
        EXPECT_TRUE (middle.contains (ellipsis));

        const auto end = mirapp::shortenEnd (email, font, width);
        EXPECT_LE (widthOf (end), width);
        EXPECT_TRUE (end.startsWith ("some"));
        EXPECT_TRUE (end.endsWith (ellipsis));
    }

    // With no room even for the ellipsis it is given all the same, so here the result is wider
    // than asked for.
    EXPECT_EQ (mirapp::shortenMiddle (email, font, 1.0f), ellipsis);
    EXPECT_EQ (mirapp::shortenEnd (email, font, 1.0f), ellipsis);
}
