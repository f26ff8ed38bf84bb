#include "HttpTestServer.h"
#include "Installers.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "platform/Platform.h"
#include "store/Account.h"
#include "store/StoreClient.h"
#include "transfer/Downloader.h"
#include "ui/AppView.h"

#include "TestFolders.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using mirtest::ScopedDataFolder;

namespace
{
int permissions (const juce::File& f)
{
    struct stat info
    {
    };
    ::stat (f.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}
} // namespace

TEST (DataFolderLinux, HonoursAnAbsoluteConfigHomeAndFallsBackOtherwise)
{
    ScopedDataFolder data;
    data.folder().deleteRecursively();
    EXPECT_EQ (mirapp::dataFolder(), data.configHome.getChildFile ("Mirelund Audio"));
    EXPECT_FALSE (mirapp::dataFolder().exists()); // working it out creates nothing

    // The system's place, where the app keeps it: an absolute XDG_CONFIG_HOME, else the user's
    // configuration folder.
    EXPECT_EQ (mirapp::platform::applicationDataDirectory(), data.configHome);
    const auto fallback = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    for (const char* value : { "relative/config", "" })
    {
        ::setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (mirapp::platform::applicationDataDirectory(), fallback) << value;
    }
}

TEST (AccountFileLinux, OnlyItsOwnerCanReadItWhateverTheUmask)
{
    ScopedDataFolder data;
    const auto file = data.folder().getChildFile ("account.json");
    data.folder().createDirectory();
    file.replaceWithText ("{\"token\": \"old\"}");
    ::chmod (file.getFullPathName().toRawUTF8(), 0644); // as an older or hand-made file might be

    const auto oldMask = ::umask (0);
    mirapp::saveAccount ({ "ana@example.com", "secret" }, mirtest::data());
    ::umask (oldMask);

    EXPECT_EQ (permissions (file), 0600);
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "secret");

    // Nothing else, such as a temporary copy, is left beside it.
    EXPECT_EQ (
        data.folder().findChildFiles (juce::File::findFilesAndDirectories, false, "account.json*").size(), 1);
}

TEST (AccountFileLinux, AFileOthersCanReadIsNarrowedToItsOwnerWhenLoaded)
{
    ScopedDataFolder data;
    const auto file = data.folder().getChildFile ("account.json");
    data.folder().createDirectory();
    file.replaceWithText (R"({"email": "ana@example.com", "token": "secret"})");
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);

    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "secret");
    EXPECT_EQ (permissions (file), 0600);

    // A link in its place is not followed: what it points at keeps its mode.
    const auto elsewhere = data.folder().getChildFile ("elsewhere.txt");
    elsewhere.replaceWithText ("{}");
    ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0644);
    file.deleteFile();
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    mirapp::loadAccount (mirtest::data());
    EXPECT_EQ (permissions (elsewhere), 0644);
}

TEST (AccountFileLinux, ReadingAcceptsAnyLayoutAndTreatsDamageAsSignedOut)
{
    struct Case
    {
        const char* content;
        const char* email;
        const char* token;
    };
    const std::string deep = "{\"token\": \"abc\", \"x\": " + std::string (100000, '[') + "}";
    const Case cases[] = {
        { R"({"token": "abc"})", "", "abc" },
        { R"({ "token":"abc","email":"b@c.d","extra":1 })", "b@c.d", "abc" }, { "this is not json", "", "" },
        { "", "", "" }, { "[1, 2, 3]", "", "" },
        { deep.c_str(), "", "" }, // refused before the parser could run out of stack
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        ScopedDataFolder data;
        data.folder().createDirectory();
        data.folder().getChildFile ("account.json").replaceWithText (c.content);

        mirtest::TestApp app;
        auto& view = app.view; // the model reads the account as it starts
        EXPECT_EQ (view.model().account().email, c.email);
        EXPECT_EQ (view.model().account().token, c.token);
        EXPECT_TRUE (data.folder().getChildFile ("account.json").existsAsFile()); // a damaged file stays
    }
}

TEST (AccountFileLinux, FirstStartIsSignedOutAndWritesNothing)
{
    ScopedDataFolder data; // holds nothing but the store address
    {
        mirtest::TestApp app;
        auto& view = app.view;
        EXPECT_EQ (view.model().account().token, "");
        mirtest::runUntil ([&] { return view.model().statusIsError(); }); // the first request has failed
    }
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (DataFolderLinux, EverythingTheAppKeepsIsOwnerOnlyWhateverTheUmask)
{
    mirtest::HttpTestServer server;
    std::string payload (200000, ' '); // noise, so that it does not pass for a bomb
    juce::Random random (7);
    for (auto& c : payload)
        c = (char) random.nextInt (256);
    server.on ("/Plugin.zip",
        [&payload] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        {
            mirtest::TempFolder temp;
            const auto zip = temp.folder.getChildFile ("a.zip");
            mirtest::writeZip (zip, { { "Plugin/install.sh", mirtest::installerProgram (0) },
                                        { "Plugin/Bundle/lib.so", payload } });
            answer.send (200, "application/zip", mirtest::readBytes (zip));
        });
    server.start();

    for (const mode_t mask : { 0000u, 0022u, 0077u })
    {
        SCOPED_TRACE ("umask " + juce::String::formatted ("%03o", (unsigned) mask));
        ScopedDataFolder data;
        data.folder().deleteRecursively(); // the first write makes the data folder too
        const auto oldMask = ::umask (mask);

        mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), "{}");
        mirapp::writeTextFile (mirtest::data().installRecordFile ("alpha"), "1.0");
        mirapp::writeTextFile (mirtest::data().windowStateFile(), "window");
        mirapp::saveAccount ({ "ana@example.com", "secret" }, mirtest::data());
        const auto archive = mirtest::data().downloadsFolder().getChildFile ("Plugin.zip");
        ASSERT_EQ (mirapp::downloadWithFraction (server.url ("/Plugin.zip"), archive, nullptr), "");
        ASSERT_EQ (mirapp::downloadCounting (server.url ("/Plugin.zip"),
                       mirtest::data().downloadsFolder().getChildFile ("Other.zip"),
                       [&] (const mirapp::DownloadProgress&)
                       {
                           // Seen while it is being written.
                           EXPECT_EQ (
                               permissions (mirtest::data().downloadsFolder().getChildFile ("Other.zip.part"))
                                   & 077,
                               0);
                           return true;
                       }),
            "");
        juce::String error;
        const auto unpacked = mirtest::data().downloadsFolder().getChildFile ("Plugin-unpacked");
        const auto installer = mirapp::unpackInstaller (archive, unpacked, error);
        ::umask (oldMask);
        ASSERT_EQ (error, "");

        // The app's own folders and files: for their owner alone.
        for (const auto& folder :
            { mirapp::dataFolder(), mirtest::data().catalogueCacheFile().getParentDirectory(),
                mirtest::data().installRecordsFolder(), mirtest::data().downloadsFolder(), unpacked })
            EXPECT_EQ (permissions (folder), 0700) << folder.getFullPathName();
        for (const auto& file :
            { mirtest::data().catalogueCacheFile(), mirtest::data().installRecordFile ("alpha"),
                mirtest::data().windowStateFile(), mirtest::data().accountFile(), archive,
                mirtest::data().downloadsFolder().getChildFile ("Other.zip") })
            EXPECT_EQ (permissions (file), 0600) << file.getFullPathName();

        // The archive's own files keep the modes an installer may copy them with, whatever the
        // umask; nobody else can reach them inside the unpack folder.
        EXPECT_EQ (permissions (installer), 0644); // this archive marks it as no program
        EXPECT_EQ (permissions (unpacked.getChildFile ("Plugin/Bundle")), 0755);
        EXPECT_EQ (permissions (unpacked.getChildFile ("Plugin/Bundle/lib.so")), 0644);
    }
}

TEST (DataFolderLinux, PlantedPipesFoldersAndHugeFilesCountAsMissingAndHoldNothingUp)
{
    ScopedDataFolder data;
    const auto records = mirtest::data().installRecordsFolder();
    records.createDirectory();
    mirtest::data().catalogueCacheFile().getParentDirectory().createDirectory();

    using Plant = std::function<void (const juce::File&)>;
    struct Case
    {
        const char* name;
        Plant plant;
    };
    const Case cases[] = {
        { "a pipe",
            [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); } },
        { "a sparse file of 3 GB",
            [] (const juce::File& f)
            {
                f.create();
                ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) 3 << 30), 0);
            } },
    };
    const juce::File files[] = { mirtest::data().accountFile(), mirtest::data().catalogueCacheFile(),
        mirtest::data().serverFile(), mirtest::data().windowStateFile(),
        mirtest::data().installRecordFile ("alpha") };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& file : files)
        {
            file.deleteRecursively();
            c.plant (file);
            EXPECT_EQ (mirapp::readTextFile (file, mirapp::readLimit::catalogue), "") << file.getFileName();
        }

        // The view starts as with none of them: nobody signed in, no catalogue, the built-in store.
        mirtest::TestApp app;
        auto& view = app.view;
        EXPECT_EQ (view.model().account().token, "");
        EXPECT_TRUE (view.model().products().isEmpty());
        EXPECT_EQ (mirapp::storeBaseAddress (mirtest::data()), mirapp::defaultStoreOrigin);
        // Its first request goes to the real store's address; the model stops it as it goes.
    }

    // One byte past its kind's limit is as good as missing; at the limit it is read.
    const auto record = mirtest::data().installRecordFile ("alpha");
    record.deleteRecursively();
    record.replaceWithText (juce::String::repeatedString ("1", (int) mirapp::readLimit::smallText));
    EXPECT_EQ (mirapp::readTextFile (record, mirapp::readLimit::smallText).length(),
        (int) mirapp::readLimit::smallText);
    record.appendText ("1");
    EXPECT_EQ (mirapp::readTextFile (record, mirapp::readLimit::smallText), "");
}

TEST (DataFolderLinux, ATreeDeeperThanAnyPathIsDeletedAndNoLinkIsFollowed)
{
    mirtest::TempFolder temp;
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto outside = temp.folder.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory() && outside.getChildFile ("keep.txt").replaceWithText ("keep"));
    ASSERT_TRUE (downloads.createDirectory());

    // 400 folders of 60 characters: about six times as long as any path the system takes whole.
    int folder = ::open (downloads.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE (folder, 0);
    const std::string name (60, 'd');
    for (int depth = 0; depth < 400; ++depth)
    {
        ASSERT_EQ (::mkdirat (folder, name.c_str(), 0700), 0);
        const int below = ::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE (below, 0);
        if (depth % 100 == 50)
        {
            ASSERT_EQ (::symlinkat (outside.getFullPathName().toRawUTF8(), folder, "to-outside"), 0);
            ASSERT_EQ (::symlinkat (outside.getChildFile ("keep.txt").getFullPathName().toRawUTF8(), folder,
                           "to-file"),
                0);
            const int file = ::openat (folder, "file.bin", O_WRONLY | O_CREAT, 0600);
            ASSERT_GE (file, 0);
            ::close (file);
        }
        ::close (folder);
        folder = below;
    }
    ::close (folder);

    EXPECT_TRUE (mirapp::platform::deleteTree (downloads));
    EXPECT_FALSE (downloads.exists());
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "keep");

    // A link in its place is removed as a link; a missing folder is no failure.
    ASSERT_TRUE (outside.createSymbolicLink (downloads, true));
    EXPECT_TRUE (mirapp::platform::deleteTree (downloads));
    EXPECT_FALSE (downloads.existsAsFile() || downloads.isSymbolicLink());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (mirapp::platform::deleteTree (downloads));
}

TEST (DataFolderLinux, TheOwnerRulesHoldForAUserWhoIsNotRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "already run as a user who is not root";

    // Root owns everything and may read anything: the same tests, run as nobody, show that the
    // rules do not lean on that.
    const auto output = mirtest::runSelfAsNobody ({ "--gtest_filter=DataFolderLinux.EverythingTheAppKeeps*"
                                                    ":DataFolderLinux.Planted*:DataFolderLinux.ATree*"
                                                    ":AccountFileLinux.*",
        "--gtest_brief=1", "--no-application" });
    EXPECT_TRUE (output.contains ("[  PASSED  ] 8 tests.")) << output;
    EXPECT_FALSE (output.contains ("FAILED")) << output;
}

// A folder the app makes is its owner's alone wherever it lies (a data folder a test or a model is
// given too), whatever the umask; a folder above it that is there already keeps its mode, and a
// shared one (sticky, as /tmp) is never narrowed, even when it is the folder asked for.
TEST (AccountFileLinux, EveryFolderTheAppMakesIsItsOwnersAloneAndSharedOnesStayShared)
{
    mirtest::TempFolder temp;
    const auto above = temp.folder.getChildFile ("above");
    ASSERT_TRUE (above.createDirectory());
    ::chmod (above.getFullPathName().toRawUTF8(), 0755);

    const auto oldMask = ::umask (0);
    const auto deep = above.getChildFile ("Mirelund Audio/Installed");
    const bool made = mirapp::writeTextFile (deep.getChildFile ("p.txt"), "1.0");
    ::umask (oldMask);
    ASSERT_TRUE (made);
    EXPECT_EQ (permissions (deep), 0700);
    EXPECT_EQ (permissions (deep.getParentDirectory()), 0700);
    EXPECT_EQ (permissions (above), 0755) << "a folder that was there already was changed";
    EXPECT_EQ (permissions (deep.getChildFile ("p.txt")), 0600);

    // The folder written into is narrowed when others could enter it, unless it is a shared one.
    ::chmod (deep.getFullPathName().toRawUTF8(), 0755);
    ASSERT_TRUE (mirapp::writeTextFile (deep.getChildFile ("q.txt"), "2.0"));
    EXPECT_EQ (permissions (deep), 0700);
    const auto shared = temp.folder.getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory());
    ::chmod (shared.getFullPathName().toRawUTF8(), 01777);
    ASSERT_TRUE (mirapp::writeTextFile (shared.getChildFile ("r.txt"), "3.0"));
    struct stat info
    {
    };
    ASSERT_EQ (::stat (shared.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 01777u) << "a shared folder was narrowed";
}
