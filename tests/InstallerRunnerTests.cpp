// The installer runner with real installers of the system it runs on: shell scripts on Linux, a
// small Windows program under Wine.

#include "Installers.h"
#include "TestFolders.h"
#include "installer/InstallPipeline.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

using mirtest::InstallerLog;
using mirtest::installerName;
using mirtest::installerProgram;
using mirtest::TempFolder;
using mirtest::writeZip;

namespace
{
// Builds a whole expected log, so that one comparison checks the lines, their order and that there
// are no others.
juce::StringArray lines (std::initializer_list<juce::String> expected)
{
    return juce::StringArray (juce::Array<juce::String> (expected));
}

// The switch depends on the system the tests run on, so the expected logs are built from it and
// not from a fixed text.
const juce::String silent = mirapp::standardSwitches().silent;
} // namespace

TEST (InstallerRunner, UpperCaseZipUnpacksAndRunsTheNestedInstallerSilently)
{
    TempFolder temp;
    // The log has to exist before installerProgram is called below, as an installer is made to
    // write to the log alive at that moment.
    InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto archive = downloads.getChildFile ("Foo-1.2.ZIP");
    const auto nested = "Setup/x64/" + installerName ("install");
    writeZip (archive, { { "readme.txt", "hello" }, { nested, installerProgram (0) } });

    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, downloads, true), "");

    // Only the last extension is dropped, whatever its case: "Foo-1.2.ZIP" unpacks to
    // "Foo-1.2-unpacked", keeping the ".2".
    const auto unpacked = downloads.getChildFile ("Foo-1.2-unpacked");
    EXPECT_TRUE (unpacked.getChildFile ("readme.txt").existsAsFile());
    EXPECT_EQ (log.lines(), lines ({ "ran " + unpacked.getChildFile (nested).getFullPathName(), "args 1",
                                "arg [" + silent + "]" }));
    EXPECT_TRUE (archive.existsAsFile()); // the runner deletes nothing
}

TEST (InstallerRunner, BareInstallerRunsDirectlyWithoutParametersWhenNotSilent)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto installer = temp.folder.getChildFile (installerName ("Foo"));
    mirtest::writeInstaller (installer, 0);

    EXPECT_EQ (mirtest::runDownloadedInstaller (installer, temp.folder, false), "");
    // With no arguments the log has two lines, as there is no "arg" line to follow the count.
    EXPECT_EQ (log.lines(), lines ({ "ran " + installer.getFullPathName(), "args 0" }));
    // A file that is not a zip is run where it lies, so no unpack folder may appear beside it.
    EXPECT_FALSE (temp.folder.getChildFile ("Foo-unpacked").exists());
}

TEST (InstallerRunner, ExitCodesBecomeMessages)
{
    struct Case
    {
        juce::uint32 code;
        const char* message;
    };
    // The last code is 3221225477 unsigned; read as a signed 32-bit number it is 3221225477 -
    // 4294967296 = -1073741819.
    const Case cases[] = {
        { 0, "" },
        { 1, "The installer stopped with error 1." },
        { 2, "The installer stopped with error 2." },
        { 255, "The installer stopped with error 255." },
#if JUCE_WINDOWS
        // Only Windows has exit codes past 255; one with the high bit set reads as negative.
        { 0xC0000005u, "The installer stopped with error -1073741819." },
#endif
    };

    TempFolder temp;
    InstallerLog log (temp.folder);
    for (const auto& c : cases)
    {
        // Each code gets a file of its own, such as "exit2", so no case runs a program left by an
        // earlier one.
        const auto installer = temp.folder.getChildFile (installerName ("exit" + juce::String (c.code)));
        mirtest::writeInstaller (installer, c.code);
        EXPECT_EQ (mirtest::runDownloadedInstaller (installer, temp.folder, true), c.message) << c.code;
    }
    // Each silent run logs three lines: path, count and switch. Four cases give 12, which shows
    // that the failing installers really ran.
    EXPECT_EQ (log.lines().size(), 3 * (int) std::size (cases));
}

TEST (InstallerRunner, ZipsWithoutAUsableInstaller)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");

    // A folder named like an installer is not an installer.
    const auto folderOnly = downloads.getChildFile ("Tools.zip");
    // The installer's name is here on a folder within the path, while the only file is a text
    // file.
    writeZip (folderOnly, { { installerName ("scripts") + "/readme.txt", "not a program" } });
    EXPECT_EQ (mirtest::runDownloadedInstaller (folderOnly, downloads, true),
        "The download has no installer for this system.");

    // A zip by its first bytes, damaged after them: nothing is started and the unpack folder is empty.
    const auto fake = downloads.getChildFile ("Fake.zip");
    // The space after \x04 ends the hex escape; a letter from a to f there would have become part
    // of it.
    fake.replaceWithText ("PK\x03\x04 and nothing a zip holds");
    EXPECT_EQ (mirtest::runDownloadedInstaller (fake, downloads, true),
        "The download is not a valid zip file.");
    EXPECT_TRUE (downloads.getChildFile ("Fake-unpacked").isDirectory());
    EXPECT_EQ (
        downloads.getChildFile ("Fake-unpacked").getNumberOfChildFiles (juce::File::findFilesAndDirectories),
        0);

    // Covers both archives above, since they share this log.
    EXPECT_FALSE (log.file.exists());
}

// With several candidates the runner refuses to choose, and only a path given by the catalogue
// settles it.
TEST (InstallerRunner, OfSeveralProgramsOnlyTheOneTheCatalogueNamesRuns)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto archive = temp.folder.getChildFile ("Two.zip");
    // A plug-in's own program beside its installer, neither of the preferred name.
    writeZip (archive, { { "b/" + installerName ("Foo Standalone"), installerProgram (0) },
                           { "a/" + installerName ("setup"), installerProgram (0) } });

    // Either may be a standalone program, an uninstaller or a helper: neither runs.
    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true), mirapp::severalPrograms);
    EXPECT_FALSE (log.file.exists());

    // Named, that one runs, wherever the listing puts it.
    const auto unpacked = temp.folder.getChildFile ("Two-unpacked");
    juce::String error;
    const auto named = "a/" + installerName ("setup");
    // installerIn unpacks and finds but does not run, so the result can be compared as a path. The
    // named program is the second entry, so taking the first one listed would fail.
    EXPECT_EQ (mirapp::installerIn (archive, unpacked, error, {}, named), unpacked.getChildFile (named));
    EXPECT_EQ (error, "");

    // A name it does not hold finds nothing, and says where it looked.
    EXPECT_EQ (mirapp::installerIn (archive, unpacked, error, {}, "c/" + installerName ("setup")),
        juce::File());
    // The whole path has to match: the archive does hold a program of that name, but under "a/"
    // and not "c/".
    EXPECT_EQ (error, "The download holds no installer at c/" + installerName ("setup")
                          + ", where the catalogue says it is.");
}

TEST (InstallerRunner, SameArchiveTwiceStartsFromAnEmptyUnpackFolder)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto archive = temp.folder.getChildFile ("Again.zip");
    const auto unpacked = temp.folder.getChildFile ("Again-unpacked");

    writeZip (archive, { { installerName ("install"), installerProgram (0) } });
    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true), "");
    // Put there between the runs: if the folder were not emptied, the second run would find two
    // programs instead of one.
    mirtest::writeInstaller (unpacked.getChildFile (installerName ("left-over")), 9);

    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true), "");
    EXPECT_FALSE (unpacked.getChildFile (installerName ("left-over")).exists());
    // Two runs of three lines each, so the second really ran and the left-over program did not add
    // lines of its own.
    EXPECT_EQ (log.lines().size(), 6);
}

TEST (InstallerRunner, MissingInstallerCannotBeStarted)
{
    TempFolder temp;
    // Nothing was ever written at this path, so the start itself fails and comes back as a
    // message, not as an exit code.
    EXPECT_EQ (mirapp::runInstallerProgram (temp.folder.getChildFile (installerName ("gone")),
                   { mirapp::standardSwitches().silent }, mirapp::InstallScope::allUsers),
        "Could not start the installer.");
}
