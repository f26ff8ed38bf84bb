/*
 * Pins down how text from outside becomes values the app acts on: version strings, the JSON of
 * catalogue entries, the app's own update entry and the text of install records. The checks are
 * mainly tables that pass one input to one function and compare the result, so a new edge case is
 * usually one more row. A value of the wrong type, for another system or past its limit reads as
 * empty, as unknown or cut short, and leaves the members beside it usable. Comparing versions also
 * underlies the release and record rules, where a package's version and the catalogue's have to be
 * matched.
 */
#include "TestFolders.h"
#include "data/InstallRecord.h"
#include "model/InstallRecords.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/Product.h"
#include "store/Version.h"
#include "transfer/Downloader.h"

#include <gtest/gtest.h>

// isNewerVersion takes the candidate first and answers only whether it is strictly newer. Several
// pairs therefore stand in both orders: two versions that count as equal must give false both
// ways, or the app would offer an update to what is already there.
TEST (Version, DottedVersionsCompareNumericallyPartByPart)
{
    struct Case
    {
        const char *candidate, *current;
        bool newer;
    };
    // 1.10 beats 1.9 because 10 is more than 9, though as text it would sort lower. Missing parts
    // count as 0, so 2 equals 2.0. What follows the digits of a part is ignored, so 1.2-beta
    // equals 1.2. The 23-digit parts fit no built-in integer and differ in their last digit only,
    // so neither clamping nor rounding may be used. Cut to 32 bits, 4294967297 would become 1 and
    // compare as equal.
    const Case cases[] = {
        { "1.10", "1.9", true }, { "1.9", "1.10", false }, { "2", "2.0", false }, { "2.0", "2.0.0", false },
        { "2.0.0", "2", false }, { "1.0.1", "1.0", true }, { "1.0", "1.0.1", false },
        { "1.2-beta", "1.2", false }, { "1.2", "1.2-beta", false },
        { "v2", "1", false },                      // a leading letter reads as 0
        { "1", "v2", true }, { "", "1.0", false }, // an empty version is never newer
        { "1.0", "", true }, { "", "", false },
        { "1..2", "1.0.1", true }, // two dots in a row give an empty part, read as 0
        { "1.1", "1.1", false }, { "10.0", "9.99.99", true },
        { " 3.1", "3.0", true }, // leading white space is skipped
        { "-1", "0", false }, { "0", "-1", true }, { "-0", "0", false },
        { "2147483648", "1", true }, // parts past 32 bits
        { "1", "2147483648", false },
        { "1.99999999999999999999999", "1.99999999999999999999998", true }, // and past 64
        { "1.007", "1.7", false },                                          // leading zeros do not count
        { "4294967297", "1", true },                                        // 2^32 + 1 is not 1
    };

    for (const auto& c : cases)
        EXPECT_EQ (mirapp::isNewerVersion (c.candidate, c.current), c.newer)
            << c.candidate << " vs " << c.current;
}

// An id that passes can become the name of a record file, so the rule is the same on each system:
// a name that only Windows forbids, such as one with a colon, is refused on Linux too.
TEST (CatalogueRules, ProductIdsMustBePlainFileNames)
{
    for (const char* good : { "alpha", "Alpha-Reverb_2", "with space", "mir.eq", "ünïcödé" })
        EXPECT_TRUE (mirapp::isPlainFileName (juce::String::fromUTF8 (good))) << good;

    // A record's file name has its limits: 128 bytes of UTF-8 pass, one more does not.
    EXPECT_TRUE (mirapp::isPlainFileName (juce::String::repeatedString ("a", 128)));
    // The limit counts bytes and not characters. 65 times ü is only 65 characters, but each takes
    // two bytes in UTF-8, which makes 130 and is refused.
    EXPECT_FALSE (mirapp::isPlainFileName (juce::String::repeatedString ("a", 129)));
    EXPECT_FALSE (mirapp::isPlainFileName (juce::String::repeatedString (juce::String::fromUTF8 ("ü"), 65)));
    EXPECT_FALSE (mirapp::isPlainFileName (juce::String::repeatedString ("a", 5000)));

    // Besides separators of both kinds and the two dot names, this covers spaces at either end,
    // control characters and the characters Windows does not allow in file names. The empty name
    // is refused as well.
    for (const char* bad : { "", ".", "..", "a/b", "..\\evil", "/etc/passwd", " padded", "padded ",
             "tab\there", "new\nline", "what?", "star*", "pipe|", "colon:", "quote\"", "<tag>" })
        EXPECT_FALSE (mirapp::isPlainFileName (bad)) << bad;
}

TEST (CatalogueRules, DownloadAndChecksumAreReadForThisSystem)
{
#if JUCE_WINDOWS
    // The expected values depend on the system the tests are built for, while the entry below
    // names both systems. Reading the wrong key therefore gives a wrong address and not just an
    // empty one. other is the key this system must not fall back to.
    const char *address = "https://x/w.zip", *checksum = "AA", *other = "linux";
#else
    const char *address = "https://x/l.zip", *checksum = "BB", *other = "windows";
#endif
    const auto entry =
        juce::JSON::parse (R"({"downloads": {"windows": "https://x/w.zip", "linux": "https://x/l.zip"},
                                              "sha256": {"windows": " AA ", "linux": " BB "}})");
    // The checksum is written with spaces around it in the entry and must come back trimmed, as it
    // would otherwise match no computed one.
    EXPECT_EQ (mirapp::downloadAddress (entry), address);
    EXPECT_EQ (mirapp::expectedChecksum (entry), checksum);
    // An entry that offers a download for the other system only gives no address here. The same
    // holds for an entry that is no object at all.
    EXPECT_EQ (mirapp::downloadAddress (juce::JSON::parse (
                   "{\"downloads\": {\"" + juce::String (other) + "\": \"https://x/o.zip\"}}")),
        "");
    EXPECT_EQ (mirapp::downloadAddress ({}), "");
}

TEST (CatalogueRules, TheAppUpdatesChecksumFollowsItsAddress)
{
    // The rows write KEY where this system's key belongs, and parse puts the real key in before
    // reading the JSON. This way one table serves each system.
    const auto key = mirapp::platform::downloadKey();
    const auto parse = [&] (const juce::String& json)
    { return juce::JSON::parse (json.replace ("KEY", key)); };

    struct Case
    {
        const char* name;
        juce::String app, url, checksum;
    };
    const Case cases[] = {
        { "download with a text checksum", R"({"download": "https://x/a", "sha256": " AB "})", "https://x/a",
            "AB" },
        { "download beside this system's entries takes neither of theirs",
            R"({"download": "https://x/a", "downloads": {"KEY": "https://x/b"}, "sha256": {"KEY": "BB"}})",
            "https://x/a", "" },
        { "this system's download with its keyed checksum",
            R"({"downloads": {"KEY": "https://x/b"}, "sha256": {"KEY": "BB"}})", "https://x/b", "BB" },
        { "this system's download ignores a text checksum",
            R"({"downloads": {"KEY": "https://x/b"}, "sha256": "AA"})", "https://x/b", "" },
        { "nothing for this system", R"({"downloads": {"other": "https://x/o"}})", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto source = mirapp::appUpdateSource (parse (c.app));
        EXPECT_EQ (source.url, c.url);
        EXPECT_EQ (source.checksum, c.checksum);
    }
}

// shownText accepts texts only and does not turn numbers, lists or objects into one. It removes
// the characters that could colour, reorder or hide what the user reads, and keeps the visible
// rest.
TEST (CatalogueRules, TextsAreShownOnlyAsTextsWithoutControlsThatHideOrReorderThem)
{
    const auto u = [] (const char* text) { return juce::String::fromUTF8 (text); };
    struct Case
    {
        const char* name;
        juce::var value;
        juce::String shown;
        bool keepLineBreaks = false;
    };
    // Held in a variable of its own so that the row's value is a list with one text in it, and not
    // the text itself.
    juce::Array<juce::var> list { "Aurora" };
    // Only the escape character goes, so the harmless rest of a colour code, [31m, stays visible.
    // A tab becomes a space, while a line break vanishes unless keepLineBreaks is set. Some
    // literals are split because a hex escape takes in all hex digits after it: \x85 followed
    // directly by b would be read as one number.
    const Case cases[] = {
        { "a text", "Aurora Reverb", "Aurora Reverb" },
        { "a list", list, "" },
        { "an object", juce::var (new juce::DynamicObject()), "" },
        { "a number", 1.5, "" },
        { "nothing", {}, "" },
        { "terminal colours", u ("\x1b[31mRed\x1b[0m"), "[31mRed[0m" },
        { "C1 controls",
            u ("a\xc2\x85"
               "b\xc2\x9b"
               "c"),
            "abc" },
        { "a right-to-left override",
            u ("evil\xe2\x80\xae"
               "exe.txt"),
            "evilexe.txt" },
        { "bidi isolates",
            u ("\xe2\x81\xa6"
               "a\xe2\x81\xa9"),
            "a" },
        { "lines in a name", "one\ntwo", "onetwo" },
        { "lines in notes", "one\ntwo", "one\ntwo", true },
        { "a tab", "a\tb", "a b" },
        { "letters beyond ASCII", u ("Zürich – ☃"), u ("Zürich – ☃") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::shownText (c.value, 100, c.keepLineBreaks), c.shown) << c.name;

    // The cut is exact, with no dots added: 7 characters of the repeated ab are abababa.
    EXPECT_EQ (mirapp::shownText (juce::String::repeatedString ("ab", 1000), 7), "abababa");
}

// productFrom reads an entry in one go into plain fields. The test goes from a complete entry to
// single wrong members, then to sizes at their bounds, and last to lists and texts that are far
// too long.
TEST (CatalogueRules, AProductIsReadOnceAndWhatItCannotUseReadsAsEmpty)
{
    // downloads, sha256 and size are all looked up under this system's key, so the key is built
    // into the JSON and the test does not depend on the system it runs on.
    const auto key = mirapp::platform::downloadKey();
    const auto parse = [] (const juce::String& json)
    { return mirapp::productFrom (juce::JSON::parse (json)); };

    // A whole entry, with a member the app does not know.
    const auto whole = parse (R"({"id": "aurora", "name": "Aurora Reverb", "version": "1.4.2",
        "description": "Lush\nhalls.", "notes": "Fixed\n\tthings.", "released": "2026-11-20T09:00:00Z",
        "image": "https://cdn.example.com/a.png", "extra": {"x": 1},
        "downloads": {")" + key
                              + R"(": "https://cdn.example.com/a.zip"},
        "sha256": {")" + key + R"(": " ab12 "}, "size": {")"
                              + key + R"(": 48213000},
        "formats": ["VST3", " CLAP ", 7, "", "VST3", "LV2"],
        "links": {"support": "https://a.example.com/help", "homepage": "https://a.example.com/", "forum": "https://f.example.com/"},
        "history": [{"version": "1.4.1", "released": "2026-10-02", "notes": "Less CPU."}, "1.4.0",
            {"notes": "no version"}, {"version": "1.3", "released": "yesterday"}]})");
    EXPECT_EQ (whole.id, "aurora");
    EXPECT_EQ (whole.name, "Aurora Reverb");
    EXPECT_EQ (whole.version, "1.4.2");
    EXPECT_EQ (whole.description, "Lush\nhalls.");
    // Notes keep their line break, while the tab after it becomes a space, by the same rules as in
    // shownText.
    EXPECT_EQ (whole.notes, "Fixed\n things.");
    // Only the day is kept of a full time stamp.
    EXPECT_EQ (whole.released, "2026-11-20");
    EXPECT_EQ (whole.pictureUrl, "https://cdn.example.com/a.png");
    EXPECT_EQ (whole.download.url, "https://cdn.example.com/a.zip");
    EXPECT_EQ (whole.download.checksum, "ab12");
    // A size is a JSON number under this system's key. Further down, the same number written as a
    // text counts as no size.
    EXPECT_EQ (whole.downloadSize, 48213000);
    // Texts only, trimmed, each once.
    EXPECT_EQ (whole.formats, juce::StringArray ({ "VST3", "CLAP", "LV2" }));
    // The known pages in their own order, whatever the entry's.
    EXPECT_EQ (whole.links,
        (juce::Array<mirapp::ProductLink> { mirapp::ProductLink { "Homepage", "https://a.example.com/" },
            mirapp::ProductLink { "Support", "https://a.example.com/help" } }));
    // Entries without a version are left out; a date that is none reads as no date.
    EXPECT_EQ (whole.history,
        (juce::Array<mirapp::EarlierVersion> { mirapp::EarlierVersion { "1.4.1", "2026-10-02", "Less CPU." },
            mirapp::EarlierVersion { "1.3", "", "" } }));

    // Each member of a wrong type, one at a time, reads as empty and leaves the others alone.
    struct Case
    {
        const char* member;
        const char* value;
    };
    // Each value is valid JSON of a kind its member does not take. Some are near misses: a whole
    // address where downloads needs an object, or 1.4 as a number where version needs a text.
    for (const auto& c : { Case { "id", "{\"a\": 1}" }, Case { "id", "[\"a\"]" }, Case { "id", "true" },
             Case { "id", "1.5" }, Case { "name", "[\"Aurora\"]" }, Case { "name", "7" },
             Case { "version", "{\"v\": 1}" }, Case { "version", "1.4" }, Case { "description", "null" },
             Case { "notes", "[1, 2]" }, Case { "released", "20261120" }, Case { "image", "{}" },
             Case { "downloads", "\"https://cdn.example.com/a.zip\"" }, Case { "sha256", "[\"ab\"]" },
             Case { "size", "48213000" }, Case { "formats", "\"VST3\"" },
             Case { "formats", "{\"a\": \"VST3\"}" }, Case { "links", "\"https://a.example.com/\"" },
             Case { "links", "[\"https://a.example.com/\"]" }, Case { "history", "{\"version\": \"1.0\"}" },
             Case { "history", "\"1.0\"" } })
    {
        SCOPED_TRACE (juce::String (c.member) + ": " + c.value);
        auto* entry = new juce::DynamicObject();
        // The var shares ownership of the object and deletes it at the end of the round, so entry
        // must not be deleted by hand or used after held is gone.
        juce::var held (entry);
        entry->setProperty ("id", "p");
        entry->setProperty ("name", "N");
        entry->setProperty ("version", "1");
        // Comes after the three good values, so that for id, name and version it replaces the good
        // one.
        entry->setProperty (c.member, juce::JSON::parse (c.value));
        const auto product = mirapp::productFrom (held);
        // For the member under test an empty text is expected, for the others the good value set
        // above. With name as the wrong member, product.name must be empty while product.id is
        // still p.
        const auto read = [&] (const char* member, const juce::String& value, const juce::String& otherwise)
        { return juce::String (c.member) == member ? value == "" : value == otherwise; };
        EXPECT_TRUE (read ("id", product.id, "p"));
        EXPECT_TRUE (read ("name", product.name, "N"));
        EXPECT_TRUE (read ("version", product.version, "1"));
        // The entry has no good value for these members, so each is either missing or wrong, and
        // joined together they must still be empty.
        EXPECT_EQ (product.description + product.notes + product.released + product.pictureUrl
                       + product.download.url + product.download.checksum,
            "");
        EXPECT_EQ (product.downloadSize, 0);
        EXPECT_TRUE (product.formats.isEmpty() && product.links.isEmpty() && product.history.isEmpty());
    }

    // A number is an id as its digits; texts are cut to their limits; something not an entry is empty.
    EXPECT_EQ (parse (R"({"id": 42})").id, "42");
    // 1 << 20 is 1,048,576 characters, and the result must have exactly the limit's length. A text
    // that is too long is cut here and not dropped.
    const auto huge = parse ("{\"description\": \"" + juce::String::repeatedString ("d", 1 << 20) + "\"}");
    EXPECT_EQ (huge.description.length(), mirapp::textLimit::description);
    EXPECT_EQ (parse ("[1, 2]"), mirapp::Product {});

    // Sizes no download may have are no sizes.
    for (const auto* size : { "0", "-5", "1.5", "\"48213000\"", "17179869185", "1e300", "null" })
    {
        SCOPED_TRACE (size);
        // 17179869184 is 16 GiB, the largest size accepted, so 17179869185 is one byte too many.
        // Zero, negative, broken and quoted numbers also give 0, which means that no size is
        // known.
        EXPECT_EQ (parse ("{\"size\": {\"" + key + "\": " + size + "}}").downloadSize, 0);
    }
    // The limit itself is still a size.
    EXPECT_EQ (parse ("{\"size\": {\"" + key + "\": 17179869184}}").downloadSize, mirapp::maxDownloadBytes);

    // Long lists and texts are cut to what the details can show.
    juce::StringArray manyFormats, manyVersions;
    // 100 entries in each list are meant to pass both list limits. The notes of 5000 characters in
    // each version add up to 500,000, so their common limit is passed as well.
    for (int i = 0; i < 100; ++i)
    {
        manyFormats.add ("\"F" + juce::String (i) + "\"");
        manyVersions.add ("{\"version\": \"1." + juce::String (i) + "\", \"notes\": \""
                          + juce::String::repeatedString ("n", 5000) + "\"}");
    }
    const auto many = parse ("{\"formats\": [" + manyFormats.joinIntoString (",") + ", \""
                             + juce::String::repeatedString ("x", 5000) + "\"], \"history\": ["
                             + manyVersions.joinIntoString (",") + "]}");
    EXPECT_EQ (many.formats.size(), mirapp::detailLimit::formats);
    EXPECT_EQ (many.history.size(), mirapp::detailLimit::history);
    // Adds up the notes over all versions that were kept, because the limit is a budget they
    // share: long notes in the first versions leave less for those after them.
    int earlierNotes = 0;
    for (const auto& earlier : many.history)
        earlierNotes += earlier.notes.length();
    EXPECT_EQ (earlierNotes, mirapp::textLimit::notes); // all of them together, not each
    // A single format that is too long is also cut to its limit and not left out. It has to stand
    // alone here, since in the long list above it comes after 100 others.
    EXPECT_EQ (
        parse (R"({"formats": [")" + juce::String::repeatedString ("x", 5000) + "\"]}").formats[0].length(),
        mirapp::detailLimit::formatCharacters);
    // A bare text is valid JSON but no entry, so it gives an empty product, just as the list did.
    EXPECT_EQ (parse ("\"aurora\""), mirapp::Product {});
}

// webAddress returns the address itself or an empty text. The second argument also admits plain
// http, which is good enough for a picture but not for a link, so each address is tried both ways.
TEST (CatalogueRules, AnAddressIsFollowedOnlyAsAWholeWebAddress)
{
    struct Case
    {
        juce::var value;
        bool https, plainHttp; // followed as a link, as a picture
    };
    // The front part has 22 characters, which makes 2070 in all and is refused. Its first 2048
    // characters are accepted.
    const auto longAddress = "https://a.example.com/" + juce::String::repeatedString ("p", 2048);
    const Case cases[] = {
        { "https://a.example.com/manual?x=1#y", true, true },
        { "HTTPS://a.example.com/", true, true },
        { "http://a.example.com/", false, true },
        { "https://a.example.com/$(touch x)", false, false },    // a space
        { "https://a.example.com/$(touch${IFS}x)", true, true }, // handed over whole, never to a shell
        { "https://", false, false },
        { "https:///etc/passwd", false, false },
        { "https://?q", false, false },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
        { "/manual", false, false },
        { "ftp://a.example.com/", false, false },
        { "https://a.example.com/\nx", false, false },
        { "https://a.example.com/\x7f", false, false },
        { juce::String (juce::CharPointer_UTF8 ("https://a.example.com/\xc2\x85")), false,
            false }, // C1 control
        { juce::String (juce::CharPointer_UTF8 ("https://b\xc3\xbc"
                                                "cher.example/")),
            true, true },
        { longAddress, false, false },
        { longAddress.substring (0, 2048), true, true },
        { 7, false, false },
        { juce::var(), false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        EXPECT_EQ (mirapp::webAddress (c.value, false).isNotEmpty(), c.https);
        EXPECT_EQ (mirapp::webAddress (c.value, true).isNotEmpty(), c.plainHttp);
        if (c.https)
        {
            EXPECT_EQ (mirapp::webAddress (c.value, false), c.value.toString());
        }
    }
}

TEST (CatalogueRules, AnInstalledVersionNamesTheCataloguesReleaseWithoutItsPackagersParts)
{
    struct Case
    {
        const char *package, *catalogue;
        bool same;
    };
    // 1:2.1-3 loses the epoch 1: and the revision -3, which leaves 2.1. Of 1.0-beta-2 only the
    // last dash is cut, and the remaining 1.0-beta equals 1.0 because the text behind a part's
    // digits does not count. The parts are compared as numbers, so 2.10 is not 2.1, and an empty
    // version matches no release.
    const Case cases[] = {
        { "2.1", "2.1", true }, { "2.1-1", "2.1", true }, // the Debian revision is the packager's
        { "1:2.1-3", "2.1", true },                       // and so is the epoch
        { "2.1.0-1", "2.1", true },                       // a missing part counts as 0
        { "2.1-1", "2.2", false }, { "2.10", "2.1", false }, { "", "2.1", false },
        { "1.0-beta-2", "1.0", true }, // the last "-" starts the revision
    };
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::sameRelease (c.package, c.catalogue), c.same) << c.package << " / " << c.catalogue;
}

// recordAsTheComputerSays merges the app's record with what the system itself reports. A system
// that keeps no such list leaves the record as it is. Where it keeps one, it decides whether the
// product is installed and for whom.
TEST (CatalogueRules, TheComputersWordMakesTheRecordWhereTheComputerKeepsOne)
{
    using mirapp::ComputerWord;
    using mirapp::InstallRecord;
    using mirapp::InstallScope;
    struct Case
    {
        const char* name;
        InstallRecord record;
        ComputerWord word;
        InstallRecord agreed;
    };
    // A word holds whether the computer keeps one, whether the product is installed, then version
    // and scope. 2.1 and 2.1-1 are the same release, so the record's 2.1 stays. 2.2 and 2.1-1 are
    // not, so the computer's version replaces it, while the package name foo is kept. If the
    // computer names no version, the record's remains, and without a record the version becomes 0.
    const Case cases[] = {
        { "no word kept: the record stands", { "2.1", InstallScope::currentUser, {} }, {},
            { "2.1", InstallScope::currentUser, {} } },
        { "installed outside the app", {}, { true, true, "2.1.0", InstallScope::allUsers },
            { "2.1.0", InstallScope::allUsers, {} } },
        { "removed outside the app", { "2.1", InstallScope::allUsers, "foo" },
            { true, false, {}, InstallScope::allUsers }, {} },
        { "the same release keeps the record's words", { "2.1", InstallScope::allUsers, "foo" },
            { true, true, "2.1-1", InstallScope::allUsers }, { "2.1", InstallScope::allUsers, "foo" } },
        { "another version: the computer's", { "2.2", InstallScope::allUsers, "foo" },
            { true, true, "2.1-1", InstallScope::allUsers }, { "2.1-1", InstallScope::allUsers, "foo" } },
        { "and its scope", { "2.1", InstallScope::allUsers, {} },
            { true, true, "2.1", InstallScope::currentUser }, { "2.1", InstallScope::currentUser, {} } },
        { "an entry without a version", { "2.1", InstallScope::allUsers, {} },
            { true, true, {}, InstallScope::allUsers }, { "2.1", InstallScope::allUsers, {} } },
        { "nor a record", {}, { true, true, {}, InstallScope::allUsers },
            { "0", InstallScope::allUsers, {} } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::InstallRecords::recordAsTheComputerSays (c.record, c.word), c.agreed) << c.name;
}

// A record is a text whose first line is the version, followed by optional scope and package lines
// in either order. Reading has no failure: what is not understood falls back to all users and no
// package.
TEST (CatalogueRules, AnInstallRecordSaysTheVersionAndWhomItIsFor)
{
    using mirapp::InstallRecord;
    using mirapp::InstallScope;
    struct Case
    {
        const char* text;
        InstallRecord read;
    };
    // The first line is taken as the version whatever it says, so a lone scope: user becomes a
    // version and sets no scope. Both kinds of line ending are read, and spaces around the version
    // are dropped.
    const Case cases[] = {
        { "1.4.2", { "1.4.2", InstallScope::allUsers, {} } }, // every record written before scopes
        { " 1.4.2 \r\n", { "1.4.2", InstallScope::allUsers, {} } },
        { "1.4.2\r\nscope: user", { "1.4.2", InstallScope::currentUser, {} } },
        { "1.4.2\nscope: user\n", { "1.4.2", InstallScope::currentUser, {} } },
        { "1.4.2\nscope: everyone", { "1.4.2", InstallScope::allUsers, {} } }, // not understood
        { "scope: user", { "scope: user", InstallScope::allUsers, {} } },      // a version line first, always
        { "", { "", InstallScope::allUsers, {} } },
        { "2.1\npackage: foo-verb", { "2.1", InstallScope::allUsers, "foo-verb" } },
        { "2.1\npackage: foo-verb\nscope: user", { "2.1", InstallScope::currentUser, "foo-verb" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (mirapp::installRecordFrom (c.text), c.read);
    }

    // What is written reads back as it was.
    for (const auto scope : { InstallScope::allUsers, InstallScope::currentUser })
        for (const auto* package : { "", "foo-verb" })
            EXPECT_EQ (mirapp::installRecordFrom (mirapp::installRecordText ({ "2.0", scope, package })),
                (InstallRecord { "2.0", scope, package }));
    // The defaults are not written out, so a record for all users without a package is the bare
    // version, the same text as in records from before scopes.
    EXPECT_EQ (mirapp::installRecordText ({ "2.0", InstallScope::allUsers, {} }), "2.0");
}

// installMethodOf looks up the installer member under the system's name. The system is an
// argument, so the rules for Windows and Linux are both checked wherever the tests run.
TEST (CatalogueRules, AnInstallMethodIsReadPerSystemAndWhatIsWrongReadsAsNotGiven)
{
    using Type = mirapp::InstallerType;
    const auto methodOf = [] (const juce::String& installer, const juce::String& system)
    {
        return mirapp::installMethodOf (juce::JSON::parse (R"({"id": "p", "installer": )" + installer + "}"),
            system);
    };

    // Without the member, each system's own rule.
    EXPECT_EQ (mirapp::installMethodOf (juce::JSON::parse (R"({"id": "p"})"), "linux"),
        mirapp::InstallMethod {});
    EXPECT_EQ (mirapp::installMethodOf (juce::JSON::parse (R"({"id": "p"})"), "windows"),
        mirapp::InstallMethod {});
    // standard means that the entry named no method, and typeOn turns it into the usual kind for
    // the system. A type that was named, such as inno, passes through unchanged.
    EXPECT_EQ (mirapp::typeOn (Type::standard, "windows"), Type::nsis);
    EXPECT_EQ (mirapp::typeOn (Type::standard, "linux"), Type::script);
    EXPECT_EQ (mirapp::typeOn (Type::inno, "windows"), Type::inno);

    // The JSON escapes are undone by the parser, so the install arguments come out with plain
    // quotes and single backslashes: -q -dir "C:\Foo Bar". They stay one text and are not split at
    // the space.
    const auto full = methodOf (R"({"windows": {"type": "exe", "path": "Setup/Foo Setup.exe",
        "uninstallKey": "Foo Audio Verb", "productCode": "{12345678-1234-1234-1234-123456789ABC}",
        "args": {"install": "-q -dir \"C:\\Foo Bar\"", "user": "-peruser", "uninstall": "-u -q"},
        "successCodes": [3010, "7", 1.5, 42]}})",
        "windows");
    EXPECT_TRUE (full.named);
    EXPECT_EQ (full.type, Type::exe);
    EXPECT_EQ (full.path, "Setup/Foo Setup.exe");
    EXPECT_EQ (full.uninstallKey, "Foo Audio Verb");
    EXPECT_EQ (full.productCode, "{12345678-1234-1234-1234-123456789ABC}");
    EXPECT_EQ (full.installArgs, "-q -dir \"C:\\Foo Bar\"");
    EXPECT_EQ (full.userArgs, "-peruser");
    EXPECT_EQ (full.uninstallArgs, "-u -q");
    // 3010 and 42 remain of the four values, as the 7 is a text and 1.5 is not whole. One bad code
    // does not cost the good ones.
    EXPECT_EQ (full.successCodes, (juce::Array<int> { 3010, 42 })); // numbers only, whole ones

    struct Case
    {
        const char* what;
        juce::String installer, system;
        Type type;
    };
    // Two kinds of failure must stay apart. A system's own object with a missing, foreign or
    // unreadable type gives unknown, so that the system's usual kind is not tried on an installer
    // that was declared as something else. No object for this system gives standard, as if the
    // member were not there.
    const Case cases[] = {
        { "each type on its system", R"({"linux": {"type": "deb"}, "windows": {"type": "inno"}})", "linux",
            Type::deb },
        { "and the other's", R"({"linux": {"type": "deb"}, "windows": {"type": "inno"}})", "windows",
            Type::inno },
        { "a Windows kind for Linux", R"({"linux": {"type": "msi"}})", "linux", Type::unknown },
        { "a Linux kind for Windows", R"({"windows": {"type": "script"}})", "windows", Type::unknown },
        { "a kind nobody knows", R"({"linux": {"type": "flatpak"}})", "linux", Type::unknown },
        { "a type of the wrong kind", R"({"windows": {"type": ["nsis"]}})", "windows", Type::unknown },
        { "no type", R"({"windows": {"path": "a.exe"}})", "windows", Type::unknown },
        { "another system only", R"({"windows": {"type": "msi"}})", "linux", Type::standard },
        { "not an object", R"({"linux": "script"})", "linux", Type::standard },
    };
    for (const auto& c : cases)
        EXPECT_EQ (methodOf (c.installer, c.system).type, c.type) << c.what;

    // A control character or an overlong text is no name at all.
    EXPECT_EQ (
        methodOf (R"({"windows": {"type": "nsis", "uninstallKey": "Foo\u0007"}})", "windows").uninstallKey,
        "");
    // Unlike a description, a path that is too long is dropped and not cut, because a shortened
    // path would name a different file.
    EXPECT_EQ (methodOf (R"({"windows": {"type": "nsis", "path": ")" + juce::String::repeatedString ("a", 300)
                             + "\"}}",
                   "windows")
                   .path,
        "");
}
