#include "TestFolders.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"
#include "store/DataFolder.h"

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
        ASSERT_TRUE (mirapp::writeTextFile (mirapp::installRecordFile ("a"), "1"));
        model.refreshLocal();
        EXPECT_EQ (model.products()[0].installedVersion, "1");
        EXPECT_TRUE (mirapp::sortChoiceFile().isAChildOf (data.configHome));
        EXPECT_TRUE (mirapp::sortChoiceFile().existsAsFile());
    }
    EXPECT_EQ (lookOf (users), before);
}
