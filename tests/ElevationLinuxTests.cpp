// How the Linux layer starts an installer: no shell in between, and polkit when not root.

#include "Installers.h"
#include "MessagePump.h"
#include "TestSupport.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "installer/ProgramStart.h"
#include "platform/Platform.h"
#include "platform/ProcessPosix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using mirtest::InstallerLog;
using mirtest::TempFolder;

namespace
{
// What pkexec says and ends with when polkit would let the user in with a password but no agent is
// there to ask for it, and when polkit says no.
constexpr const char* noAgent =
    "#!/bin/sh\necho 'Error creating textual authentication agent: Error opening "
    "current controlling terminal for the process (`/dev/tty'\\''): No such device "
    "or address' >&2\nexit 127\n";
constexpr const char* noAuthority = "#!/bin/sh\necho 'Error getting authority: Error initializing authority: "
                                    "Could not connect: No such file or directory' >&2\nexit 127\n";
// The words that decide the case are on the first line. A blank line and a closing sentence
// follow, so reading only the last line of stderr would miss them.
constexpr const char* notAllowed =
    "#!/bin/sh\necho 'Error executing command as another user: Not authorized' >&2\n"
    "printf '\\nThis incident has been reported.\\n' >&2\nexit 127\n";
} // namespace

TEST (InstallerRunner, ParametersAreSeparateArgumentsAndNeverPassThroughAShell)
{
    TempFolder temp;
    InstallerLog log (temp.folder);
    // A shell would split this name at the space and the semicolon and run the command inside the
    // parentheses, leaving a file called pwned.
    const auto installer = temp.folder.getChildFile ("we ird;name $(touch pwned).sh");
    mirtest::writeInstaller (installer, 0);

    // Each switch would come out differently after a shell: "two words" as two arguments, and the
    // last one as a command of its own, with $IFS turned into a blank.
    const auto run = mirapp::runElevated (installer, { "--silent", "two words", ";touch$IFS/tmp/x" });

    EXPECT_EQ (run.start, mirapp::ProgramStart::ran);
    EXPECT_EQ (run.exitCode, 0u);
    // The log holds the path the installer was run by, the number of arguments and then each one
    // in brackets. "args 3" shows that "two words" stayed whole.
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
        // What the child reports: the number of the start result, followed by the installer's exit
        // code when it ran.
        const char* expected;
    };
    const Case cases[] = {
        { "prompt dismissed", "#!/bin/sh\nexit 126\n", "result 1" },
        { "no agent to ask", noAgent, "result 5" },
        { "not allowed", notAllowed, "result 6" },
        { "no polkit service", noAuthority, "result 8" },
        { "no pkexec at all", nullptr, "result 4" },
        { "authorised: the installer's own code", "#!/bin/sh\nexec \"$@\"\n", "result 0 code 5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh folder. With a shared one, the case without pkexec would still
        // find the script left by the case before it.
        const auto bin = temp.folder.getChildFile (
            juce::String ("bin-") + juce::String (juce::Random::getSystemRandom().nextInt()));
        bin.createDirectory();
        if (c.pkexec != nullptr)
        {
            mirtest::writeScript (bin.getChildFile ("pkexec"), c.pkexec);
        }

        EXPECT_EQ (mirtest::runSelfAsNobody ({ "--run-elevated", installer.getFullPathName(), "--silent" },
                       bin.getFullPathName()),
            c.expected);

        // An install for the user alone asks nobody, whatever pkexec would say.
        EXPECT_EQ (mirtest::runSelfAsNobody ({ "--run-as-user", installer.getFullPathName(), "--silent" },
                       bin.getFullPathName()),
            "result 0 code 5");
    }
}

TEST (InstallerRunner, DeclinedPromptAndRefusalHaveTheirOwnMessages)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";

    TempFolder temp;
    temp.folder.setExecutePermission (true);
    const auto installer = temp.folder.getChildFile ("install.sh");
    // This would end with success if it ran, so a failure message can only come from the step that
    // asks for permission.
    mirtest::writeScript (installer, "#!/bin/sh\nexit 0\n");

    struct Case
    {
        const char* pkexec;
        const char* message;
    };
    // The same five refusals as in the test above, but started with --run-installer, which reports
    // the sentence shown to the user instead of a result number.
    const Case cases[] = {
        { "#!/bin/sh\nexit 126\n",
            "Nothing was changed, because the window asking for the administrator's password was closed. Try "
            "again and enter the password when asked." },
        { noAgent,
            "No window could be opened to ask for the administrator's password. Start Mirelund Audio from your "
            "desktop, then try again." },
        { notAllowed,
            "This account may not install plug-ins for all users of the computer. Ask the computer's "
            "administrator to do it." },
        { noAuthority,
            "Installing for all users needs the system's polkit service, which is not running on this computer. "
            "Ask the computer's administrator to start it, then try again." },
        { nullptr,
            "Installing for all users needs the pkexec program, which is not installed. Install the pkexec "
            "package, then try again." },
    };

    for (const auto& c : cases)
    {
        // A null script can't be streamed as text, so the case without pkexec needs a label of its
        // own.
        SCOPED_TRACE (c.pkexec != nullptr ? c.pkexec : "no pkexec");
        const auto bin = temp.folder.getChildFile ("bin-" + juce::Uuid().toString());
        bin.createDirectory();
        if (c.pkexec != nullptr)
        {
            mirtest::writeScript (bin.getChildFile ("pkexec"), c.pkexec);
        }

        EXPECT_EQ (mirtest::runSelfAsNobody (
                       { "--run-installer", installer.getFullPathName(), temp.folder.getFullPathName() },
                       bin.getFullPathName()),
            c.message);
    }
}

TEST (InstallerRunner, InstallersAndTheAppUpdateGetNoDescriptorOfTheApps)
{
    TempFolder temp;
    const auto marker = temp.folder.getChildFile ("held-open-by-the-app.txt");
    marker.replaceWithText ("x");
    // Opened the way a library might: without close-on-exec.
    const int held = ::open (marker.getFullPathName().toRawUTF8(), O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which a child normally has anyway, so the
    // marker must sit above them to prove anything. A failed open gives -1 and stops the test here
    // too.
    ASSERT_GE (held, 3);

    const auto report = temp.folder.getChildFile ("descriptors.txt");
    // $$ is the process ID of the script's shell, so the listing shows what the installer
    // inherited rather than what ls has open. The long format prints the target of each link,
    // which is where a file name would show up.
    const auto script = "#!/bin/sh\nls -l /proc/$$/fd > '" + report.getFullPathName() + "'\nexit 0\n";

    const auto elevated = temp.folder.getChildFile ("install.sh");
    mirtest::writeScript (elevated, script);
    EXPECT_EQ (mirtest::runDownloadedInstaller (elevated, temp.folder, true), "");
    // Without a report the next check would pass for the wrong reason, because an empty text
    // contains no marker either.
    ASSERT_TRUE (report.existsAsFile());
    EXPECT_FALSE (report.loadFileAsString().contains (marker.getFileName())) << report.loadFileAsString();
    EXPECT_TRUE (report.loadFileAsString().contains (elevated.getFileName())); // the check can see files
    // The second half waits for this same file to fill, so the first listing must be gone or the
    // wait would end at once with old contents.
    report.deleteFile();

    const auto detached = temp.folder.getChildFile ("app-installer.sh");
    mirtest::writeScript (detached, script);
    ASSERT_TRUE (mirapp::platform::startDetached (detached));
    // startDetached doesn't wait for the script to end, so the report is polled for. Its size is
    // tested, not its existence, because the shell creates the file empty before ls writes to it.
    ASSERT_TRUE (mirtest::runUntil ([&] { return report.getSize() > 0; }));
    juce::Thread::sleep (100); // the listing is written in one go, but give it time to finish
    EXPECT_FALSE (report.loadFileAsString().contains (marker.getFileName())) << report.loadFileAsString();

    ::close (held);
}

TEST (InstallerRunner, AFailedInstallersLastLineOfOutputEndsItsMessage)
{
    struct Case
    {
        const char* name;
        const char* script;
        const char* message;
    };
    // The message takes the last line that has visible text, from either stream, without colour
    // codes. "Error: not enough space in /opt/vst3" gets a full stop added, while "Disk full!"
    // already has an end mark and gets none. A carriage return starts a new line as well, so
    // "Copying 90%" gives way to "Broken pipe". The 8388608 bytes are one unbroken line, far more
    // than a pipe holds: the installer would block for good if its output were not read while it
    // runs.
    const Case cases[] = {
        { "its explanation on stderr, coloured",
            "echo 'Copying files...'\nprintf '\\033[31mError: not enough space in /opt/vst3\\033[0m\\n\\n' >&2\nexit 3",
            "The installer stopped with error 3: Error: not enough space in /opt/vst3." },
        { "a sentence keeps its own end", "echo 'Disk full!'\nexit 4",
            "The installer stopped with error 4: Disk full!" },
        { "silent", "exit 2", "The installer stopped with error 2." },
        { "only blanks", "printf '   \\n\\t\\n\\r\\n'\nexit 2", "The installer stopped with error 2." },
        { "progress counters: the last state", "printf 'Copying 10%%\\rCopying 90%%\\rBroken pipe'\nexit 5",
            "The installer stopped with error 5: Broken pipe." },
        { "success says nothing", "echo 'All done, but warnings.'\nexit 0", "" },
        { "8 MiB of output without a pause, then its words",
            "head -c 8388608 /dev/zero | tr '\\0' 'x'\necho\necho 'Out of luck'\nexit 6",
            "The installer stopped with error 6: Out of luck." },
    };

    TempFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto installer = temp.folder.getChildFile ("install.sh");
        mirtest::writeScript (installer, juce::String ("#!/bin/sh\n") + c.script + "\n");
        EXPECT_EQ (mirapp::runInstallerProgram (installer, { mirapp::standardSwitches().silent },
                       mirapp::InstallScope::allUsers),
            c.message);
    }
}

TEST (InstallerRunner, AnInstallerMakesFilesWithTheUsualModesWhateverUmaskTheAppHas)
{
    TempFolder temp;
    const auto report = temp.folder.getChildFile ("umask.txt");
    const auto installer = temp.folder.getChildFile ("install.sh");
    // Without an argument, umask prints the mask in force, so the report shows what the installer
    // was given.
    mirtest::writeScript (installer, "#!/bin/sh\numask > '" + report.getFullPathName() + "'\nexit 0\n");

    // With 0000 files could be written by everyone, with 0077 other users could not read what was
    // installed, and 0022 is the usual mask. All three must give the installer 0022.
    for (const mode_t appUmask : { 0000u, 0077u, 0022u })
    {
        SCOPED_TRACE (appUmask);
        // A report from the previous round would otherwise hide an installer that didn't run.
        report.deleteFile();
        // The mask belongs to the whole process, so the old one is kept and put back before
        // anything is checked, whatever the installer returned.
        const auto before = ::umask (appUmask);
        const auto error = mirtest::runDownloadedInstaller (installer, temp.folder, true);
        ::umask (before);
        EXPECT_EQ (error, "");
        EXPECT_EQ (report.loadFileAsString().trim(), "0022");
    }
}

TEST (InstallerRunner, AnInstallerStartsWithACleanEnvironmentOfKnownVariables)
{
    // What the app was started with reaches no installer, as root or through pkexec: not a planted
    // search path or library folder, not a shell's start file, nothing unknown; the locale does
    // when it names one.
    TempFolder temp;
    temp.folder.setExecutePermission (true); // reachable by nobody
    const auto planted = temp.folder.getChildFile ("planted");
    // The installer runs as root in one half of the test and as nobody in the other, so both need
    // to be able to write here.
    const auto reports = temp.folder.getChildFile ("reports");
    planted.createDirectory();
    reports.createDirectory();
    ::chmod (reports.getFullPathName().toRawUTF8(), 0777);
    const auto report = reports.getChildFile ("environment.txt");
    const auto installer = temp.folder.getChildFile ("install.sh");
    mirtest::writeScript (installer, "#!/bin/sh\nenv > '" + report.getFullPathName() + "'\nexit 0\n");
    const auto pkexec = temp.folder.getChildFile ("bin/pkexec");
    pkexec.getParentDirectory().createDirectory();
    // Runs its arguments without changing the user, so what it starts is still nobody. That is why
    // the second check below expects that name in USER.
    mirtest::writeScript (pkexec, "#!/bin/sh\nexec \"$@\"\n");

    // The real PATH stays behind the planted folder so that programs are still found while the
    // test runs. LC_TIME holds a path instead of the name of a locale and must be dropped, whereas
    // LANG names one and must arrive.
    const std::pair<const char*, juce::String> appEnvironment[] = {
        { "PATH", planted.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}) },
        { "LD_LIBRARY_PATH", planted.getFullPathName() },
        { "BASH_ENV", planted.getChildFile ("start.sh").getFullPathName() },
        { "MIRELUND_PLANTED", "1" },
        { "LANG", "C.UTF-8" },
        { "LC_TIME", "../../" + planted.getFullPathName() },
    };
    // The values to put back at the end. A variable that was not set is remembered as an empty
    // string.
    juce::StringPairArray before;
    for (const auto& [name, value] : appEnvironment)
    {
        before.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));
        mirtest::setEnvironment (name, value);
    }

    // Splits each line at its first equals sign only, so a value that contains another one stays
    // complete.
    const auto environmentSeen = [&]
    {
        juce::StringPairArray seen;
        juce::StringArray lines;
        report.readLines (lines);
        for (const auto& line : lines)
            if (line.isNotEmpty())
                seen.set (line.upToFirstOccurrenceOf ("=", false, false),
                    line.fromFirstOccurrenceOf ("=", false, false));
        return seen;
    };
    // An empty checkedFrom means that the variable must be absent: it is then missing from the
    // known names, and looking it up gives an empty string.
    const auto check = [&] (const juce::String& user, const juce::String& checkedFrom = {})
    {
        const auto seen = environmentSeen();
        juce::StringArray known { "PATH", "HOME", "USER", "LOGNAME", "SHELL", "LANG", "PWD" };
        if (checkedFrom.isNotEmpty())
            known.add (mirapp::platform::checkedFromVariable);
        for (const auto& name : seen.getAllKeys())
            EXPECT_TRUE (known.contains (name)) << name << "=" << seen[name];
        EXPECT_EQ (seen[mirapp::platform::checkedFromVariable], checkedFrom);
        EXPECT_EQ (seen["PATH"], "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
        EXPECT_EQ (seen["USER"], user);
        EXPECT_EQ (seen["LANG"], "C.UTF-8");
    };

    {
        SCOPED_TRACE ("as root");
        if (::geteuid() == 0)
        {
            EXPECT_EQ (mirtest::runDownloadedInstaller (installer, temp.folder, true), "");
            check ("root");
            // It starts beside itself, never in the folder the app was started from.
            EXPECT_EQ (environmentSeen()["PWD"], temp.folder.getFullPathName());
        }
    }
    {
        SCOPED_TRACE ("through pkexec, as a user who is not root");
        // The report from the first half belongs to root, and nobody could not overwrite it. Left
        // in place, it would also be read as the result of this run.
        report.deleteFile();
        if (::geteuid() == 0)
        {
            EXPECT_EQ (
                mirtest::runSelfAsNobody ({ "--run-elevated", installer.getFullPathName(), "--silent" },
                    pkexec.getParentDirectory().getFullPathName()),
                "result 0 code 0");
            // Through pkexec one more variable is allowed, and it must name the file that the
            // installer was started from.
            check ("nobody", installer.getFullPathName());
        }
    }

    // Comes before the skip, which leaves the test at once and would otherwise leak the planted
    // variables into later tests.
    for (const auto& [name, value] : appEnvironment)
        mirtest::setEnvironment (name, before[name]);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run an installer without a password prompt";
}

TEST (InstallerRunner, WhatRunsElevatedIsTheCheckedDownloadEvenIfTheUsersFilesChangeDuringThePrompt)
{
    // A process of the user's own changes the download, or what was unpacked from it, while the
    // password is typed: what runs as root is the elevated side's own copy of the checked download.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";

    TempFolder temp;
    temp.folder.setExecutePermission (true);
    const auto shared = temp.folder.getChildFile ("shared"); // the user's: nobody may change it
    shared.createDirectory();
    ::chmod (shared.getFullPathName().toRawUTF8(), 0777);
    const auto reports = shared.getChildFile ("reports");
    const auto signals = shared.getChildFile ("signals");
    const auto bin = temp.folder.getChildFile ("bin");
    bin.createDirectory();
    // The stand-in prompt waits until the test has done its worst.
    mirtest::writeScript (bin.getChildFile ("pkexec"),
        "#!/bin/sh\ntouch '" + signals.getFullPathName() + "/asked'\nwhile [ ! -e '"
            + signals.getFullPathName() + "/answered' ]; do sleep 0.02; done\nexec \"$@\"\n");

    // Writes two lines, the path it was run by and its working folder, which the end of the loop
    // compares.
    const juce::String good =
        "#!/bin/sh\n{ echo \"$0\"; pwd; } > '" + reports.getFullPathName() + "/good'\nexit 0\n";
    const juce::String bad = "#!/bin/sh\ntouch '" + reports.getFullPathName() + "/bad'\nexit 0\n";

    // Which file is replaced between the moment the prompt appears and the moment it is answered.
    enum class Swap
    {
        nothing,
        theDownload,
        whatWasUnpacked
    };
    struct Case
    {
        const char* name;
        bool zip;
        Swap swap;
        // Programs go through --run-elevated and report a result number. Archives go through
        // --run-installer and report a message, which is empty on success.
        const char* expected;
        bool goodRuns;
    };
    // Held in a variable because the table keeps only a pointer to its characters.
    const juce::String changed =
        "Nothing was run, because the installer was changed on this computer after it was checked. Try again.";
    // Swapping the download stops the run, but swapping the unpacked installer changes nothing:
    // the elevated side unpacks the download again for itself, so the good script still runs.
    const Case cases[] = {
        { "a program, left alone", false, Swap::nothing, "result 0 code 0", true },
        { "a program, swapped", false, Swap::theDownload, "result 7", false },
        { "an archive, left alone", true, Swap::nothing, "", true },
        { "an archive, swapped", true, Swap::theDownload, changed.toRawUTF8(), false },
        { "an archive whose unpacked installer is swapped", true, Swap::whatWasUnpacked, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both must start empty. An old "answered" would let the prompt through before the swap,
        // and an old "good" would count as a run.
        for (const auto& folder : { reports, signals })
        {
            folder.deleteRecursively();
            folder.createDirectory();
            ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
        }
        const auto downloads = shared.getChildFile ("Downloads");
        downloads.deleteRecursively();
        downloads.createDirectory();
        ::chown (downloads.getFullPathName().toRawUTF8(), 65534, 65534);
        const auto download = downloads.getChildFile (c.zip ? "alpha.zip" : "alpha.bin");
        // Works out where the app will unpack the archive. Nothing is there yet; the file is
        // expected to exist by the time the prompt appears.
        const auto unpacked = mirapp::unpackFolderFor (download, downloads).getChildFile ("P/install.sh");
        if (c.zip)
            mirtest::writeZip (download, { { "P/install.sh", good.toStdString() } });
        else
            mirtest::writeScript (download, good);
        ::chown (download.getFullPathName().toRawUTF8(), 65534, 65534);

        // Written by the thread below and read only after join, so it needs no lock.
        juce::String said;
        // runSelfAsNobody returns only when the child has finished, and the child waits for an
        // answer from this test, so it has to run on a thread of its own.
        std::thread child (
            [&]
            {
                said = c.zip ? mirtest::runSelfAsNobody (
                           { "--run-installer", download.getFullPathName(), downloads.getFullPathName() },
                           bin.getFullPathName())
                             : mirtest::runSelfAsNobody (
                                 { "--run-elevated", download.getFullPathName(), "--silent" },
                                 bin.getFullPathName());
            });
        // The outcome is kept and asserted only after join. Leaving the test here would destroy a
        // thread that is still joinable, which ends the whole process.
        const bool asked = mirtest::runUntil ([&] { return signals.getChildFile ("asked").exists(); }, 20000);
        if (c.swap == Swap::theDownload && c.zip)
            mirtest::writeZip (download, { { "P/install.sh", bad.toStdString() } });
        else if (c.swap == Swap::theDownload)
            mirtest::writeScript (download, bad);
        else if (c.swap == Swap::whatWasUnpacked)
            mirtest::writeScript (unpacked, bad);
        signals.getChildFile ("answered").create();
        child.join();
        ASSERT_TRUE (asked);

        EXPECT_EQ (said, c.expected);
        EXPECT_FALSE (reports.getChildFile ("bad").exists());
        EXPECT_EQ (reports.getChildFile ("good").exists(), c.goodRuns);
        if (c.goodRuns)
        {
            // It ran from a folder of its own, which is gone now; never from the user's files.
            juce::StringArray ran;
            reports.getChildFile ("good").readLines (ran);
            EXPECT_TRUE (ran[0].contains ("/mirelund-checked-")) << ran[0];
            // For an archive, ".../mirelund-checked-1/alpha-unpacked/P/install.sh" is cut to
            // ".../mirelund-checked-1". A program lies directly in that folder, so its parent is
            // enough.
            const auto own = c.zip ? ran[0].upToFirstOccurrenceOf ("/alpha-unpacked", false, false)
                                   : juce::File (ran[0]).getParentDirectory().getFullPathName();
            // The second line is the working folder, which must be that private folder and not the
            // one the user's download is in.
            EXPECT_EQ (ran[1], own);
            EXPECT_FALSE (juce::File (own).exists());
        }
    }
}
