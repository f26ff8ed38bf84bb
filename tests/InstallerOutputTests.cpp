/*
 * Feeds raw installer output to append and checks the single line that lastLine makes of it: the
 * last one with visible text, free of escape sequences and of bounded length. One test gives each
 * output whole to a fresh object; the other sends far more than is kept, in many pieces and in
 * one.
 */
#include "installer/InstallerOutput.h"

#include <gtest/gtest.h>

TEST (InstallerOutput, TheLastLineIsMadeFitForASentence)
{
    struct Case
    {
        const char* name;
        std::string output;
        juce::String line;
    };
    const juce::String ellipsis = juce::String::charToString (0x2026);
    // Some literals are split because a hex escape takes in every hex digit after it: "\xbc"
    // followed directly by "brig" would swallow the b. In the last case 159 letters and the
    // ellipsis make 160 characters.
    const Case cases[] = {
        { "nothing", "", "" },
        { "the last of several", "one\ntwo\nthree\n", "three" },
        { "blank lines after it", "words\n\n  \r\n\t\n", "words" },
        { "without a final newline", "one\ntwo", "two" },
        { "Windows line ends", "one\r\ntwo\r\n", "two" },
        { "escape sequences and control characters", "\x1b[1;31mFailed:\x1b[0m no \x07room\x1b(B",
            "Failed: no room" },
        { "a window title and a cut sequence",
            "\x1b]0;Setup\x07"
            "Done badly\x1b[",
            "Done badly" },
        { "tabs become blanks", "a\tb", "a b" },
        { "UTF-8 kept",
            "Kein Speicherplatz \xc3\xbc"
            "brig",
            juce::CharPointer_UTF8 ("Kein Speicherplatz \xc3\xbc"
                                    "brig") },
        { "bytes that are not UTF-8", "bad \xff\xfe bytes \xc3", "bad ?? bytes ?" },
        { "a long line is shortened", std::string (500, 'a'),
            juce::String::repeatedString ("a", 159) + ellipsis },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::InstallerOutput output;
        output.append (c.output.data(), c.output.size());
        EXPECT_EQ (output.lastLine(), c.line);
    }
}

TEST (InstallerOutput, OnlyTheLastFourKilobytesAreKeptHoweverItArrives)
{
    mirapp::InstallerOutput output;
    const std::string noise (10000, 'x');
    // The pieces alternate between 10000 and 7 bytes and hold no line break, so they form one
    // endless line until the next append ends it.
    for (int i = 0; i < 1000; ++i)
        output.append (noise.data(), i % 2 == 0 ? noise.size() : 7);
    output.append ("\nlast words\n", 12);
    EXPECT_EQ (output.lastLine(), "last words");

    // One piece larger than what is kept: its end is kept.
    mirapp::InstallerOutput big;
    const auto piece = std::string (100000, 'y') + "\nthe end";
    big.append (piece.data(), piece.size());
    EXPECT_EQ (big.lastLine(), "the end");
}
