#include "TestFolders.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/Version.h"

#include <gtest/gtest.h>

TEST (Version, DottedVersionsCompareNumericallyPartByPart)
{
    struct Case
    {
        const char *candidate, *current;
        bool newer;
    };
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

TEST (CatalogueRules, ProductIdsMustBePlainFileNames)
{
    for (const char* good : { "alpha", "Alpha-Reverb_2", "with space", "mir.eq", "ünïcödé" })
        EXPECT_TRUE (mirapp::isPlainFileName (juce::String::fromUTF8 (good))) << good;

    // A record's file name has its limits: 128 bytes of UTF-8 pass, one more does not.
    EXPECT_TRUE (mirapp::isPlainFileName (juce::String::repeatedString ("a", 128)));
    EXPECT_FALSE (mirapp::isPlainFileName (juce::String::repeatedString ("a", 129)));
    EXPECT_FALSE (mirapp::isPlainFileName (juce::String::repeatedString (juce::String::fromUTF8 ("ü"), 65)));
    EXPECT_FALSE (mirapp::isPlainFileName (juce::String::repeatedString ("a", 5000)));

    for (const char* bad : { "", ".", "..", "a/b", "..\\evil", "/etc/passwd", " padded", "padded ",
             "tab\there", "new\nline", "what?", "star*", "pipe|", "colon:", "quote\"", "<tag>" })
        EXPECT_FALSE (mirapp::isPlainFileName (bad)) << bad;
}

TEST (CatalogueRules, DownloadFileNameComesFromTheAddressUnlessItCouldLeaveTheFolder)
{
    struct Case
    {
        const char *url, *expected;
    };
    const Case cases[] = {
        { "https://cdn.example.com/files/My%20Plugin-1.0.zip", "My Plugin-1.0.zip" },
        { "https://cdn.example.com/files/Setup.sh?token=abc", "Setup.sh" },
        { "https://cdn.example.com/", "alpha.bin" },
        { "https://cdn.example.com", "alpha.bin" },
        { "https://cdn.example.com/files/..%2F..%2Fevil.zip", "alpha.bin" },
        { "https://cdn.example.com/files/..%5Cevil.zip", "alpha.bin" },
        { "https://cdn.example.com/files/%2E%2E", "alpha.bin" },
        { "https://cdn.example.com/files/.", "alpha.bin" },
        { "https://cdn.example.com/files/setup%00.zip", "alpha.bin" },
        { "https://cdn.example.com/files/setup%0A.sh", "alpha.bin" },
        { "https://cdn.example.com/files/a%7Fb.zip", "alpha.bin" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mirapp::downloadFileName (c.url, "alpha.bin"), c.expected) << c.url;

    // A last part of 300 characters: cut to what any file system takes, the extension kept.
    const auto longName = juce::String::repeatedString ("n", 296) + ".zip";
    const auto cut = mirapp::downloadFileName ("https://cdn.example.com/files/" + longName, "alpha.bin");
    EXPECT_EQ (cut, juce::String::repeatedString ("n", 96) + ".zip");
    const auto wide =
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200) + ".sh"; // 2 bytes each
    EXPECT_LE (mirapp::downloadFileName ("https://x/" + juce::URL::addEscapeChars (wide, false), "a")
                   .getNumBytesAsUTF8(),
        mirapp::maxDownloadNameBytes);
    EXPECT_TRUE (mirapp::downloadFileName ("https://x/" + juce::URL::addEscapeChars (wide, false), "a")
                     .endsWith (".sh"));
}

TEST (CatalogueRules, DownloadAndChecksumAreReadForThisSystem)
{
#if JUCE_WINDOWS
    const char *address = "https://x/w.zip", *checksum = "AA", *other = "linux";
#else
    const char *address = "https://x/l.zip", *checksum = "BB", *other = "windows";
#endif
    const auto entry =
        juce::JSON::parse (R"({"downloads": {"windows": "https://x/w.zip", "linux": "https://x/l.zip"},
                                              "sha256": {"windows": " AA ", "linux": " BB "}})");
    EXPECT_EQ (mirapp::downloadAddress (entry), address);
    EXPECT_EQ (mirapp::expectedChecksum (entry), checksum);
    EXPECT_EQ (mirapp::downloadAddress (juce::JSON::parse (
                   "{\"downloads\": {\"" + juce::String (other) + "\": \"https://x/o.zip\"}}")),
        "");
    EXPECT_EQ (mirapp::downloadAddress ({}), "");
}

TEST (CatalogueRules, TheAppUpdatesChecksumFollowsItsAddress)
{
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
    juce::Array<juce::var> list { "Aurora" };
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

    EXPECT_EQ (mirapp::shownText (juce::String::repeatedString ("ab", 1000), 7), "abababa");

    // An entry's texts are cut to their limits; what is not a text reads as empty; the rest stays.
    const auto entry = juce::JSON::parse (R"({"id": "x", "name": ["Aurora"], "version": {"v": 1},
        "description": ")" + juce::String::repeatedString ("d", 1 << 20)
                                          + R"(", "notes": "n\nm",
        "downloads": {"linux": "https://x/l.zip"}})");
    const auto readable = mirapp::readableEntry (entry);
    EXPECT_EQ (readable["name"].toString(), "");
    EXPECT_EQ (readable["version"].toString(), "");
    EXPECT_EQ (readable["description"].toString().length(), mirapp::textLimit::description);
    EXPECT_EQ (readable["notes"].toString(), "n\nm");
    EXPECT_EQ (readable["id"].toString(), "x");
    EXPECT_EQ (readable["downloads"]["linux"].toString(), "https://x/l.zip");
    EXPECT_TRUE (entry["name"].isArray()); // the document itself is left as it came
}
