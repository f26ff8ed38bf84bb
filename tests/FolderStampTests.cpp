// The install records' folder tells whether an entry came, went or was renamed, so an idle rescan
// reads nothing.

#include "TestFolders.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

// One folder goes through a list of changes, and the stamp read after each is compared with the
// one read just before it. The steps build on each other: the rename moves the file the first step
// added, and the last two work on the renamed file.
TEST (FolderStamp, ChangesWithEachEntryAddedRemovedOrRenamedButNotWithAFileRewrittenInPlace)
{
    mirtest::TempFolder temp;
    const auto folder = temp.folder.getChildFile ("Installed");
    // A folder that is not there gives an empty stamp, and so does a plain file below.
    EXPECT_EQ (mirapp::platform::folderStamp (folder), "");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (temp.folder.getChildFile ("a-file").replaceWithText ("x"));
    EXPECT_EQ (mirapp::platform::folderStamp (temp.folder.getChildFile ("a-file")), "");

    const auto record = folder.getChildFile ("alpha.txt");
    const struct
    {
        const char* what;
        std::function<bool()> change;
        bool stampChanges;
    } steps[] {
        { "added", [&] { return record.replaceWithText ("1.0"); }, true },
        { "renamed", [&] { return record.moveFileTo (folder.getChildFile ("beta.txt")); }, true },
        { "rewritten in place",
            [&]
            {
                // Truncating the open file keeps its directory entry. replaceWithText would write
                // a temporary file and move it into place, which changes the folder too.
                juce::FileOutputStream out (folder.getChildFile ("beta.txt"));
                return out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
                       && out.writeText ("2.0", false, false, nullptr);
            },
            false },
        { "removed", [&] { return folder.getChildFile ("beta.txt").deleteFile(); }, true },
    };

    for (const auto& step : steps)
    {
        const auto before = mirapp::platform::folderStamp (folder);
        EXPECT_NE (before, "");
        // The system keeps a folder's time in steps of a few milliseconds.
        juce::Thread::sleep (50);
        ASSERT_TRUE (step.change()) << step.what;
        EXPECT_EQ (mirapp::platform::folderStamp (folder) != before, step.stampChanges) << step.what;
    }
}
