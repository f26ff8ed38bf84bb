#include "Installers.h"
#include "TestSupport.h"
#include "installer/InstallerRunner.h"
#include "installer/Platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

using mirtest::InstallerLog;
using mirtest::installerScript;
using mirtest::TempFolder;
using mirtest::writeZip;

TEST (InstallerRunner, UpperCaseZipUnpacksAndRunsTheNestedInstallerSilently)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto archive = downloads.getChildFile ("Foo-1.2.ZIP");
    writeZip (archive, { { "readme.txt", "hello" }, { "Setup/x64/install.sh", installerScript (0) } });

    EXPECT_EQ (mirapp::runInstaller (archive, downloads, true), "");

    const auto unpacked = downloads.getChildFile ("Foo-1.2-unpacked");
    EXPECT_TRUE (unpacked.getChildFile ("readme.txt").existsAsFile());
    EXPECT_EQ (log.lines(),
        juce::StringArray (juce::Array<juce::String> {
            "ran " + unpacked.getFullPathName() + "/Setup/x64/install.sh", "args 1", "arg [--silent]" }));
    EXPECT_TRUE (archive.existsAsFile()); // the runner deletes nothing
}

TEST (InstallerRunner, BareInstallerRunsDirectlyWithNoUnpackFolder)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto installer = temp.folder.getChildFile ("Foo.sh");
    mirtest::writeScript (installer, installerScript (0));

    EXPECT_EQ (mirapp::runInstaller (installer, temp.folder, false), "");
    EXPECT_EQ (log.lines(),
        juce::StringArray (juce::Array<juce::String> { "ran " + installer.getFullPathName(), "args 0" }));
    EXPECT_FALSE (temp.folder.getChildFile ("Foo-unpacked").exists());
}

TEST (InstallerRunner, ExitCodesBecomeMessages)
{
    struct Case
    {
        int code;
        const char* message;
    };
    const Case cases[] = {
        { 0, "" },
        { 1, "The installer stopped with error 1." },
        { 2, "The installer stopped with error 2." },
        { 255, "The installer stopped with error 255." },
    };

    TempFolder temp;
    InstallerLog log (temp.folder);
    for (const auto& c : cases)
    {
        const auto installer = temp.folder.getChildFile ("exit" + juce::String (c.code) + ".sh");
        mirtest::writeScript (installer, installerScript (c.code));
        EXPECT_EQ (mirapp::runInstaller (installer, temp.folder, true), c.message) << c.code;
    }
}

TEST (InstallerRunner, ZipsWithoutAUsableInstaller)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");

    // A folder whose name ends in ".sh" is not an installer.
    const auto folderOnly = downloads.getChildFile ("Tools.zip");
    writeZip (folderOnly, { { "scripts.sh/readme.txt", "not a program" } });
    EXPECT_EQ (mirapp::runInstaller (folderOnly, downloads, true),
        "The download has no installer for this system.");

    // Named like a zip, but holding no zip data: nothing is started and the unpack folder is empty.
    const auto fake = downloads.getChildFile ("Fake.zip");
    mirtest::writeScript (fake, installerScript (0));
    EXPECT_EQ (mirapp::runInstaller (fake, downloads, true), "The download is not a valid zip file.");
    EXPECT_TRUE (downloads.getChildFile ("Fake-unpacked").isDirectory());
    EXPECT_EQ (
        downloads.getChildFile ("Fake-unpacked").getNumberOfChildFiles (juce::File::findFilesAndDirectories),
        0);

    EXPECT_FALSE (log.file.exists());
}

TEST (InstallerRunner, OfTwoInstallersOnlyTheOneTheSearchFindsFirstRuns)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto archive = temp.folder.getChildFile ("Two.zip");
    writeZip (archive, { { "b/second.sh", installerScript (0) }, { "a/first.sh", installerScript (0) } });

    EXPECT_EQ (mirapp::runInstaller (archive, temp.folder, true), "");

    const auto unpacked = temp.folder.getChildFile ("Two-unpacked");
    const auto expected = unpacked.findChildFiles (juce::File::findFiles, true, "*.sh").getFirst();
    EXPECT_EQ (log.lines()[0], "ran " + expected.getFullPathName());
    EXPECT_EQ (log.lines().size(), 3);
}

TEST (InstallerRunner, SameArchiveTwiceStartsFromAnEmptyUnpackFolder)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto archive = temp.folder.getChildFile ("Again.zip");
    const auto unpacked = temp.folder.getChildFile ("Again-unpacked");

    writeZip (archive, { { "install.sh", installerScript (0) } });
    EXPECT_EQ (mirapp::runInstaller (archive, temp.folder, true), "");
    mirtest::writeScript (unpacked.getChildFile ("left-over.sh"), installerScript (9));

    EXPECT_EQ (mirapp::runInstaller (archive, temp.folder, true), "");
    EXPECT_FALSE (unpacked.getChildFile ("left-over.sh").exists());
    EXPECT_EQ (log.lines().size(), 6);
}

TEST (InstallerRunner, MissingInstallerCannotBeStarted)
{
    TempFolder temp;
    EXPECT_EQ (mirapp::runInstaller (temp.folder.getChildFile ("gone.sh"), temp.folder, true),
        "Could not start the installer.");
}

TEST (InstallerRunner, ParametersAreSeparateArgumentsAndNeverPassThroughAShell)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    const auto installer = temp.folder.getChildFile ("we ird;name $(touch pwned).sh");
    mirtest::writeScript (installer, installerScript (0));

    unsigned long code = 77;
    const auto result = mirelundRunElevatedAndWait (installer.getFullPathName().toWideCharPointer(),
        L"--silent \"two words\" ;touch$IFS/tmp/x", &code);

    EXPECT_EQ (result, 0);
    EXPECT_EQ (code, 0u);
    EXPECT_EQ (log.lines(),
        juce::StringArray (juce::Array<juce::String> { "ran " + installer.getFullPathName(), "args 3",
            "arg [--silent]", "arg [two words]", "arg [;touch$IFS/tmp/x]" }));
    EXPECT_FALSE (temp.folder.getChildFile ("pwned").exists());
}

TEST (InstallerRunner, ElevationThroughPolkitWhenNotRoot)
{
    // A child process that has given up root finds a stand-in pkexec first on its PATH.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";

    TempFolder temp;
    temp.folder.setExecutePermission (true);
    const auto installer = temp.folder.getChildFile ("install.sh");
    mirtest::writeScript (installer, "#!/bin/sh\nexit 5\n");

    struct Case
    {
        const char* name;
        const char* pkexec; // the stand-in's script, or nullptr for none on PATH
        const char* expected;
    };
    const Case cases[] = {
        { "prompt dismissed", "#!/bin/sh\nexit 126\n", "result 1" },
        { "not authorised", "#!/bin/sh\nexit 127\n", "result 2" },
        { "no pkexec at all", nullptr, "result 2" },
        { "authorised: the installer's own code", "#!/bin/sh\nexec \"$@\"\n", "result 0 code 5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bin = temp.folder.getChildFile (
            juce::String ("bin-") + juce::String (juce::Random::getSystemRandom().nextInt()));
        bin.createDirectory();
        if (c.pkexec != nullptr)
        {
            mirtest::writeScript (bin.getChildFile ("pkexec"), c.pkexec);
            bin.getChildFile ("pkexec").setExecutePermission (true);
        }
        installer.setExecutePermission (true);

        EXPECT_EQ (mirtest::runSelfAsNobody ({ "--run-elevated", installer.getFullPathName(), "--silent" },
                       bin.getFullPathName()),
            c.expected);
    }
}

TEST (InstallerRunner, DeclinedPromptAndStartFailuresHaveTheirOwnMessages)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";

    TempFolder temp;
    temp.folder.setExecutePermission (true);
    const auto bin = temp.folder.getChildFile ("bin");
    bin.createDirectory();
    mirtest::writeScript (bin.getChildFile ("pkexec"), "#!/bin/sh\nexit 126\n");
    bin.getChildFile ("pkexec").setExecutePermission (true);
    const auto installer = temp.folder.getChildFile ("install.sh");
    mirtest::writeScript (installer, "#!/bin/sh\nexit 0\n");

    EXPECT_EQ (mirtest::runSelfAsNobody (
                   { "--run-installer", installer.getFullPathName(), temp.folder.getFullPathName() },
                   bin.getFullPathName()),
        "The installation was cancelled (administrator rights are needed to install plug-ins).");
}
