// The account file as every system writes and reads it.

#include "TestFolders.h"
#include "store/Account.h"

#include <gtest/gtest.h>

using mirtest::ScopedDataFolder;

// Checks the account file from both sides: the bytes saveAccount leaves in account.json, and what
// loading makes of files that are good, damaged or absent. Each test holds a ScopedDataFolder,
// whose folder is the one mirtest::data() leads to, so it has to outlive the calls.
TEST (AccountFile, SavedAsTwoMembersWithCrLfAndNoByteOrderMark)
{
    ScopedDataFolder data;
    const auto token = juce::String::fromUTF8 ("t0k-\xc3\xa9");
    mirapp::saveAccount ({ "ana@example.com", token }, mirtest::data());

    const auto file = data.folder().getChildFile ("account.json");
    EXPECT_EQ (mirtest::readBytes (file),
        "{\r\n  \"email\": \"ana@example.com\",\r\n  \"token\": \"t0k-\\u00e9\"\r\n}");

    const auto loaded = mirapp::loadAccount (mirtest::data());
    EXPECT_EQ (loaded.email, "ana@example.com");
    EXPECT_EQ (loaded.token, token);
}

TEST (AccountFile, EmptyTokenRemovesTheFileAndCreatesNothing)
{
    ScopedDataFolder data;
    // Removed first, so that a save which made the folder would be noticed.
    data.folder().deleteRecursively();

    mirapp::saveAccount ({ "ana@example.com", "" }, mirtest::data());
    EXPECT_FALSE (data.folder().exists());

    mirapp::saveAccount ({ "ana@example.com", "secret" }, mirtest::data());
    ASSERT_TRUE (data.folder().getChildFile ("account.json").existsAsFile());

    // The e-mail is still given: the empty token alone decides that the file goes.
    mirapp::saveAccount ({ "ana@example.com", "" }, mirtest::data());
    EXPECT_FALSE (data.folder().getChildFile ("account.json").exists());
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "");
}

TEST (AccountFile, AStoredTokenThatCouldNotHaveComeFromTheStoreIsDroppedWithASentence)
{
    struct Case
    {
        const char* name;
        std::string json;
        bool usable;
    };
    // In the second case the JSON escapes become a real line break once parsed, so the token holds
    // a second line, "X-Evil: 1".
    const Case cases[] = {
        { "a good token", R"({"email": "ana@example.com", "token": "tok-1"})", true },
        { "a line break that would add a head line", R"({"email": "a@b.c", "token": "tok\r\nX-Evil: 1"})",
            false },
        { "a control character", R"({"email": "a@b.c", "token": "tok\u0001"})", false },
        { "longer than any token",
            R"({"email": "a@b.c", "token": ")" + std::string (mirapp::maxTokenBytes + 1, 't') + "\"}",
            false },
        { "not a text", R"({"email": "a@b.c", "token": 12345})", false },
        { "empty", R"({"email": "a@b.c", "token": ""})", false },
        { "no e-mail, which the app can do without", R"({"token": "tok-1"})", true },
        { "not JSON", "{\"token\": ", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedDataFolder data;
        const auto file = data.folder().getChildFile ("account.json");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (c.json));

        const auto stored = mirapp::loadStoredAccount (mirtest::data());
        EXPECT_EQ (stored.account.token.isNotEmpty(), c.usable);
        // Whatever is dropped must come with a sentence, and a usable token with none.
        EXPECT_EQ (stored.problem.isEmpty(), c.usable);
        // The parsed value is passed, not its text, so the number 12345 is refused for its type;
        // broken JSON gives a void value, refused as well.
        EXPECT_EQ (mirapp::isUsableToken (juce::JSON::parse (juce::String (c.json))["token"]), c.usable);
    }

    ScopedDataFolder none;
    EXPECT_EQ (mirapp::loadStoredAccount (mirtest::data()).problem, ""); // no file: nobody was signed in
}
