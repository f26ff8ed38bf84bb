#include "FakeStore.h"
#include "HttpTestServer.h"
#include "MessagePump.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"
#include "store/StoreClient.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
/** What a folder holds, by name, and when it last changed; nothing when it is not there. */
juce::String lookOf (const juce::File& folder)
{
    if (! folder.isDirectory())
        return "(none)";
    juce::StringArray names;
    for (const auto& entry :
        juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (folder) + " "
                   + juce::String (entry.getModificationTime().toMilliseconds()));
    names.sort (false);
    return names.joinIntoString ("\n");
}
} // namespace

TEST (DataFolder, ATestWritesInAFolderOfItsOwnAndTheUsersStaysAsItWas)
{
    // The system's place, where no test may write.
    const auto users = mirapp::platform::applicationDataDirectory().getChildFile ("Mirelund Audio");
    const auto before = lookOf (users);
    {
        mirtest::ScopedDataFolder data;
        const auto own = mirapp::dataFolder();
        EXPECT_TRUE (own.isAChildOf (data.configHome)) << own.getFullPathName();
        EXPECT_NE (own, users);

        // A model that writes what the app writes: the sort, a record, the cache.
        mirapp::StoreModel model;
        model.applyCatalogue (
            juce::JSON::parse (R"({"products": [{"id": "a", "name": "A", "version": "1"}]})"));
        model.setProductSort (mirapp::ProductSort::name);
        ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile ("a"), "1"));
        model.rereadInstallRecords();
        EXPECT_EQ (model.products()[0].installedVersion, "1");
        EXPECT_TRUE (mirtest::data().sortChoiceFile().isAChildOf (data.configHome));
        EXPECT_TRUE (mirtest::data().sortChoiceFile().existsAsFile());
    }
    EXPECT_EQ (lookOf (users), before);
}

TEST (DataFolder, AModelKeepsEveryFileInTheFolderItWasGiven)
{
    mirtest::ScopedDataFolder placed; // where this user's folder is, for this test
    const auto users = lookOf (placed.folder());
    mirtest::TempFolder given;
    const mirapp::DataFolder data (given.folder.getChildFile ("Mirelund Audio"));
    ASSERT_TRUE (mirapp::writeTextFile (data.installRecordFile ("a"), "1"));

    auto store = std::make_shared<mirtest::FakeStore>();
    store->answerCatalogue (R"({"products": [{"id": "a", "name": "A", "version": "2"}]})");
    {
        mirapp::StoreModel model (store, data);
        model.start (false);
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return model.catalogueState() == mirapp::CatalogueState::shown; }));
        EXPECT_EQ (model.products()[0].installedVersion, "1"); // its record, read from the folder given
        model.setProductSort (mirapp::ProductSort::name);
        ASSERT_TRUE (mirtest::runUntil (
            [&] { return model.storeJobsQueued() == 0 && model.installJobsQueued() == 0; }));
    }
    EXPECT_TRUE (data.sortChoiceFile().existsAsFile());
    EXPECT_TRUE (data.catalogueCacheFile().existsAsFile());
    EXPECT_EQ (lookOf (placed.folder()), users); // this user's folder, untouched

    // The next model given the same folder starts from what the first one kept there.
    store->failCatalogue ("Could not reach the Mirelund store: check the internet connection.");
    mirapp::StoreModel next (store, data);
    next.start (false);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return next.catalogueState() == mirapp::CatalogueState::shownFromCache; }));
    EXPECT_EQ (next.productSort(), mirapp::ProductSort::name);
    EXPECT_EQ (next.products()[0].product.version, "2");
    ASSERT_TRUE (mirtest::runUntil ([&] { return next.storeJobsQueued() == 0; }));
}

// The real store client, over loopback: a model given a folder asks the store that folder's
// server.txt names and checks the catalogue against that folder's trusted keys; this user's folder,
// which names another store and trusts a key, is never read.
TEST (DataFolder, AModelAsksTheStoreItsFolderNamesWithTheKeysItsFolderTrusts)
{
    const auto storeAnswering = [] (const char* version, std::atomic<int>& asked)
    {
        auto store = std::make_unique<mirtest::HttpTestServer>();
        const std::string body =
            std::string (R"({"products": [{"id": "a", "name": "A", "version": ")") + version + R"("}]})";
        store->on ("/api/catalog",
            [body, &asked] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
            {
                ++asked;
                answer.send (200, "application/json", body);
            });
        store->start();
        return store;
    };
    std::atomic<int> usersAsked = 0, givenAsked = 0; // counted on the servers' threads
    const auto users = storeAnswering ("9", usersAsked), own = storeAnswering ("2", givenAsked);

    mirtest::ScopedDataFolder placed;
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().serverFile(), users->url ("")));
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), mirtest::someStoreKey));
    mirtest::TempFolder given;
    const mirapp::DataFolder data (given.folder.getChildFile ("Mirelund Audio"));
    ASSERT_TRUE (mirapp::writeTextFile (data.serverFile(), own->url ("")));

    {
        mirapp::StoreModel model (data);
        model.start (false);
        ASSERT_TRUE (mirtest::runUntil (
            [&] { return model.catalogueState() == mirapp::CatalogueState::shown; }, 10000))
            << model.statusText();
        EXPECT_EQ (model.products()[0].product.version, "2")
            << "the unsigned catalogue of the folder's store";
    }
    EXPECT_EQ (givenAsked.load(), 1);
    EXPECT_EQ (usersAsked.load(), 0);

    // Once the folder given trusts a key, the same unsigned catalogue is refused.
    ASSERT_TRUE (mirapp::writeTextFile (data.trustedKeysFile(), mirtest::someStoreKey));
    ASSERT_TRUE (data.catalogueCacheFile().deleteFile());
    mirapp::StoreModel model (data);
    model.start (false);
    ASSERT_TRUE (mirtest::runUntil ([&] { return givenAsked == 2 && model.storeJobsQueued() == 0; }, 10000));
    mirtest::pumpMessages (100);
    EXPECT_NE (model.catalogueState(), mirapp::CatalogueState::shown);
    EXPECT_EQ (model.statusText(), mirapp::notSignedCatalogue);
    EXPECT_EQ (usersAsked.load(), 0);
}
