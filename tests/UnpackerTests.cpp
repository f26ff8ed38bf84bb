// Hostile and damaged archives against the unpacker and the installer search, with real installers
// of the system the tests run on.

#include "HostileServer.h"
#include "Installers.h"
#include "RawZip.h"
#include "TestFolders.h"
#include "data/DiskSpace.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "installer/Unpacker.h"
#include "installer/ZipEntryTypes.h"
#include "platform/UnpackFolder.h"

#include <gtest/gtest.h>

using mirtest::installerName;
using mirtest::RawZipEntry;
using Kind = RawZipEntry::Kind;

namespace
{
namespace message = mirapp::unpackMessage;
// Spelled out here because the table also needs it to tell an archive that unpacked whole, yet
// offers nothing to run, from one that was refused.
const juce::String noInstaller = "The download has no installer for this system.";

// Where links cannot stay links (Windows), any link refuses the archive.
const bool linksKept = mirapp::platform::UnpackFolder::keepsLinks();

using mirtest::treeBelow;
} // namespace

// Each row puts one archive into a fresh Downloads folder and takes it the whole way, from
// unpacking through the installer search to starting the program. Then the returned message, the
// program that ran and the files on disk are compared. An empty message means that an installer
// ran without trouble.
TEST (Unpacker, HostileAndDamagedArchivesRunNothingAndWriteNothingOutside)
{
    // Everything below this folder is listed before and after each row. The installer log and the
    // prepared archives go to the second folder, made, because a write there would otherwise look
    // like an archive escaping.
    mirtest::TempFolder temp;
    const auto outside = temp.folder.getChildFile ("outside");
    const auto sentinel = outside.getChildFile ("evil.desktop");
    mirtest::TempFolder made;
    // Installers write to the log alive when they are made: one for the whole table.
    mirtest::InstallerLog log (made.folder);
    const auto installer = mirtest::installerProgram (0);
    const auto install = installerName ("install");

    // 20 << 20 is 20,971,520 bytes of zeros. One repeated byte compresses to a tiny fraction of
    // its size, so the archive holds far more than it weighs, and its row expects tooLarge
    // although an installer follows.
    std::string zeros (20 << 20, '\0');
    const auto bombFile = made.folder.getChildFile ("bomb.zip");
    mirtest::writeZip (bombFile, { { "data.bin", zeros }, { install, installer } });
    const auto bomb = mirtest::readBytes (bombFile);
    zeros = {};

    // The installer's name is the last path part: 63 folders and the name make 64 parts, which
    // still unpack, and one folder more makes 65, which do not. The third path has 32,000 folders
    // in 64,000 bytes, which still fits the 16-bit name length of a zip entry.
    juce::String deep, tooDeep, thousands;
    for (int i = 0; i < 63; ++i)
        deep << "d/";
    tooDeep = deep + "d/";
    for (int i = 0; i < 32000; ++i)
        thousands << "a/";

    const auto cutFile = made.folder.getChildFile ("cut.zip");
    mirtest::writeRawZip (cutFile, { { install, installer }, { "readme.txt", std::string (4000, 'r') } });
    const auto whole = mirtest::readBytes (cutFile);
    // A zip keeps its directory and end record at the very end. The first six tenths lack the end
    // record, even if the installer's entry at the front is still readable, so the row expects
    // notAZip and no run.
    const auto cut = whole.substr (0, whole.size() * 6 / 10);

    struct Case
    {
        const char* name;
        std::vector<RawZipEntry> entries;
        std::string rawBytes; // instead of the entries when set
        juce::String expected;
        juce::String ran; // the installer's path in the unpack folder, empty when nothing may run
    };
    // Whether this system has a name that wins among several programs. Rows that put the
    // installer's own name beside another program or a bundle expect a run where it has one and a
    // refusal where it has not.
    const bool preferred = mirapp::thisSystemsInstallerNaming().preferredName.isNotEmpty();
    // Where a refused row also carries a working installer, an unpacker that skipped the bad entry
    // and went on would run it and fail the row. The row past 1024 bytes repeats a 17-character
    // folder 61 times, 1037 bytes in only 62 parts, so the length alone must refuse it.
    const Case cases[] = {
        { "a link, then a file written through it",
            { { "readme.txt", sentinel.getFullPathName().toStdString(), Kind::link },
                { "readme.txt", "pwned" }, { install, installer } },
            {}, message::outside, {} },
        { "a link to a system folder", { { "sys", "/usr/share", Kind::link } }, {}, message::outside, {} },
        { "a link that climbs out", { { "Bundle/up", "../../outside", Kind::link }, { install, installer } },
            {}, message::outside, {} },
        { "links that lead out together",
            { { "here", ".", Kind::link }, { "parent", "here/..", Kind::link }, { install, installer } }, {},
            message::outside, {} },
        { "a link that stays inside is kept",
            { { "Bundle/lib.so.1", "library" }, { "Bundle/lib.so", "lib.so.1", Kind::link },
                { install, installer } },
            {}, linksKept ? "" : message::outside, linksKept ? install : "" },
        { "three links to the folder itself",
            { { "a", ".", Kind::link }, { "b", ".", Kind::link }, { "c", ".", Kind::link },
                { install, installer } },
            {}, linksKept ? "" : message::outside, linksKept ? install : "" },
        { "an installer that is a link",
            { { install, "payload.bin", Kind::link }, { "payload.bin", installer } }, {},
            linksKept ? noInstaller : message::outside, {} },
        { "an absolute path",
            { { outside.getChildFile ("abs.txt").getFullPathName(), "x" }, { install, installer } }, {},
            message::outside, {} },
        { "a path that climbs out", { { "../escape.txt", "x" }, { install, installer } }, {},
            message::outside, {} },
        { "a bad CRC", { { install, installer, Kind::file, true } }, {}, message::damaged, {} },
        { "a pipe", { { "pipe", "", Kind::fifo }, { install, installer } }, {}, message::specialFile, {} },
        { "a device", { { "disk", "", Kind::device }, { install, installer } }, {}, message::specialFile,
            {} },
        { "a socket", { { "sock", "", Kind::socket }, { install, installer } }, {}, message::specialFile,
            {} },
        { "the same name twice", { { install, installer }, { install, installer } }, {}, message::sameName,
            {} },
        { "a file and a folder of one name",
            { { "Bundle", "x" }, { "Bundle/readme.txt", "x" }, { install, installer } }, {},
            message::sameName, {} },
        { "a name longer than any folder can hold",
            { { juce::String::repeatedString ("n", 300), "x" }, { install, installer } }, {},
            message::badName, {} },
        { "64 path parts", { { deep + install, installer } }, {}, "", deep + install },
        { "65 path parts", { { tooDeep + install, installer } }, {}, message::tooDeep, {} },
        { "a path past 1024 bytes",
            { { juce::String::repeatedString ("long-folder-name/", 61) + install, installer } }, {},
            message::tooDeep, {} },
        { "32,000 folders deep", { { thousands + "x", "x" }, { install, installer } }, {}, message::tooDeep,
            {} },
        { "an archive cut short", {}, cut, message::notAZip, {} },
        { "a bomb", {}, bomb, message::tooLarge, {} },
        // Of two programs, only one of the preferred name runs; where there is no such name, neither.
        { "install and uninstall",
            { { "uninstall" + install.fromFirstOccurrenceOf ("install", false, false), installer },
                { install, installer } },
            {}, preferred ? "" : mirapp::severalPrograms, preferred ? install : "" },
        { "the shallowest installer", { { "deep/" + install, installer }, { install, installer } }, {},
            preferred ? "" : mirapp::severalPrograms, preferred ? install : "" },
        // A lone program beside plug-in bundles is most likely the plug-in's standalone version.
        { "a standalone program beside plug-in bundles",
            { { "Foo.vst3/Contents/Resources/moduleinfo.json", "{}" }, { "Foo.clap", "clap" },
                { "Foo Standalone" + install.fromFirstOccurrenceOf ("install", false, false), installer } },
            {}, mirapp::bundlesBesideProgram, {} },
        { "the installer's own name beside a bundle",
            { { "Foo.lv2/manifest.ttl", "@prefix" }, { install, installer } }, {},
            preferred ? "" : mirapp::bundlesBesideProgram, preferred ? install : "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Built again for every row, so that damage done by one row is not taken for the next
        // row's starting state. The listing is taken before Downloads exists, which is why
        // Downloads has to be filtered out of the later one.
        outside.deleteRecursively();
        outside.createDirectory();
        sentinel.replaceWithText ("[Desktop Entry]");
        const auto before = treeBelow (temp.folder);

        const auto downloads = temp.folder.getChildFile ("Downloads");
        const auto archive = downloads.getChildFile ("Case.zip");
        const auto unpacked = downloads.getChildFile ("Case-unpacked");
        // Empty rawBytes select the entries, so a row cannot stand for an archive of no bytes. The
        // raw branch makes Downloads itself before it writes, and a failure there ends the test,
        // since running a missing archive would prove nothing.
        if (c.rawBytes.empty())
            mirtest::writeRawZip (archive, c.entries);
        else
            ASSERT_TRUE (downloads.createDirectory()
                         && archive.replaceWithData (c.rawBytes.data(), c.rawBytes.size()));

        // With the old log gone, the mere presence of the file afterwards proves that an installer
        // ran.
        log.file.deleteFile();
        EXPECT_EQ (mirtest::runDownloadedInstaller (archive, downloads, true), c.expected);

        if (c.ran.isEmpty())
        {
            EXPECT_FALSE (log.file.exists()) << "nothing may run";
        }
        else
        {
            // Must hold before the first line is read. That line carries the program's full path,
            // so it also shows which of several installers ran, and that it ran from
            // Case-unpacked.
            ASSERT_TRUE (log.file.exists());
            EXPECT_EQ (log.lines()[0], "ran " + unpacked.getChildFile (c.ran).getFullPathName());
        }

        // (An archive that unpacked whole but holds no one installer is no refused archive.)
        if (c.expected.isNotEmpty() && c.expected != noInstaller && c.expected != mirapp::severalPrograms
            && c.expected != mirapp::bundlesBesideProgram)
        {
            EXPECT_EQ (treeBelow (unpacked), juce::StringArray()); // a refused archive leaves nothing
        }

        // Outside the downloads folder, nothing changed.
        EXPECT_EQ (mirtest::readBytes (sentinel), "[Desktop Entry]");
        // Downloads may change, so its own line and the paths below it are taken out before the
        // comparison. A stray file elsewhere, such as outside/abs.txt from the row with the
        // absolute path, stays in the list and fails the test.
        auto after = treeBelow (temp.folder);
        after.removeString ("Downloads", true);
        // Counts down because removing an element moves the later ones forward, and counting up
        // would skip the neighbour.
        for (int i = after.size(); --i >= 0;)
            if (after[i].startsWith ("Downloads/"))
                after.remove (i);
        EXPECT_EQ (after, before);
        EXPECT_FALSE (juce::File ("/usr/share/pwned").exists());

        // The next row lists the folder before it makes Downloads, so nothing of this row may be
        // left there.
        log.file.deleteFile();
        downloads.deleteRecursively();
    }
}

// Passes its own limits so that small archives can cross them. Each refused row breaks a single
// limit and leaves room under the others, so the message can be put down to that limit.
TEST (Unpacker, ArchivesPastTheLimitsAreRefused)
{
    mirtest::TempFolder temp;
    const auto archive = temp.folder.getChildFile ("many.zip");
    // 51 files of 100 bytes hold 5100 bytes: one entry over a limit of 50, and 100 bytes over a
    // limit of 5000.
    std::vector<RawZipEntry> entries;
    for (int i = 0; i < 51; ++i)
        entries.push_back ({ "f/" + juce::String (i), std::string (100, 'x') });
    mirtest::writeRawZip (archive, entries);

    // Folders are entries as well: a million empty folders are no lighter than a million files.
    const auto folders = temp.folder.getChildFile ("folders.zip");
    // Only the 51 children are entries, f/ itself is not. The row with a limit of 51 passes, so
    // the parent folder that has to be made for them is not counted.
    std::vector<RawZipEntry> folderEntries;
    for (int i = 0; i < 51; ++i)
        folderEntries.push_back ({ "f/" + juce::String (i) + "/", {}, Kind::folder });
    mirtest::writeRawZip (folders, folderEntries);

    struct Case
    {
        const char* name;
        juce::File archive;
        mirapp::UnpackLimits limits;
        juce::String expected;
    };
    // Limits stand in the order bytes, times the archive's size, entries. With a factor of 0 any
    // content is too much, whatever the archive weighs, and empty braces take the defaults.
    const Case cases[] = {
        { "within every limit", archive, {}, "" },
        { "one entry too many", archive, { (juce::int64) 1 << 30, 100, 50 }, message::tooLarge },
        { "one folder too many", folders, { (juce::int64) 1 << 30, 100, 50 }, message::tooLarge },
        { "folders within the limit", folders, { (juce::int64) 1 << 30, 100, 51 }, "" },
        { "more bytes than allowed", archive, { 5000, 100, 1000 }, message::tooLarge },
        { "more than so many times its size", archive, { (juce::int64) 1 << 30, 0, 1000 },
            message::tooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = temp.folder.getChildFile ("out");
        // Each row starts with an empty folder, so files unpacked by the row before cannot
        // influence it.
        folder.deleteRecursively();
        folder.createDirectory();
        EXPECT_EQ (mirapp::unpackArchive (c.archive, folder, c.limits), c.expected);
    }
}

TEST (Unpacker, StopsBetweenEntriesWhenAsked)
{
    mirtest::TempFolder temp;
    const auto archive = temp.folder.getChildFile ("many.zip");
    std::vector<RawZipEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries.push_back ({ "f/" + juce::String (i), std::string (100, 'x') });
    mirtest::writeRawZip (archive, entries);

    const auto folder = temp.folder.getChildFile ("out");
    folder.createDirectory();
    // The callback answers no 20 times and yes from the 21st call on. One question before each
    // entry would let exactly 20 files through, so the strict bound below also needs at least one
    // question that no new file follows.
    int asked = 0;
    EXPECT_EQ (mirapp::unpackArchive (archive, folder, {}, [&] { return ++asked > 20; }), "Cancelled.");
    EXPECT_LT (folder.getChildFile ("f").getNumberOfChildFiles (juce::File::findFiles), 20);
}

// A plain zip counts its entries in 16 bits. The 65,540 data files and the installer make 65,541
// entries, which would read as 5 if the count wrapped at 65,536. The installer is added last, so a
// reader that stops early misses it.
TEST (Unpacker, AnInstallerPastTheFirst65535EntriesIsFound)
{
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto archive = downloads.getChildFile ("Big.zip");

    std::vector<RawZipEntry> entries;
    // The division spreads the files over the folders 0 to 65, at most 1000 in each.
    for (int i = 0; i < 65540; ++i)
        entries.push_back ({ "data/" + juce::String (i / 1000) + "/" + juce::String (i), {} });
    entries.push_back ({ "Setup/" + installerName ("install"), mirtest::installerProgram (0) });
    mirtest::writeRawZip (archive, entries);

    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, downloads, true), "");
    EXPECT_EQ (log.lines()[0],
        "ran "
            + downloads.getChildFile ("Big-unpacked/Setup/" + installerName ("install")).getFullPathName());
}

#if ! JUCE_WINDOWS
// Depth must not settle the choice between two scripts: helper.sh lies above a/setup.sh and still
// does not run. The same archive path then gets one script alone, and that one is started although
// its name is not the installer's.
TEST (Unpacker, SeveralScriptsWithoutTheInstallerNameRunNone)
{
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto archive = temp.folder.getChildFile ("Two.zip");
    mirtest::writeZip (archive,
        { { "a/setup.sh", mirtest::installerProgram (0) }, { "helper.sh", mirtest::installerProgram (0) } });

    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true), mirapp::severalPrograms);
    EXPECT_FALSE (log.file.exists());

    // Alone, a script of any name is the installer.
    mirtest::writeZip (archive, { { "a/setup.sh", mirtest::installerProgram (0) } });
    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true), "");
    EXPECT_EQ (log.lines()[0],
        "ran " + temp.folder.getChildFile ("Two-unpacked/a/setup.sh").getFullPathName());
}

// A file-size limit for one process exists on POSIX systems only.
TEST (Unpacker, AFullDiskWhileUnpackingRunsNothing)
{
    // A child process that may write no file past 100 KB fails its writes for real.
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto archive = downloads.getChildFile ("Full.zip");
    // The fixed seed gives the same 300,000 bytes on each run, three times what the child may
    // write to one file. The big file stands before install.sh in the archive, and the installer
    // must not run after the failed write.
    juce::Random random (3);
    std::string noise (300000, ' ');
    for (auto& c : noise)
        c = (char) random.nextInt (256);
    mirtest::writeRawZip (archive, { { "big.bin", noise }, { "install.sh", mirtest::installerProgram (0) } });

    // Starts this same test program again with a flag for the limit. The limit holds for a whole
    // process, so setting it here would also hit the tests that follow. The archive is itself
    // larger than the limit and is therefore written before, by the parent.
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--run-installer-with-file-size-limit", "100000", archive.getFullPathName(),
        downloads.getFullPathName() }));
    // Reads until the child closes its output and only then waits. The other way round, a child
    // blocked on a full pipe would not finish.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));

    EXPECT_EQ (output.trim(), "Not enough disk space?");
    EXPECT_FALSE (log.file.exists());
    EXPECT_EQ (treeBelow (downloads.getChildFile ("Full-unpacked")), juce::StringArray());
}
#endif

// The sizes in the archive are only claims, as each entry really holds one byte. unpackArchive has
// to add up the claims and compare them with the free space before it makes the first file.
TEST (Unpacker, AnArchiveTheDiskCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    mirtest::TempFolder temp;
    const auto folder = temp.folder.getChildFile ("out");
    folder.createDirectory();

    // Entries that each claim almost 4 GB, together more than the disk has free.
    const auto free = folder.getBytesFreeOnVolume();
    // This is 4,294,967,280, just below 0xffffffff, by which a zip says that the real size stands
    // in a zip64 field. With 10,000,000,000 bytes free the loop adds three entries, claiming
    // 12,884,901,840 together, as it stops only once the total is above the free space.
    const juce::uint32 claimed = 0xfffffff0u;
    std::vector<RawZipEntry> entries;
    for (juce::int64 total = 0; total <= free; total += claimed)
        entries.push_back ({ "f/" + juce::String ((int) entries.size()), "x", Kind::file, false, claimed });
    const auto archive = temp.folder.getChildFile ("huge.zip");
    mirtest::writeRawZip (archive, entries);

    // Both size limits are raised out of the way, since they would otherwise refuse the archive as
    // too large, as the last check shows.
    mirapp::UnpackLimits limits;
    limits.maxBytes = std::numeric_limits<juce::int64>::max();
    limits.maxTimesArchiveSize = std::numeric_limits<juce::int32>::max();
    const auto error = mirapp::unpackArchive (archive, folder, limits);
    // The free space can change between the reading above and the one inside unpackArchive, so the
    // text is checked around that number and not for it.
    EXPECT_TRUE (error.startsWith ("Not enough disk space: unpacking needs "
                                   + mirapp::shownSize ((juce::int64) entries.size() * claimed) + " and "))
        << error;
    EXPECT_TRUE (error.endsWith (" is free.")) << error;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Within the usual limits the same archive is a bomb, refused as one.
    EXPECT_EQ (mirapp::unpackArchive (archive, folder), message::tooLarge);
}

// Asks zipHoldsSpecialEntry alone, with nothing unpacked. Pipes, devices and sockets count as
// special, while files, folders and links do not.
TEST (Unpacker, ASpecialEntryIsFoundInTheDirectoryWhereverItStands)
{
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("a.zip");

    // 70,000 entries are more than a 16-bit count can tell, so the directory has to be read
    // through the zip64 records. The pipe added behind them is entry 70,001, out of reach for a
    // reader that stops at 65,535.
    std::vector<mirtest::RawZipEntry> many;
    for (int i = 0; i < 70000; ++i)
        many.push_back ({ "f" + juce::String (i), "" });
    auto manyWithAPipe = many;
    manyWithAPipe.push_back ({ "pipe", "", Kind::fifo });

    struct Case
    {
        const char* name;
        std::vector<mirtest::RawZipEntry> entries;
        bool special;
    };
    const Case cases[] = {
        { "files, a folder and a link",
            { { "a", "x" }, { "d/", "", Kind::folder }, { "l", "a", Kind::link } }, false },
        { "a pipe last", { { "a", "x" }, { "pipe", "", Kind::fifo } }, true },
        { "a device first", { { "disk", "", Kind::device }, { "a", "x" } }, true },
        { "a socket", { { "sock", "", Kind::socket } }, true },
        { "70,000 files (zip64)", many, false },
        { "a pipe after 70,000 files (zip64)", manyWithAPipe, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::writeRawZip (zip, c.entries);
        EXPECT_EQ (mirapp::zipHoldsSpecialEntry (zip), c.special);
    }

    // What is no zip, or a zip cut inside its directory, is left to the unpacking to judge.
    mirtest::writeRawZip (zip, { { "a", "x" }, { "pipe", "", Kind::fifo } });
    // This archive holds a pipe, yet its damaged forms must give false. The end record has 22
    // bytes: cutting 30 takes it away with the last 8 bytes of the directory, and the last form
    // keeps the length but fills the record with zeros.
    const auto bytes = mirtest::readBytes (zip);
    for (const auto& damaged :
        { std::string ("not a zip"), std::string(), bytes.substr (0, bytes.size() - 30),
            bytes.substr (0, bytes.size() - 22) + std::string (22, '\0') })
    {
        zip.replaceWithData (damaged.data(), damaged.size());
        EXPECT_FALSE (mirapp::zipHoldsSpecialEntry (zip));
    }
}
