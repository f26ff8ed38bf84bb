#include "FakeStore.h"
#include "MessagePump.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"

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
