// The Windows branch of the installer runner and the platform seam, run for real under Wine with a
// real Windows program standing in for an installer.
//
// What Wine cannot show: the elevation prompt. Wine runs the "runas" verb without asking, so the
// declined prompt (ERROR_CANCELLED, start result 1) is not tested here; it is not faked either.

#include <windows.h>

#include "installer/InstallerRunner.h"
#include "installer/Platform.h"

#include <gtest/gtest.h>

namespace
{
struct Folder
{
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("mirelund-" + juce::Uuid().toString());
};

juce::File fakeInstaller()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getSiblingFile (MIRELUND_FAKE_INSTALLER);
}

/** A copy of the stand-in installer that exits with the given code. */
juce::File installerExitingWith (const juce::File& folder, juce::uint32 code)
{
    const auto copy = folder.getChildFile ("install-" + juce::String (code) + ".exe");
    fakeInstaller().copyFileTo (copy);
    return copy;
}

/** Points MIRELUND_TEST_LOG at a fresh file while it lives. */
struct Log
{
    explicit Log (const juce::File& folder)
        : file (folder.getChildFile ("installer.log"))
    {
        SetEnvironmentVariableW (L"MIRELUND_TEST_LOG", file.getFullPathName().toWideCharPointer());
    }
    ~Log() { SetEnvironmentVariableW (L"MIRELUND_TEST_LOG", nullptr); }
    juce::StringArray lines() const
    {
        juce::StringArray result;
        file.readLines (result);
        result.removeEmptyStrings();
        return result;
    }
    juce::File file;
};
} // namespace

TEST (WindowsPlatform, ThisSystemsKeyPatternAndSilentParameter)
{
    EXPECT_EQ (mirapp::platform::downloadKey(), "windows");
    EXPECT_EQ (mirapp::platform::systemWord(), "windows");
    EXPECT_EQ (mirapp::platform::installerPattern(), "*.exe");
    EXPECT_EQ (mirapp::platform::silentParameter(), "/S");
    ASSERT_TRUE (fakeInstaller().existsAsFile()) << fakeInstaller().getFullPathName();
}

TEST (WindowsInstallerRunner, ExitCodesBecomeMessagesAndTheHighBitReadsNegative)
{
    struct Case
    {
        juce::uint32 code;
        const char* message;
    };
    const Case cases[] = {
        { 0, "" },
        { 1, "The installer stopped with error 1." },
        { 2, "The installer stopped with error 2." },
        { 0xC0000005u, "The installer stopped with error -1073741819." },
    };

    Folder temp;
    Log log (temp.folder);
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::runInstaller (installerExitingWith (temp.folder, c.code), temp.folder, true),
            c.message)
            << c.code;
    EXPECT_EQ (log.lines().size(), 4);
}

TEST (WindowsInstallerRunner, SilentSendsSlashSAndOtherwiseNoParameters)
{
    Folder temp;
    Log log (temp.folder);
    const auto installer = installerExitingWith (temp.folder, 0);

    EXPECT_EQ (mirapp::runInstaller (installer, temp.folder, true), "");
    EXPECT_EQ (mirapp::runInstaller (installer, temp.folder, false), "");

    const auto lines = log.lines();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].trimEnd().endsWith (" /S")) << lines[0];
    EXPECT_FALSE (lines[1].contains ("/S")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("install-0.exe")) << lines[1];
}

TEST (WindowsInstallerRunner, InstallerNestedInAZipIsFoundAndRun)
{
    Folder temp;
    Log log (temp.folder);
    const auto archive = temp.folder.getChildFile ("Plugin-1.0.zip");
    {
        juce::ZipFile::Builder builder;
        builder.addFile (fakeInstaller(), 9, "Setup/x64/install-0.exe");
        builder.addEntry (new juce::MemoryInputStream ("read me", 7, true), 9, "README.txt",
            juce::Time::getCurrentTime());
        juce::FileOutputStream out (archive);
        builder.writeToStream (out, nullptr);
    }

    EXPECT_EQ (mirapp::runInstaller (archive, temp.folder, true), "");
    ASSERT_EQ (log.lines().size(), 1);
    EXPECT_TRUE (log.lines()[0].contains ("Plugin-1.0-unpacked\\Setup\\x64\\install-0.exe"))
        << log.lines()[0];
}

TEST (WindowsInstallerRunner, FailuresBeforeAndAtTheStart)
{
    Folder temp;
    EXPECT_EQ (mirapp::runInstaller (temp.folder.getChildFile ("missing.exe"), temp.folder, true),
        "Could not start the installer.");

    const auto fake = temp.folder.getChildFile ("Fake.zip");
    fake.replaceWithText ("not a zip");
    EXPECT_EQ (mirapp::runInstaller (fake, temp.folder, true), "The download is not a valid zip file.");

    unsigned long code = 77;
    EXPECT_EQ (
        mirelundRunElevatedAndWait (
            temp.folder.getChildFile ("missing.exe").getFullPathName().toWideCharPointer(), L"/S", &code),
        2);
    EXPECT_EQ (code, 77u); // untouched when nothing started
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
