// What the details tell about a product beyond its card: its day, size and formats, and its notes.

#include "model/ProductFacts.h"

#include <gtest/gtest.h>

TEST (ProductFacts, TheFactsLineSaysWhatIsKnownInWords)
{
    EXPECT_EQ (mirapp::dayInWords ("2026-11-20"), "20 November 2026");
    // The month is spelled out and the leading zero of the day is dropped, so 01 becomes 1.
    EXPECT_EQ (mirapp::dayInWords ("2025-01-01"), "1 January 2025");
    EXPECT_EQ (mirapp::dayInWords (""), "");

    struct Case
    {
        const char* name;
        const char* released;
        // Bytes, with 0 for not known. The catalogue's figure wins when both are given, so
        // 48213000 beats 1000. Megabytes are decimal: 48213000 / 1000000 is shown as 48.2.
        juce::int64 catalogueSize, announcedSize;
        juce::StringArray formats;
        const char* line;
    };
    const Case cases[] = {
        { "all of it", "2026-11-20", 48213000, 0, { "VST3", "CLAP", "LV2" },
            "Released 20 November 2026 · 48.2 MB download · VST3, CLAP, LV2" },
        { "the catalogue's size before the answer's", "", 48213000, 1000, {}, "48.2 MB download" },
        { "the answer's size when the catalogue gives none", "", 0, 2500000, { "VST3" },
            "2.5 MB download · VST3" },
        { "a day alone", "2026-02-28", 0, 0, {}, "Released 28 February 2026" },
        { "nothing known", "", 0, 0, {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::ProductState state;
        state.product.released = c.released;
        state.product.downloadSize = c.catalogueSize;
        state.product.formats = c.formats;
        state.operation.size = c.announcedSize;
        // The expected lines hold a middle dot, which is not ASCII, so their bytes have to be read
        // as UTF-8 before the comparison.
        EXPECT_EQ (mirapp::factsLineOf (state), juce::String (juce::CharPointer_UTF8 (c.line)));
    }
}

TEST (ProductFacts, TheReadingHoldsEachVersionsNotesUnderItsHead)
{
    mirapp::Product product;
    product.version = "1.4.2";
    // The line break at the end must be trimmed: the expected text has just one blank line before
    // the next head.
    product.description = "Lush halls.\n";
    product.notes = "Shimmer mode.";
    // An earlier version's head gains its day when it has one; 1.4.0, with neither day nor notes,
    // is still listed by its number.
    product.history = { mirapp::EarlierVersion { "1.4.1", "2026-10-02", "Lower CPU use." },
        mirapp::EarlierVersion { "1.4.0", "", "" } };
    EXPECT_EQ (mirapp::detailsTextOf (product),
        juce::String (juce::CharPointer_UTF8 ("Lush halls.\n\nWhat's new in 1.4.2\nShimmer mode.\n\n"
                                              "Earlier versions\n\n1.4.1 · Released 2 October 2026\n"
                                              "Lower CPU use.\n\n1.4.0")));

    // Without notes or history the description stands alone; without anything, nothing.
    product.notes = {};
    // The version is still 1.4.2 here, so a version without notes must not leave its "What's new"
    // head behind.
    product.history = {};
    EXPECT_EQ (mirapp::detailsTextOf (product), "Lush halls.");
    EXPECT_EQ (mirapp::detailsTextOf ({}), "");
}

TEST (ProductFacts, WhatsNewHoldsEveryVersionFromTheInstalledOneUp)
{
    mirapp::ProductState state;
    state.product.version = "1.4.1";
    state.product.notes = "Fixes a click.";
    // In any order the catalogue lists them, with one older than installed and one without notes.
    state.product.history = { mirapp::EarlierVersion { "1.3.0", "", "Where it began here." },
        mirapp::EarlierVersion { "1.4.0", "", "Shimmer mode." }, mirapp::EarlierVersion { "1.3.5", "", "" },
        mirapp::EarlierVersion { "1.2", "", "Older still." } };

    struct Case
    {
        const char* installed;
        juce::String since, text;
    };
    // Versions above the installed one are joined, newest first. From 1.3.0 that takes 1.4.1 and
    // 1.4.0; 1.3.5 is newer too but has no notes, so it gets no head.
    const Case cases[] = {
        { "", "", "Fixes a click." }, { "1.3.0", "1.3.0", "1.4.1\nFixes a click.\n\n1.4.0\nShimmer mode." },
        { "1.2", "1.2", "1.4.1\nFixes a click.\n\n1.4.0\nShimmer mode.\n\n1.3.0\nWhere it began here." },
        { "1.4.1", "", "Fixes a click." }, // up to date: the version it has
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.installed);
        state.installedVersion = c.installed;
        const auto whatsNew = mirapp::whatsNewOf (state);
        // Empty when nothing is installed or the product is up to date; the text is then the
        // offered version's notes without a version head.
        EXPECT_EQ (whatsNew.since, c.since);
        EXPECT_EQ (whatsNew.text, c.text);
    }
}
