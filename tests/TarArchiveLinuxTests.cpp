// Tar archives as vendors ship them, bare and in each compressor, made by the real tools, and
// hostile or damaged ones against the unpacker, with real installers.

#include "Installers.h"
#include "RawTar.h"
#include "TestFolders.h"
#include "installer/FileKind.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "installer/Unpacker.h"

#include <gtest/gtest.h>

using mirtest::RawTarEntry;
using Kind = RawTarEntry::Kind;

namespace
{
namespace message = mirapp::unpackMessage;
// The first test runs its whole body once for each of these names. "none" stands for the bare tar,
// so that form goes through the same steps as the compressed ones.
const juce::StringArray compressors { "none", "gzip", "xz", "bzip2", "zstd" };

// Letters drawn at random from 26 carry nearly five bits each, so no compressor can shrink them
// far. 200000 of them stay above 100000 bytes when compressed, and a cut at 0.6 of the file
// therefore falls inside their data and not in the entry before it.
std::string randomLetters (int count)
{
    // The fixed seed gives the same letters on each call and each run, so a cut lands in the same
    // place every time.
    juce::Random random (7);
    std::string letters ((size_t) count, 'a');
    for (auto& letter : letters)
        letter = (char) ('a' + random.nextInt (26));
    return letters;
}

using mirtest::treeBelow;
} // namespace

TEST (TarArchive, ABareOrCompressedTarIsUnpackedAndItsInstallerRunWhicheverToolMadeIt)
{
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto installer = mirtest::installerProgram (0);

    // One made by GNU tar from a folder, with a name past ustar's 100 bytes.
    const auto source = temp.folder.getChildFile ("source");
    // Eight letters sixteen times and the ending make 132 characters in a single path component.
    // It can't be split at a slash to fit the header, so GNU tar has to store the name in an extra
    // record ahead of the entry.
    const auto longName = juce::String::repeatedString ("presets-", 16) + ".txt";
    mirtest::writeInstaller (source.getChildFile ("Foo/install.sh"), 0);
    ASSERT_TRUE (source.getChildFile ("Foo/" + longName).replaceWithText ("preset"));

    for (const auto& tool : compressors)
    {
        SCOPED_TRACE (tool.toStdString());
        const auto downloads = temp.folder.getChildFile ("Downloads");
        for (const bool gnuTar : { false, true })
        {
            // Clearing the folder each round keeps an earlier round's files from satisfying the
            // checks below.
            downloads.deleteRecursively();
            const auto tar = downloads.getChildFile ("Foo.tar");
            if (gnuTar)
            {
                // tar doesn't create the folder its output file goes in.
                ASSERT_TRUE (downloads.createDirectory());
                juce::ChildProcess process;
                // With -C the entries are named from "Foo" on, not by their full path. The output
                // path is absolute, so -C doesn't move it.
                ASSERT_TRUE (process.start (juce::StringArray { "tar", "-C", source.getFullPathName(), "-cf",
                    tar.getFullPathName(), "Foo" }));
                ASSERT_TRUE (process.waitForProcessToFinish (60000) && process.getExitCode() == 0);
            }
            else
            {
                mirtest::writeRawTar (tar, { { "Foo", {}, Kind::folder }, { "Foo/readme.txt", "read me" },
                                               { "Foo/install.sh", installer } });
            }
            const auto download = mirtest::compressedWith (tar, tool);
            ASSERT_NE (download, juce::File()) << "the tool is not installed";
            EXPECT_EQ (mirapp::fileKindOf (download), mirapp::FileKind::tarArchive);

            // The log must start empty, or its first line could come from the previous round.
            log.file.deleteFile();
            EXPECT_EQ (mirtest::runDownloadedInstaller (download, downloads, true), "");
            const auto unpacked = mirapp::unpackFolderFor (download, downloads);
            ASSERT_TRUE (log.file.exists());
            EXPECT_EQ (log.lines()[0], "ran " + unpacked.getChildFile ("Foo/install.sh").getFullPathName());
            // The GNU round shows that the long name comes back whole, the other that a file
            // beside the installer is unpacked with its content.
            if (gnuTar)
                EXPECT_EQ (unpacked.getChildFile ("Foo/" + longName).loadFileAsString(), "preset");
            else
                EXPECT_EQ (unpacked.getChildFile ("Foo/readme.txt").loadFileAsString(), "read me");
        }
    }
}

// Each case is built, compressed, perhaps cut, and then run like a download. Apart from the empty
// archive, each holds a working installer, so a silent log means that the archive was refused, not
// that there was nothing to run. In the cut cases the installer comes first and is intact, which
// would expose an unpacker that runs what it has before reaching the damage.
TEST (TarArchive, HostileAndDamagedTarsRunNothingAndWriteNothingOutside)
{
    mirtest::TempFolder temp;
    const auto outside = temp.folder.getChildFile ("outside");
    mirtest::InstallerLog log (temp.folder);
    const auto installer = mirtest::installerProgram (0);
    const RawTarEntry install { "install.sh", installer };

    struct Case
    {
        const char* name;
        std::vector<RawTarEntry> entries;
        juce::StringArray tools; // each compresses a copy
        juce::String expected;
        double cutAt = 1.0; // the share of the compressed file kept
        // The case using this drops 1024 bytes, the two zero blocks of 512 that end a tar. Its
        // 4096 bytes of data fill eight blocks exactly, so no padding lies between. Fields are
        // filled by position, so that case must also spell out cutAt as 1.0.
        int dropLast = 0;   // bytes taken off its end
    };
    const juce::StringArray gzip { "gzip" };
    // The expected messages also fix which check wins. A hard link to /etc/passwd is reported as
    // outside, while one to a.txt is refused for its kind. The link and file that share the name
    // readme.txt are reported for the link's target, not for the repeated name.
    const Case cases[] = {
        { "an absolute path", { { outside.getChildFile ("abs.txt").getFullPathName(), "x" }, install }, gzip,
            message::outside },
        { "a path that climbs out", { { "../escape.txt", "x" }, install }, gzip, message::outside },
        { "a link to a system folder", { { "sys", "/usr/share", Kind::link }, install }, gzip,
            message::outside },
        { "a link that climbs out", { { "up", "../outside", Kind::link }, install }, gzip, message::outside },
        { "a link, then a file written through it",
            { { "readme.txt", outside.getChildFile ("evil.desktop").getFullPathName().toStdString(),
                  Kind::link },
                { "readme.txt", "pwned" }, install },
            gzip, message::outside },
        { "a hard link to a system file", { { "passwd", "/etc/passwd", Kind::hardLink }, install }, gzip,
            message::outside },
        { "a hard link inside", { { "a.txt", "a" }, { "b.txt", "a.txt", Kind::hardLink }, install }, gzip,
            message::specialFile },
        { "a pipe", { { "pipe", {}, Kind::fifo }, install }, gzip, message::specialFile },
        { "a device", { { "disk", {}, Kind::device }, install }, gzip, message::specialFile },
        { "the same name twice", { install, install }, gzip, message::sameName },
        { "no entry at all", {}, { "gzip", "xz", "bzip2", "zstd" }, message::notATar },
        { "cut inside an entry", { install, { "data.bin", randomLetters (200000) } },
            { "none", "gzip", "xz" }, message::damaged, 0.6 },
        // Their first block holds the whole archive here: nothing of it reads.
        { "cut inside its only block", { install, { "data.bin", randomLetters (200000) } },
            { "bzip2", "zstd" }, message::notATar, 0.6 },
        // A bare tar cut where an entry ends has no end blocks; each compressor knows its own end.
        { "cut where an entry ends", { install, { "data.bin", std::string (4096, 'd') } }, { "none" },
            message::damaged, 1.0, 1024 },
    };

    for (const auto& c : cases)
        for (const auto& tool : c.tools)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + tool);
            outside.deleteRecursively();
            // The folder has to exist, since a write into a missing one could fail by itself and
            // prove nothing.
            ASSERT_TRUE (outside.createDirectory());
            const auto downloads = temp.folder.getChildFile ("Downloads");
            downloads.deleteRecursively();
            const auto tar = downloads.getChildFile ("Case.tar");
            mirtest::writeRawTar (tar, c.entries);
            const auto download = mirtest::compressedWith (tar, tool);
            ASSERT_NE (download, juce::File());
            // The cut is made after compression, so it damages the compressed stream and not just
            // the tar within.
            if (c.cutAt < 1.0 || c.dropLast > 0)
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (download.loadFileAsData (bytes));
                // Keeps the start of the file: 10000 bytes at 0.6 become 6000. The sizes are
                // unsigned, so dropLast must not exceed what cutAt leaves.
                bytes.setSize ((size_t) (bytes.getSize() * c.cutAt) - (size_t) c.dropLast);
                ASSERT_TRUE (download.replaceWithData (bytes.getData(), bytes.getSize()));
            }

            log.file.deleteFile();
            EXPECT_EQ (mirtest::runDownloadedInstaller (download, downloads, true), c.expected);
            EXPECT_FALSE (log.file.exists()) << "nothing may run";
            // Entries unpacked before the refusal, such as the installer ahead of a cut, must be
            // gone as well.
            EXPECT_EQ (treeBelow (mirapp::unpackFolderFor (download, downloads)), juce::StringArray());
            EXPECT_EQ (treeBelow (outside), juce::StringArray());
            EXPECT_FALSE (juce::File ("/usr/share/pwned").exists());
        }
}

// The installer precedes 64 MiB of zeros, so it could be unpacked before the size is noticed; it
// must neither run nor remain. The tar is written once and compressed twice, so compressing has to
// leave it in place.
TEST (TarArchive, ACompressedBombIsRefusedBeforeItsDataIsWritten)
{
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto tar = downloads.getChildFile ("Bomb.tar");
    mirtest::writeRawTar (tar,
        { { "install.sh", mirtest::installerProgram (0) }, { "zeros.bin", std::string (64 << 20, '\0') } });
    for (const auto& tool : { "xz", "zstd" })
    {
        SCOPED_TRACE (tool);
        const auto download = mirtest::compressedWith (tar, tool);
        ASSERT_NE (download, juce::File());
        // Checks the premise: the download must be under 671088 bytes, a hundredth of the zeros,
        // or a refusal wouldn't show that the ratio was caught.
        ASSERT_LT (download.getSize(), (64 << 20) / 100); // past the hundredfold the limits allow
        EXPECT_EQ (mirtest::runDownloadedInstaller (download, downloads, true), message::tooLarge);
        EXPECT_FALSE (log.file.exists());
        EXPECT_EQ (treeBelow (mirapp::unpackFolderFor (download, downloads)), juce::StringArray());
    }
}
