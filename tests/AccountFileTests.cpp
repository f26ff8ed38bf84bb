// The account file as every system writes and reads it.

#include "TestFolders.h"
#include "store/Account.h"

#include <gtest/gtest.h>

using mirtest::ScopedDataFolder;

TEST (AccountFile, SavedAsTwoMembersWithCrLfAndNoByteOrderMark)
{
    ScopedDataFolder data;
    const auto token = juce::String::fromUTF8 ("t0k-\xc3\xa9");
    mirapp::saveAccount ({ "ana@example.com", token });

    const auto file = data.folder().getChildFile ("account.json");
    EXPECT_EQ (mirtest::readBytes (file),
        "{\r\n  \"email\": \"ana@example.com\",\r\n  \"token\": \"t0k-\\u00e9\"\r\n}");

    const auto loaded = mirapp::loadAccount();
    EXPECT_EQ (loaded.email, "ana@example.com");
    EXPECT_EQ (loaded.token, token);
}

TEST (AccountFile, EmptyTokenRemovesTheFileAndCreatesNothing)
{
    ScopedDataFolder data;
    data.folder().deleteRecursively();

    mirapp::saveAccount ({ "ana@example.com", "" });
    EXPECT_FALSE (data.folder().exists());

    mirapp::saveAccount ({ "ana@example.com", "secret" });
    ASSERT_TRUE (data.folder().getChildFile ("account.json").existsAsFile());

    mirapp::saveAccount ({ "ana@example.com", "" });
    EXPECT_FALSE (data.folder().getChildFile ("account.json").exists());
    EXPECT_EQ (mirapp::loadAccount().token, "");
}
