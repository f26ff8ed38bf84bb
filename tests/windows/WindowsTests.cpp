// What only the Windows branch has: this system's names and the elevated start's own results, run
// for real under Wine. The store client, account file, downloader, installer runner and catalogue
// rule tables that Linux runs too are compiled into this program from their shared sources.
//
// What Wine cannot show: the elevation prompt. Wine runs the "runas" verb without asking, so the
// declined prompt (ERROR_CANCELLED, start result 1) is not tested here; it is not faked either.

#include "HttpTestServer.h"
#include "Installers.h"
#include "MessagePump.h"
#include "RescanClock.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "data/ShownPath.h"
#include "installer/CheckedRun.h"
#include "installer/ComputerWord.h"
#include "installer/ElevatedPlacing.h"
#include "installer/InstallPipeline.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "installer/ProgramStart.h"
#include "installer/ProgramStartWindows.h"
#include "installer/Unpacker.h"
#include "model/ProductFilter.h"
#include "model/ProductRules.h"
#include "model/StoreModel.h"
#include "platform/DesktopNotifier.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <windows.h>

#include <shellapi.h>

TEST (WindowsPlatform, ThisSystemsKeyPatternAndSilentParameter)
{
    EXPECT_EQ (mirapp::platform::downloadKey(), "windows");
    EXPECT_EQ (mirapp::platform::systemWord(), "Windows");
    EXPECT_EQ (mirapp::thisSystemsInstallerNaming().pattern, "*.exe");
    EXPECT_EQ (mirapp::standardSwitches().silent, "/S");
    EXPECT_EQ (mirapp::standardSwitches().user, "/CURRENTUSER");
}

TEST (WindowsPlatform, DataFolderIsInTheRoamingProfile)
{
    // The system's place; the tests' own is elsewhere (ScopedDataFolder).
    const auto place = mirapp::platform::applicationDataDirectory();
    EXPECT_EQ (place, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    EXPECT_TRUE (place.getFullPathName().containsIgnoreCase ("\\AppData\\Roaming"))
        << place.getFullPathName();
    EXPECT_FALSE (mirapp::dataFolder().isAChildOf (place));
}

TEST (WindowsPlatform, StartResultsAndEachArgumentArrivesAsItWasGiven)
{
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto installer = temp.folder.getChildFile ("install.exe");
    mirtest::writeInstaller (installer, 7);
    using mirapp::ProgramStart;

    auto run = mirapp::runElevated (installer, { "/S" });
    EXPECT_EQ (run.start, ProgramStart::ran);
    EXPECT_EQ (run.exitCode, 7u);
    EXPECT_EQ (mirapp::runElevated (temp.folder.getChildFile ("missing.exe"), { "/S" }).start,
        ProgramStart::notStarted);

    // A file that is named like a program but is none cannot be started either.
    const auto notAProgram = temp.folder.getChildFile ("broken.exe");
    notAProgram.replaceWithText ("not a program");
    EXPECT_EQ (mirapp::runElevated (notAProgram, { "/S" }).start, ProgramStart::notStarted);

    // No arguments, then arguments that the command line must quote to keep them whole.
    EXPECT_EQ (mirapp::runElevated (installer, {}).start, ProgramStart::ran);
    EXPECT_EQ (mirapp::runElevated (installer, { "two words", "a\"b", "ends\\", "c:\\x y\\", "" }).start,
        ProgramStart::ran);
    EXPECT_EQ (log.lines(),
        juce::StringArray (juce::Array<juce::String> { "ran " + installer.getFullPathName(), "args 1",
            "arg [/S]", "ran " + installer.getFullPathName(), "args 0", "ran " + installer.getFullPathName(),
            "args 5", "arg [two words]", "arg [a\"b]", "arg [ends\\]", "arg [c:\\x y\\]", "arg []" }));
}

TEST (WindowsPlatform, AnInstallForTheUserAloneRunsWithoutThePromptAndSaysSo)
{
    // The system's environment as for an elevated start, the arguments whole, and the switch last.
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto installer = temp.folder.getChildFile ("setup for me.exe");
    mirtest::writeInstaller (installer, 3);
    mirtest::setEnvironment ("MIRELUND_PLANTED", "by the app's caller");

    EXPECT_EQ (
        mirapp::runInstallerProgram (installer, { "/S", "two words" }, mirapp::InstallScope::currentUser),
        "The installer stopped with error 3.");
    mirtest::setEnvironment ("MIRELUND_PLANTED", {});
    EXPECT_EQ (log.lines(),
        juce::StringArray (juce::Array<juce::String> { "ran " + installer.getFullPathName(), "args 3",
            "arg [/S]", "arg [two words]", "arg [/CURRENTUSER]" }));
    EXPECT_EQ (mirapp::runAsUser (temp.folder.getChildFile ("missing.exe"), {}).start,
        mirapp::ProgramStart::notStarted);
}

TEST (WindowsPlatform, TheCommandLineQuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        juce::StringArray arguments;
        std::wstring line;
    };
    const Case cases[] = {
        { {}, L"" },
        { { "/S" }, L"/S" },
        { { "/S", "--uninstall" }, L"/S --uninstall" },
        { { "two words" }, L"\"two words\"" },
        { { "" }, L"\"\"" },
        { { "a\"b" }, L"\"a\\\"b\"" },
        { { "c:\\dir\\" }, L"c:\\dir\\" },       // backslashes alone stay as they are
        { { "c:\\x y\\" }, L"\"c:\\x y\\\\\"" }, // doubled before the closing quote
        { { "tab\there" }, L"\"tab\there\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::platform::commandLineArguments (c.arguments), c.line)
            << c.arguments.joinIntoString ("|");

    // An NSIS uninstaller's folder is the rest of its line, quotes and all: it goes unquoted, last.
    EXPECT_EQ (mirapp::platform::installerCommandLine ({ "/S", "_?=C:\\Program Files\\Foo Verb" }),
        L"/S _?=C:\\Program Files\\Foo Verb");
    EXPECT_EQ (mirapp::platform::installerCommandLine ({ "_?=x", "/S" }), L"_?=x /S");
    EXPECT_EQ (mirapp::platform::installerCommandLine ({ "two words" }), L"\"two words\"");
}

TEST (WindowsPlatform, AnInstallerStartsWithTheEnvironmentTheSystemGivesNotTheApps)
{
    // Planted in the app's environment: a program the app starts as itself inherits it, an
    // installer does not (through the prompt the system gives it the user's own; already elevated,
    // the app gives it the same).
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto installer = temp.folder.getChildFile ("install.exe");
    mirtest::writeInstaller (installer, 0);
    mirtest::setEnvironment ("MIRELUND_PLANTED", "by the app's caller");

    juce::ChildProcess inheriting;
    ASSERT_TRUE (inheriting.start (installer.getFullPathName()));
    inheriting.waitForProcessToFinish (20000);
    EXPECT_TRUE (log.lines().contains ("planted by the app's caller")) << log.lines().joinIntoString (" | ");

    log.file.deleteFile();
    const auto run = mirapp::runElevated (installer, { "/S" });
    EXPECT_EQ (run.start, mirapp::ProgramStart::ran);
    EXPECT_EQ (run.exitCode, 0u);
    mirtest::setEnvironment ("MIRELUND_PLANTED", {});
    EXPECT_EQ (log.lines(), juce::StringArray (juce::Array<juce::String> {
                                "ran " + installer.getFullPathName(), "args 1", "arg [/S]" }));
    EXPECT_FALSE (mirapp::platform::cleanEnvironmentBlock().empty());
}

TEST (WindowsPlatform, TheShellIsAskedToRunAsAdministratorAndWait)
{
    const wchar_t* file = L"C:\\Downloads\\Setup.exe";
    for (const wchar_t* parameters : { L"/S", L"", static_cast<const wchar_t*> (nullptr) })
    {
        const auto request = mirapp::platform::elevatedStartRequest (file, parameters);
        EXPECT_EQ (request.cbSize, sizeof (SHELLEXECUTEINFOW));
        EXPECT_EQ (request.fMask, (ULONG) (SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC));
        EXPECT_EQ (request.hwnd, nullptr);
        EXPECT_EQ (std::wstring (request.lpVerb), L"runas");
        EXPECT_EQ (request.lpFile, file);
        EXPECT_EQ (request.lpDirectory, nullptr);
        EXPECT_EQ (request.nShow, SW_SHOWNORMAL);
        EXPECT_EQ (request.hInstApp, nullptr);
        EXPECT_EQ (request.lpIDList, nullptr);
        EXPECT_EQ (request.lpClass, nullptr);
        EXPECT_EQ (request.hkeyClass, nullptr);
        EXPECT_EQ (request.dwHotKey, 0u);
        EXPECT_EQ (request.hIcon, nullptr);
        EXPECT_EQ (request.hProcess, nullptr);
        if (parameters != nullptr && *parameters != 0)
            EXPECT_EQ (request.lpParameters, parameters);
        else
            EXPECT_EQ (request.lpParameters, nullptr);
    }
}

TEST (WindowsUnpack, NamesWindowsWouldReadAsSomethingElseRefuseTheArchive)
{
    mirtest::TempFolder temp;
    const auto archive = temp.folder.getChildFile ("a.zip");
    const auto folder = temp.folder.getChildFile ("out");
    const juce::String outside = mirapp::unpackMessage::badName;

    struct Case
    {
        juce::String name;
        juce::String expected;
    };
    const Case cases[] = {
        { "plain/name.txt", "" },
        { "with space/and.dots.txt", "" },
        { "stream.txt:hidden", outside },
        { "NUL", outside },
        { "nul.txt", outside },
        { "Folder/COM1.dll", outside },
        { "LPT9", outside },
        { "CONOUT$", outside },
        { "trailing.", outside },
        { "trailing /x.txt", outside },
        { "quote\"d.txt", outside },
        { "star*.txt", outside },
        { juce::String::repeatedString ("n", 255), "" },
        { juce::String::repeatedString ("n", 256), outside },
        { juce::String::repeatedString ("d", 220) + "/install.exe", "" },
        { juce::String::repeatedString ("d", 250) + "/" + juce::String::repeatedString ("e", 250) + "/x.exe",
            "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        folder.createDirectory();
        mirtest::writeZip (archive, { { c.name, "data" } });
        EXPECT_EQ (mirapp::unpackArchive (archive, folder), c.expected);
        if (c.expected.isEmpty())
        {
            EXPECT_EQ (folder.getChildFile (c.name).loadFileAsString(), "data");
        }
    }
}

TEST (WindowsPlatform, ATreeLongerThanAnyPlainPathIsDeleted)
{
    mirtest::TempFolder temp;
    const auto downloads = temp.folder.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());
    ASSERT_TRUE (temp.folder.getChildFile ("keep.txt").replaceWithText ("keep"));

    // 40 folders of 60 characters: far past MAX_PATH, reachable only through extended paths.
    auto path = "\\\\?\\" + downloads.getFullPathName();
    for (int depth = 0; depth < 40; ++depth)
    {
        path << "\\" << juce::String::repeatedString ("d", 60);
        ASSERT_TRUE (::CreateDirectoryW (path.toWideCharPointer(), nullptr));
        const auto file = ::CreateFileW ((path + "\\file.bin").toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
        ASSERT_NE (file, INVALID_HANDLE_VALUE);
        ::CloseHandle (file);
    }

    EXPECT_TRUE (mirapp::platform::deleteTree (downloads));
    EXPECT_FALSE (downloads.exists());
    EXPECT_EQ (temp.folder.getChildFile ("keep.txt").loadFileAsString(), "keep");
    EXPECT_TRUE (mirapp::platform::deleteTree (downloads)); // nothing there: nothing to do
}

namespace juce
{
// The hidden window that JUCE's messages from other threads are posted to.
extern HWND juce_messageWindowHandle;
} // namespace juce

int main (int argc, char** argv)
{
    // The elevated side of a run through the prompt, as the app's own program is.
    if (const auto code = mirapp::checkedRunMain (argc, argv))
        return *code;

    // This thread is the message thread: the model's work comes back to it, as in the app.
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    if (juce::juce_messageWindowHandle == nullptr)
    {
        std::fprintf (stderr, "No window can be made here (under Wine: no display and no null graphics "
                              "driver), so no message from another thread would arrive.\n");
        return 1;
    }
    // The tests get a data folder of their own; the user's is never touched.
    const mirtest::ScopedDataFolder data;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

// The shell tells the notifier's message-only window of clicks with this message; Wine shows no
// notification area without a desktop, so the shell's messages are sent here as it would send them.
// Paths past the 260 characters of plain Windows paths unpack, and are not taken for an archive
// that climbs out; an installer deeper than Windows can start a program from is said to be so.
TEST (WindowsUnpack, AnInstallerBelowLongFolderNamesRunsOrIsSaidToLieTooDeep)
{
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    mirtest::writeInstaller (temp.folder.getChildFile ("program.exe"), 0);
    const auto program = mirtest::readBytes (temp.folder.getChildFile ("program.exe"));

    const auto archive = temp.folder.getChildFile ("deep.zip");
    const auto startable = juce::String::repeatedString ("d", 150) + "/install.exe";
    mirtest::writeZip (archive, { { startable, program } });
    ASSERT_LT (
        mirapp::unpackFolderFor (archive, temp.folder).getChildFile (startable).getFullPathName().length(),
        MAX_PATH);
    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true), "");
    EXPECT_EQ (log.lines().size(), 3);

    log.file.deleteFile();
    const auto deep = juce::String::repeatedString ("d", 220) + "/" + juce::String::repeatedString ("e", 200);
    mirtest::writeZip (archive, { { deep + "/install.exe", program }, { deep + "/readme.txt", "read me" } });
    EXPECT_EQ (mirtest::runDownloadedInstaller (archive, temp.folder, true),
        juce::String (mirapp::installerTooDeep));
    EXPECT_FALSE (log.file.exists());
}

// After a restart, the installer the app stopped waiting for may still run from the downloads
// folder; Windows keeps its files from going. The next install of it says so and fetches nothing.
TEST (WindowsInstall, AnEarlierInstallerStillRunningIsSaidSoAndNothingIsFetched)
{
    const auto archive = mirtest::zipWithInstaller (0);
    int requests = 0;
    mirtest::HttpTestServer cdn;
    cdn.on ("/plugin.zip",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        {
            ++requests;
            answer.send (200, "application/zip", archive);
        });
    cdn.start();

    mirtest::TempFolder temp;
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const mirapp::InstallerSource source { cdn.url ("/plugin.zip"), {}, downloads,
        mirapp::downloadNameFor ("plugin") };
    const auto unpackFolder = mirapp::unpackFolderFor (source.target(), downloads);
    const auto running = unpackFolder.getChildFile ("P/install.exe");
    mirtest::writeInstaller (running, 0);

    // Open as a running program's image is: readable by others, never deleted under it.
    const auto held = CreateFileW (running.getFullPathName().toWideCharPointer(), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (held, INVALID_HANDLE_VALUE);
    juce::File installer;
    EXPECT_EQ (mirapp::fetchInstaller (source, unpackFolder, nullptr, installer),
        juce::String (mirapp::earlierInstallerRunning));
    EXPECT_EQ (requests, 0);
    CloseHandle (held);

    // Once it has ended, the same install goes through.
    EXPECT_EQ (mirapp::fetchInstaller (source, unpackFolder, nullptr, installer), "");
    EXPECT_EQ (requests, 1);
    EXPECT_TRUE (installer.existsAsFile());
}

TEST (WindowsNotifier, ABalloonOrIconClickReachesTheAppAndNothingElseDoes)
{
    constexpr UINT trayMessage = WM_APP + 17;
    int clicks = 0;
    {
        mirapp::platform::DesktopNotifier notifier ([&] { ++clicks; });
        // Longer than the balloon's fields: cut to fit.
        notifier.show (juce::String::repeatedString ("Aurora Reverb ", 20),
            juce::String::repeatedString ("body ", 200));

        const auto window = FindWindowExW (HWND_MESSAGE, nullptr, L"MirelundAudioNotifier", nullptr);
        ASSERT_NE (window, nullptr);
        for (const int event : { NIN_BALLOONSHOW, NIN_BALLOONTIMEOUT, NIN_BALLOONHIDE, WM_MOUSEMOVE })
            SendMessageW (window, trayMessage, 0, MAKELPARAM (event, 1));
        EXPECT_EQ (clicks, 0);

        SendMessageW (window, trayMessage, 0, MAKELPARAM (NIN_BALLOONUSERCLICK, 1));
        EXPECT_EQ (clicks, 1);
        SendMessageW (window, trayMessage, 0, MAKELPARAM (NIN_SELECT, 1));
        EXPECT_EQ (clicks, 2);
    }
    // Gone with the notifier: nothing is left to hear a late message.
    EXPECT_EQ (FindWindowExW (HWND_MESSAGE, nullptr, L"MirelundAudioNotifier", nullptr), nullptr);
}

namespace
{
const juce::String uninstallKeys = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

/** Writes the uninstall entry Mirelund.ID with this QuietUninstallString (REG_EXPAND_SZ when asked)
    into the hive, in the 64-bit view or the 32-bit one. */
void registerEntry (HKEY hive, const juce::String& id, const juce::String& command, bool expandable = false,
    REGSAM view = KEY_WOW64_64KEY)
{
    HKEY entry = nullptr;
    const auto key = uninstallKeys + mirapp::uninstallEntryNameOf (id, {});
    ASSERT_EQ (RegCreateKeyExW (hive, key.toWideCharPointer(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                   &entry, nullptr),
        ERROR_SUCCESS);
    const auto bytes = (DWORD) ((size_t) (command.length() + 1) * sizeof (wchar_t));
    RegSetValueExW (entry, L"QuietUninstallString", 0, expandable ? REG_EXPAND_SZ : REG_SZ,
        (const BYTE*) command.toWideCharPointer(), bytes);
    RegCloseKey (entry);
}

void unregisterEntry (HKEY hive, const juce::String& id, REGSAM view = KEY_WOW64_64KEY)
{
    const auto key = uninstallKeys + mirapp::uninstallEntryNameOf (id, {});
    RegDeleteKeyExW (hive, key.toWideCharPointer(), view, 0);
}

/** The stand-in installer that registers (and, with /UNINSTALL, unregisters) the product id. */
void writeRegisteringInstaller (const juce::File& file, juce::uint32 exitCode, const juce::String& id)
{
    auto program = mirtest::installerProgram (exitCode);
    const std::string slot = "MIRELUND-REGISTER:";
    const auto at = program.find (slot);
    ASSERT_NE (at, std::string::npos);
    const auto text = id.toStdString();
    program.replace (at + slot.size(), text.size() + 1, text.c_str(), text.size() + 1);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (program.data(), program.size());
}
} // namespace

// Where an installer registered its uninstaller: the machine's entries for all users (64- or 32-bit
// view), the user's for the user alone, never a user's entry run with administrator rights.
TEST (WindowsRemoval, TheRegisteredUninstallerIsReadFromTheEntryOfItsScope)
{
    const auto system = juce::File::getSpecialLocation (juce::File::windowsSystemDirectory);
    struct Case
    {
        const char* name;
        HKEY hive;
        REGSAM view;
        juce::String command;
        bool forUser, expandable;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "the machine's entry", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "\"C:\\Plug Ins\\un install.exe\" /S",
            false, false, { "C:\\Plug Ins\\un install.exe", "/S" } },
        { "a 32-bit installer's entry", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "C:\\P\\u.exe /S /x=\"a b\"",
            false, false, { "C:\\P\\u.exe", "/S", "/x=a b" } },
        { "the user's entry for the user", HKEY_CURRENT_USER, KEY_WOW64_64KEY, "\"C:\\U\\u.exe\" /S", true,
            false, { "C:\\U\\u.exe", "/S" } },
        { "the user's entry never for all users", HKEY_CURRENT_USER, KEY_WOW64_64KEY, "\"C:\\U\\u.exe\" /S",
            false, false, {} },
        { "the machine's entry not for the user alone", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
            "\"C:\\P\\u.exe\"", true, false, {} },
        { "a program of the system named alone", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
            "MsiExec.exe /X{12345678-1234-1234-1234-123456789012} /qn", false, false,
            { system.getChildFile ("MsiExec.exe").getFullPathName(),
                "/X{12345678-1234-1234-1234-123456789012}", "/qn" } },
        { "a relative path", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "sub\\u.exe /S", false, false, {} },
        { "an empty command", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "", false, false, {} },
        { "an expandable command", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "\"%SystemRoot%\\u.exe\" /S", false,
            true, { system.getParentDirectory().getChildFile ("u.exe").getFullPathName(), "/S" } },
        { "a long command that fits", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
            "C:\\P\\u.exe /x=" + juce::String::repeatedString ("a", 4000), false, false,
            { "C:\\P\\u.exe", "/x=" + juce::String::repeatedString ("a", 4000) } },
        { "a command too long to be read whole", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
            "C:\\P\\u.exe /x=" + juce::String::repeatedString ("a", 100000), false, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        registerEntry (c.hive, "probe", c.command, c.expandable, c.view);
        EXPECT_EQ (mirapp::platform::registeredUninstaller ("Mirelund.probe", c.forUser).joinIntoString ("|"),
            c.expected.joinIntoString ("|"));
        unregisterEntry (c.hive, "probe", c.view);
    }
    EXPECT_TRUE (mirapp::platform::registeredUninstaller ("Mirelund.probe", false).isEmpty());

    // The "..." menu offers removal only where the entry of the product's scope is.
    struct Offer
    {
        const char* name;
        const char* installed;
        mirapp::InstallScope scope;
        bool machineEntry;
        mirapp::Removal expected;
    };
    const Offer offers[] = {
        { "not installed", "", mirapp::InstallScope::allUsers, true, mirapp::Removal::none },
        { "registered", "1.0", mirapp::InstallScope::allUsers, true, mirapp::Removal::offered },
        { "nothing registered", "1.0", mirapp::InstallScope::allUsers, false,
            mirapp::Removal::notRegistered },
        { "for the user, the machine's entry", "1.0", mirapp::InstallScope::currentUser, true,
            mirapp::Removal::notRegistered },
    };
    for (const auto& o : offers)
    {
        SCOPED_TRACE (o.name);
        if (o.machineEntry)
            registerEntry (HKEY_LOCAL_MACHINE, "probe", "\"C:\\P\\u.exe\" /S");
        mirapp::ProductState product;
        product.product.id = "probe";
        product.installedVersion = o.installed;
        product.installedScope = o.scope;
        EXPECT_EQ (mirapp::removalOf (product), o.expected);
        unregisterEntry (HKEY_LOCAL_MACHINE, "probe");
    }
}

// Removal through the registered uninstaller: it runs as registered, and only its entry going
// counts as removed; the record stays on any failure.
TEST (WindowsRemoval, RemovalRunsTheRegisteredUninstallerAndTrustsOnlyItsEntryGoing)
{
    struct Case
    {
        const char* name;
        juce::uint32 exitCode;
        bool registers, unregisters, forUser;
        juce::String expected;
    };
    const Case cases[] = {
        { "removed for all users", 0, true, true, false, "" },
        { "removed for the user alone", 0, true, true, true, "" },
        { "an uninstaller that fails", 5, true, false, false, "The uninstaller stopped with error 5." },
        { "an uninstaller that leaves its entry", 0, true, false, false,
            "The uninstaller ended, but the plug-in is still registered as installed." },
        { "nothing registered", 0, false, false, false, mirapp::noUninstallerRegistered },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::TempFolder temp;
        mirtest::InstallerLog log (temp.folder);
        const auto hive = c.forUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        const auto scope = c.forUser ? mirapp::InstallScope::currentUser : mirapp::InstallScope::allUsers;
        const auto uninstaller = temp.folder.getChildFile ("Plug In/uninstall.exe");
        if (c.unregisters)
            writeRegisteringInstaller (uninstaller, c.exitCode, "probe");
        else
            mirtest::writeInstaller (uninstaller, c.exitCode);
        if (c.registers)
            registerEntry (hive, "probe",
                "\"" + uninstaller.getFullPathName() + "\" /S /UNINSTALL"
                    + (c.forUser ? " /CURRENTUSER" : ""));
        const auto record = temp.folder.getChildFile ("Installed/probe.txt");
        record.getParentDirectory().createDirectory();
        record.replaceWithText ("1.0");

        int running = 0;
        const auto error = c.name == juce::String ("an uninstaller that leaves its entry")
                               ? mirapp::runRegisteredUninstaller (
                                   "probe", scope, [&] { ++running; }, {}, 300)
                               : mirapp::removeProduct ("probe", { {}, {}, temp.folder, "probe.exe" }, record,
                                   scope, nullptr, [&] { ++running; });
        EXPECT_EQ (error, c.expected);
        EXPECT_EQ (running, c.registers ? 1 : 0);
        if (c.registers)
        {
            // As registered: no parameter of the app's own is added.
            EXPECT_EQ (log.lines().joinIntoString (" "),
                "ran " + uninstaller.getFullPathName() + " args " + (c.forUser ? "3" : "2")
                    + " arg [/S] arg [/UNINSTALL]" + (c.forUser ? " arg [/CURRENTUSER]" : ""));
        }
        if (c.name != juce::String ("an uninstaller that leaves its entry"))
        {
            EXPECT_EQ (record.existsAsFile(), error.isNotEmpty());
        }
        EXPECT_EQ (mirapp::platform::registeredUninstaller ("Mirelund.probe", c.forUser).isEmpty(),
            c.unregisters || ! c.registers);
        unregisterEntry (hive, "probe");
    }

    // An entry whose program is missing or is no program runs nothing.
    mirtest::TempFolder temp;
    const auto script = temp.folder.getChildFile ("uninstall.bat");
    script.replaceWithText ("@echo off\r\n");
    for (const auto& program : { temp.folder.getChildFile ("missing.exe"), script })
    {
        SCOPED_TRACE (program.getFileName());
        registerEntry (HKEY_LOCAL_MACHINE, "probe", "\"" + program.getFullPathName() + "\" /S");
        int running = 0;
        EXPECT_EQ (mirapp::runRegisteredUninstaller ("probe", mirapp::InstallScope::allUsers,
                       [&] { ++running; }, {}),
            "Its registered uninstaller is missing or is no program: " + mirapp::shownPath (program) + ".");
        EXPECT_EQ (running, 0);
        unregisterEntry (HKEY_LOCAL_MACHINE, "probe");
    }
}

// A removal through the registered uninstaller fetches nothing: a product whose entry in the
// catalogue has no download for this system is removed all the same, and says "Removing..." at once.
TEST (WindowsRemoval, AProductWithoutADownloadIsRemovedThroughItsUninstaller)
{
    mirtest::ScopedDataFolder data;
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto uninstaller = temp.folder.getChildFile ("Probe/uninstall.exe");
    writeRegisteringInstaller (uninstaller, 0, "probe");
    registerEntry (HKEY_LOCAL_MACHINE, "probe", "\"" + uninstaller.getFullPathName() + "\" /S /UNINSTALL");
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile ("probe"), "1.0"));

    mirapp::StoreModel model;
    model.applyCatalogue (juce::JSON::parse (
        R"({"products": [{"id": "probe", "name": "Probe", "version": "1.0", "downloads": {"linux": "https://x/p.zip"}}]})"));
    model.rereadInstallRecords();
    ASSERT_EQ (mirapp::removalOf (model.products()[0]), mirapp::Removal::offered);

    model.remove ("probe");
    EXPECT_EQ (model.products()[0].operation.activity, "Removing...");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.products()[0].operation.underway(); }, 30000));
    EXPECT_EQ (model.products()[0].operation.failure, "");
    EXPECT_FALSE (mirtest::data().installRecordFile ("probe").exists());
    EXPECT_TRUE (model.products()[0].installedVersion.isEmpty());
    EXPECT_TRUE (mirapp::platform::registeredUninstaller ("Mirelund.probe", false).isEmpty());
    unregisterEntry (HKEY_LOCAL_MACHINE, "probe");
}

// A program of the user's own may change the download, or what was unpacked from it, after the app
// checked it and before it runs with the administrator's rights: what runs is the elevated side's
// own copy in a folder only administrators may change, checked again.
TEST (WindowsPlatform, WhatRunsElevatedIsTheCheckedDownloadNeverTheUsersFile)
{
    using mirapp::ProgramStart;
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto download = downloads.getChildFile ("alpha.exe");
    mirtest::writeInstaller (download, 0);
    const auto checked = mirapp::checkedAsItIs (download);
    ASSERT_EQ (checked.sha256.length(), 64);

    // Changed after the check: nothing runs.
    mirtest::writeInstaller (download, 7);
    EXPECT_EQ (mirapp::runElevated (download, { "/S" }, checked).start, ProgramStart::changed);
    EXPECT_FALSE (log.file.exists());
    EXPECT_EQ (
        mirapp::runProgramFor (download, { "/S" }, mirapp::InstallScope::allUsers, "installer", checked),
        "Nothing was run, because the installer was changed on this computer after it was checked. Try again.");

    // As checked: it runs, from a copy in a folder of its own that is gone once it has ended.
    const auto again = mirapp::checkedAsItIs (download);
    const auto run = mirapp::runElevated (download, { "/S" }, again);
    EXPECT_EQ (run.start, ProgramStart::ran);
    EXPECT_EQ (run.exitCode, 7u);
    const auto raw = log.rawLines();
    ASSERT_GE (raw.size(), 2);
    const juce::File copy (raw[0].fromFirstOccurrenceOf ("ran ", false, false));
    EXPECT_TRUE (copy.getFullPathName().containsIgnoreCase ("\\Temp\\mirelund-checked-")) << raw[0];
    EXPECT_FALSE (copy.getParentDirectory().exists());
    EXPECT_EQ (raw[1], "checked from " + download.getFullPathName());

    // An archive's unpacked installer swapped after the unpacking: the one the archive holds runs.
    log.file.deleteFile();
    const auto archive = downloads.getChildFile ("bravo.zip");
    mirtest::writeZip (archive, { { "P/install.exe", mirtest::installerProgram (0) } });
    const auto unpackFolder = mirapp::unpackFolderFor (archive, downloads);
    juce::String error;
    const auto installer = mirapp::installerIn (archive, unpackFolder, error);
    ASSERT_EQ (error, "");
    mirtest::writeInstaller (installer, 9);
    EXPECT_EQ (mirapp::runInstallerProgram (installer, { "/S" }, mirapp::InstallScope::allUsers,
                   mirapp::checkedDownloadOf (archive, mirapp::checkedAsItIs (archive).sha256, installer,
                       unpackFolder)),
        "");
    EXPECT_EQ (log.lines(), juce::StringArray (juce::Array<juce::String> {
                                "ran " + installer.getFullPathName(), "args 1", "arg [/S]" }));
}

TEST (WindowsInstall, AWindowsInstallerPackageInstallsThroughMsiexecAndIsRemovedByItsProductCode)
{
    const auto msi = juce::File::getCurrentWorkingDirectory().getChildFile ("test-packages/verb.msi");
    if (! msi.existsAsFile())
        GTEST_SKIP() << "needs the package scripts/test-windows.sh makes with wixl";
    const juce::String code = "{6F0C1F0E-2B7A-4C4B-9E55-0A1B2C3D4E5F}";
    EXPECT_EQ (mirapp::platform::msiProductCode (msi), code);

    const auto bytes = mirtest::readBytes (msi);
    mirtest::TempFolder zipFolder;
    const auto zip = zipFolder.folder.getChildFile ("verb.zip");
    mirtest::writeZip (zip, { { "Foo Verb/readme.txt", "Read me." }, { "Foo Verb/verb.msi", bytes } });
    const auto zipped = mirtest::readBytes (zip);
    mirtest::HttpTestServer cdn;
    cdn.on ("/verb.zip",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/zip", zipped); });
    cdn.on ("/verb.msi",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/x-msi", bytes); });
    cdn.on ("/program.exe",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/octet-stream", mirtest::installerProgram (0)); });
    cdn.start();

    const mirtest::InstallPlaces places;
    const auto& downloads = places.downloads;
    const auto& record = places.record;
    const auto method = mirtest::namedMethod (mirapp::InstallerType::msi);
    const auto source = [&] (const juce::String& path, const mirapp::InstallMethod& m) {
        return mirapp::InstallerSource { cdn.url (path), {}, downloads, mirapp::downloadNameFor ("verb", m),
            m };
    };
    const auto install = [&] (const juce::String& path, const mirapp::InstallMethod& m)
    {
        return mirapp::installProduct (
            source (path, m), record, { "2.1", mirapp::InstallScope::allUsers, {} },
            [] (const mirapp::DownloadProgress&) { return true; }, {}, nullptr, "verb");
    };
    // The entry as the computer has it, read from outside the app: either view, for it is a 32-bit package.
    const auto entryVersion = [&]
    {
        for (const auto view : { KEY_WOW64_64KEY, KEY_WOW64_32KEY })
        {
            HKEY entry = nullptr;
            if (RegOpenKeyExW (HKEY_LOCAL_MACHINE, (uninstallKeys + code).toWideCharPointer(), 0,
                    KEY_QUERY_VALUE | (REGSAM) view, &entry)
                != ERROR_SUCCESS)
                continue;
            wchar_t text[64] {};
            DWORD size = sizeof (text) - sizeof (wchar_t);
            RegGetValueW (entry, nullptr, L"DisplayVersion", RRF_RT_REG_SZ, nullptr, text, &size);
            RegCloseKey (entry);
            return juce::String (text);
        }
        return juce::String();
    };

    // What is not the package the catalogue names installs nothing; a program is no package.
    auto other = method;
    other.productCode = "{00000000-0000-0000-0000-000000000001}";
    EXPECT_EQ (install ("/verb.msi", other), "The download is the package " + code + ", not "
                                                 + other.productCode
                                                 + " as the catalogue says, so nothing was installed.");
    EXPECT_EQ (install ("/program.exe", method), juce::String (mirapp::noInstallerFound));
    EXPECT_EQ (entryVersion(), "");

    // Installed by msiexec: its entry is there at its version, the record keeps its product code.
    EXPECT_EQ (install ("/verb.msi", method), "");
    EXPECT_EQ (entryVersion(), "2.1.0");
    const auto placed = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectoryX86)
                            .getChildFile ("Foo Verb/verb.txt");
    EXPECT_TRUE (placed.existsAsFile()) << placed.getFullPathName();
    EXPECT_EQ (mirapp::installRecordFrom (record.loadFileAsString()),
        (mirapp::InstallRecord { "2.1", mirapp::InstallScope::allUsers, code }));
    EXPECT_EQ (mirapp::computerWordOn ("verb", method, code),
        (mirapp::ComputerWord { true, true, "2.1.0", mirapp::InstallScope::allUsers }));
    mirapp::ProductState state;
    state.product.id = "verb";
    state.product.method = method;
    state.installedVersion = "2.1";
    state.installedPackage = code;
    EXPECT_EQ (mirapp::removalOf (state), mirapp::Removal::offered);

    // Removed by msiexec with its product code: the entry is gone.
    EXPECT_EQ (mirapp::removeProduct ("verb", source ("/verb.msi", method), record,
                   mirapp::InstallScope::allUsers, [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_EQ (entryVersion(), "");
    EXPECT_FALSE (placed.exists());
    EXPECT_FALSE (record.exists());
    EXPECT_FALSE (mirapp::computerWordOn ("verb", method, code).installed);

    // In a zip, for the user alone: the package is found by its own name and handed to msiexec
    // with the per-user properties; the record says whom the computer registered it for (Wine's
    // msiexec installs a package for everyone when its user is an administrator).
    EXPECT_EQ (mirapp::installProduct (
                   source ("/verb.zip", method), record, { "2.1", mirapp::InstallScope::currentUser, {} },
                   [] (const mirapp::DownloadProgress&) { return true; }, {}, nullptr, "verb"),
        "");
    const auto word = mirapp::computerWordOn ("verb", method, code);
    EXPECT_TRUE (word.installed);
    EXPECT_EQ (mirapp::installRecordFrom (record.loadFileAsString()).scope, word.scope);
    EXPECT_EQ (mirapp::removeProduct ("verb", source ("/verb.zip", method), record, word.scope,
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_EQ (entryVersion(), "");
}

TEST (WindowsInstall, AnNsisInstallerWithItsOwnEntryIsFoundAndRemovedSilentlyThroughIt)
{
    const auto setup = juce::File::getCurrentWorkingDirectory().getChildFile ("test-packages/verb-setup.exe");
    if (! setup.existsAsFile())
        GTEST_SKIP() << "needs the installer scripts/test-windows.sh makes with makensis";
    const auto bytes = mirtest::readBytes (setup);
    mirtest::HttpTestServer cdn;
    cdn.on ("/verb-setup.exe",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/octet-stream", bytes); });
    // A program that ends with 0 and installs nothing.
    cdn.on ("/nothing.exe",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/octet-stream", mirtest::installerProgram (0)); });
    cdn.start();

    const mirtest::InstallPlaces places;
    const auto& downloads = places.downloads;
    const auto& record = places.record;
    auto method = mirtest::namedMethod (mirapp::InstallerType::nsis);
    method.uninstallKey = "Foo Audio Verb";
    const mirapp::InstallerSource source { cdn.url ("/verb-setup.exe"), {}, downloads,
        mirapp::downloadNameFor ("verb", method), method };
    const auto entryThere = [&]
    {
        HKEY entry = nullptr;
        const auto open =
            RegOpenKeyExW (HKEY_LOCAL_MACHINE, (uninstallKeys + "Foo Audio Verb").toWideCharPointer(), 0,
                KEY_QUERY_VALUE | KEY_WOW64_64KEY, &entry);
        if (open == ERROR_SUCCESS)
            RegCloseKey (entry);
        return open == ERROR_SUCCESS;
    };
    const auto placed = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                            .getChildFile ("Foo Verb/verb.txt");

    // An exit with 0 the computer does not show is no install: said, and nothing recorded.
    EXPECT_EQ (
        mirapp::installProduct (
            { cdn.url ("/nothing.exe"), {}, downloads, mirapp::downloadNameFor ("verb", method), method },
            record, { "2.1", mirapp::InstallScope::allUsers, {} },
            [] (const mirapp::DownloadProgress&) { return true; }, {}, nullptr, "verb"),
        "The installer ended, but the plug-in is not registered as installed on this computer.");
    EXPECT_FALSE (record.exists());
    // A key name that would reach another key names no entry, wherever it leads.
    for (const auto* name : { "..\\Foo Audio Verb", "x\\..\\..\\Uninstall", "", "..", "a/b" })
        EXPECT_FALSE (mirapp::platform::isUninstallEntryName (name)) << name;
    EXPECT_TRUE (mirapp::platform::isUninstallEntryName ("{6F0C1F0E-2B7A-4C4B-9E55-0A1B2C3D4E5F}"));

    // Installed silently; the computer shows its entry, which the app finds by the catalogue's key.
    EXPECT_EQ (mirapp::installProduct (
                   source, record, { "2.1", mirapp::InstallScope::allUsers, {} },
                   [] (const mirapp::DownloadProgress&) { return true; }, {}, nullptr, "verb"),
        "");
    EXPECT_TRUE (entryThere());
    // A name with a backslash reaches no key below another entry, even one that is there.
    {
        HKEY inner = nullptr;
        ASSERT_EQ (RegCreateKeyExW (HKEY_LOCAL_MACHINE,
                       (uninstallKeys + "Foo Audio Verb\\Inner").toWideCharPointer(), 0, nullptr, 0,
                       KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &inner, nullptr),
            ERROR_SUCCESS);
        RegCloseKey (inner);
        EXPECT_FALSE (mirapp::platform::registeredVersion ("Foo Audio Verb\\Inner", false).has_value());
        RegDeleteKeyExW (HKEY_LOCAL_MACHINE, (uninstallKeys + "Foo Audio Verb\\Inner").toWideCharPointer(),
            KEY_WOW64_64KEY, 0);
    }
    EXPECT_TRUE (placed.existsAsFile()) << placed.getFullPathName();
    EXPECT_EQ (mirapp::computerWordOn ("verb", method),
        (mirapp::ComputerWord { true, true, "2.1", mirapp::InstallScope::allUsers }));
    mirapp::ProductState state;
    state.product.id = "verb";
    state.product.method = method;
    state.installedVersion = "2.1";
    EXPECT_EQ (mirapp::removalOf (state), mirapp::Removal::offered);

    // Removed by its own uninstaller, run silently in place: the entry and the file are gone.
    EXPECT_EQ (mirapp::removeProduct ("verb", source, record, mirapp::InstallScope::allUsers,
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_FALSE (entryThere());
    EXPECT_FALSE (placed.exists());
    EXPECT_FALSE (record.exists());
    EXPECT_EQ (mirapp::removalOf (state), mirapp::Removal::notRegistered);
}

namespace
{
/** Whether the machine's 64-bit view has the key, read from outside the app. */
bool machineKeyThere (const juce::String& key)
{
    HKEY opened = nullptr;
    const auto open = RegOpenKeyExW (HKEY_LOCAL_MACHINE, key.toWideCharPointer(), 0,
        KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened);
    if (open == ERROR_SUCCESS)
        RegCloseKey (opened);
    return open == ERROR_SUCCESS;
}

/** A value of that key, empty when it has none. */
juce::String machineValue (const juce::String& key, const wchar_t* name)
{
    wchar_t text[256] {};
    DWORD size = sizeof (text) - sizeof (wchar_t);
    if (RegGetValueW (HKEY_LOCAL_MACHINE, key.toWideCharPointer(), name,
            RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, text, &size)
        != ERROR_SUCCESS)
        return {};
    return juce::String (text);
}

const auto anyProgress = [] (const mirapp::DownloadProgress&) { return true; };
} // namespace

// Each kind's installer ignores the switches of another and would show its window without its own.
TEST (WindowsInstall,
    InnoSetupAndWixBundleInstallersRunWithTheirOwnSilentSwitchesAndAreRemovedThroughTheirEntry)
{
    struct Case
    {
        const char* file;
        mirapp::InstallerType type;
        juce::String key, marks, version, folder;
        bool restart;
        juce::String withoutItsSwitches; // what an install with NSIS's "/S" says
    };
    const Case cases[] = {
        { "verb-inno.exe", mirapp::InstallerType::inno, "{3C9A4E11-7B2D-4F60-A1E8-5D0C2B7F9E41}_is1",
            "Software\\Foo Inno Verb", "3.0", "Foo Inno Verb", false, "The installer stopped with error 2." },
        { "verb-bundle.exe", mirapp::InstallerType::burn, "{8E1D5B27-4A93-4C0F-B6E2-91F7A3C5D804}",
            "Software\\Foo Bundle Verb", "1.4.2", "Foo Bundle Verb", true,
            "The installer stopped with error 1602." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto setup =
            juce::File::getCurrentWorkingDirectory().getChildFile ("test-packages").getChildFile (c.file);
        if (! setup.existsAsFile())
            GTEST_SKIP() << "needs the installers scripts/test-windows.sh makes with makensis";
        const auto bytes = mirtest::readBytes (setup);
        mirtest::HttpTestServer cdn;
        cdn.on ("/setup.exe",
            [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
            { answer.send (200, "application/octet-stream", bytes); });
        cdn.start();
        RegDeleteKeyExW (HKEY_LOCAL_MACHINE, c.marks.toWideCharPointer(), KEY_WOW64_64KEY, 0);

        const mirtest::InstallPlaces places;
        auto method = mirtest::namedMethod (c.type);
        method.uninstallKey = c.key;
        const auto source = [&] (const mirapp::InstallMethod& m)
        {
            return mirapp::InstallerSource { cdn.url ("/setup.exe"), {}, places.downloads,
                mirapp::downloadNameFor ("verb", m), m };
        };
        const auto placed = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                                .getChildFile (c.folder + "/verb.txt");

        // Run as NSIS's: it would have shown its window, and installed nothing.
        auto asNsis = method;
        asNsis.type = mirapp::InstallerType::nsis;
        EXPECT_EQ (mirapp::installProduct (source (asNsis), places.record,
                       { c.version, mirapp::InstallScope::allUsers, {} }, anyProgress, {}, nullptr, "verb"),
            c.withoutItsSwitches);
        EXPECT_EQ (machineValue (c.marks, L"Wizard") + machineValue (c.marks, L"Window"), "shown");
        RegDeleteKeyExW (HKEY_LOCAL_MACHINE, c.marks.toWideCharPointer(), KEY_WOW64_64KEY, 0);
        EXPECT_FALSE (places.record.exists());

        // With its own: silent, installed, and a restart asked for where it said so.
        mirapp::ProgramEnd end;
        EXPECT_EQ (mirapp::installProduct (source (method), places.record,
                       { c.version, mirapp::InstallScope::allUsers, {} }, anyProgress, {}, &end, "verb"),
            "");
        EXPECT_EQ (end.restartNeeded, c.restart);
        EXPECT_FALSE (machineKeyThere (c.marks)) << "it showed its window";
        EXPECT_EQ (machineValue (uninstallKeys + c.key, L"DisplayVersion"), c.version);
        EXPECT_TRUE (placed.existsAsFile());
        EXPECT_EQ (mirapp::computerWordOn ("verb", method),
            (mirapp::ComputerWord { true, true, c.version, mirapp::InstallScope::allUsers }));
        mirapp::ProductState state;
        state.product.id = "verb";
        state.product.method = method;
        state.installedVersion = c.version;
        EXPECT_EQ (mirapp::removalOf (state), mirapp::Removal::offered);

        // Removed through its entry's plain command with its kind's switches, silently.
        EXPECT_EQ (mirapp::removeProduct ("verb", source (method), places.record,
                       mirapp::InstallScope::allUsers, anyProgress, {}),
            "");
        EXPECT_FALSE (machineKeyThere (c.marks)) << "its uninstaller showed its window";
        EXPECT_FALSE (machineKeyThere (uninstallKeys + c.key));
        EXPECT_FALSE (placed.exists());
        EXPECT_FALSE (places.record.exists());
    }
}

// Vendors ship tar archives too: the installer in each is found and run as in a zip.
TEST (WindowsInstall, AnInstallerInATarBareOrCompressedInstallsAsInAZip)
{
    const auto packages = juce::File::getCurrentWorkingDirectory().getChildFile ("test-packages");
    if (! packages.getChildFile ("verb-setup.tar").existsAsFile())
        GTEST_SKIP() << "needs the archives scripts/test-windows.sh makes with tar";
    auto method = mirtest::namedMethod (mirapp::InstallerType::nsis);
    method.uninstallKey = "Foo Audio Verb";
    for (const auto* name : { "verb-setup.tar", "verb-setup.tar.gzip", "verb-setup.tar.xz",
             "verb-setup.tar.bzip2", "verb-setup.tar.zstd" })
    {
        SCOPED_TRACE (name);
        const auto bytes = mirtest::readBytes (packages.getChildFile (name));
        ASSERT_FALSE (bytes.empty());
        mirtest::HttpTestServer cdn;
        cdn.on ("/verb",
            [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
            { answer.send (200, "application/octet-stream", bytes); });
        cdn.start();
        const mirtest::InstallPlaces places;
        const mirapp::InstallerSource source { cdn.url ("/verb"), {}, places.downloads,
            mirapp::downloadNameFor ("verb", method), method };
        EXPECT_EQ (mirapp::installProduct (source, places.record,
                       { "2.1", mirapp::InstallScope::allUsers, {} }, anyProgress, {}, nullptr, "verb"),
            "");
        EXPECT_EQ (machineValue (uninstallKeys + "Foo Audio Verb", L"DisplayVersion"), "2.1");
        EXPECT_EQ (mirapp::removeProduct ("verb", source, places.record, mirapp::InstallScope::allUsers,
                       anyProgress, {}),
            "");
        EXPECT_FALSE (machineKeyThere (uninstallKeys + "Foo Audio Verb"));
    }
}

// Bundles for the user alone go to the folders VST3's and CLAP's own documentation names, below this
// user's %LOCALAPPDATA%, as the system gives it.
TEST (WindowsInstall, BundlesArePlacedInTheUsersOwnVst3AndClapFoldersWithoutRights)
{
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("b.zip");
    mirtest::writeZip (zip,
        { { "Aurora/Aurora.vst3/Contents/x86_64-win/Aurora.vst3", "vst3" }, { "Aurora/Aurora.clap", "clap" },
            { "Aurora/Aurora Standalone.exe", mirtest::installerProgram (0) } });
    const auto bytes = mirtest::readBytes (zip);
    mirtest::HttpTestServer cdn;
    cdn.on ("/b.zip", [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/zip", bytes); });
    cdn.start();
    const mirtest::InstallPlaces places;
    auto method = mirtest::namedMethod (mirapp::InstallerType::bundles);
    method.bundles = { "Aurora.vst3", "Aurora.clap" };
    const mirapp::InstallerSource source { cdn.url ("/b.zip"), {}, places.downloads,
        mirapp::downloadNameFor ("aurora", method), method };
    const juce::File local (juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {}));
    ASSERT_TRUE (local.isDirectory());
    const auto vst3 =
        local.getChildFile ("Programs\\Common\\VST3\\Aurora.vst3\\Contents\\x86_64-win\\Aurora.vst3");
    const auto clap = local.getChildFile ("Programs\\Common\\CLAP\\Aurora.clap");

    EXPECT_EQ (mirapp::installProduct (source, places.record,
                   { "1.0", mirapp::InstallScope::currentUser, {} }, anyProgress, {}),
        "");
    EXPECT_EQ (vst3.loadFileAsString(), "vst3");
    EXPECT_EQ (clap.loadFileAsString(), "clap");
    EXPECT_EQ (mirapp::removeProduct ("aurora", source, places.record, mirapp::InstallScope::currentUser,
                   anyProgress, {}),
        "");
    EXPECT_FALSE (vst3.exists());
    EXPECT_FALSE (clap.exists());
    EXPECT_FALSE (local.getChildFile ("Programs\\Common\\VST3\\Aurora.vst3").exists());

    // For everyone, by an app that has the rights already (as the test program has under Wine):
    // %CommonProgramFiles%, as the system gives it.
    const juce::File common (juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", {}));
    ASSERT_TRUE (common.isDirectory());
    EXPECT_EQ (mirapp::installProduct (source, places.record, { "1.0", mirapp::InstallScope::allUsers, {} },
                   anyProgress, {}),
        "");
    EXPECT_EQ (
        common.getChildFile ("VST3\\Aurora.vst3\\Contents\\x86_64-win\\Aurora.vst3").loadFileAsString(),
        "vst3");
    EXPECT_EQ (common.getChildFile ("CLAP\\Aurora.clap").loadFileAsString(), "clap");
    EXPECT_EQ (mirapp::removeProduct ("aurora", source, places.record, mirapp::InstallScope::allUsers,
                   anyProgress, {}),
        "");
    EXPECT_FALSE (common.getChildFile ("VST3\\Aurora.vst3").exists());
    EXPECT_FALSE (common.getChildFile ("CLAP\\Aurora.clap").exists());
}

// The elevated step as the elevation prompt starts it: the app's own program with the helper's
// mode places what the handed-over list says into %CommonProgramFiles%, and takes it away again.
TEST (WindowsInstall, TheHelperStartedAsItsOwnProgramPlacesAndRemovesBundlesForEveryone)
{
    mirtest::TempFolder temp;
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto bundle = downloads.getChildFile ("verb-unpacked\\Verb Plate.lv2");
    ASSERT_TRUE (
        bundle.createDirectory() && bundle.getChildFile ("manifest.ttl").replaceWithText ("@prefix"));
    const auto list = downloads.getChildFile ("verb.handover");
    ASSERT_TRUE (list.replaceWithText (
        mirapp::handOverListOf ({ bundle }, mirapp::placedListOf ({ bundle }), downloads, {})));
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto run = [&] (const char* mode, const juce::String& sha256, const juce::File& of)
    {
        juce::ChildProcess helper;
        if (! helper.start (juce::StringArray { self.getFullPathName(), mode, sha256, of.getFullPathName() },
                0))
            return -1;
        helper.waitForProcessToFinish (60000);
        return (int) helper.getExitCode();
    };
    const juce::File common (juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", {}));
    const auto placed = common.getChildFile ("LV2\\Verb Plate.lv2\\manifest.ttl");

    EXPECT_EQ (run (mirapp::bundlePlacingMode, juce::String::repeatedString ("0", 64), list), 3)
        << "a list not checked";
    EXPECT_FALSE (placed.exists());
    EXPECT_EQ (run (mirapp::bundlePlacingMode, mirapp::sha256OfList (list), list), 0);
    EXPECT_EQ (placed.loadFileAsString(), "@prefix");

    const auto placedList = temp.folder.getChildFile ("verb.placed");
    ASSERT_TRUE (placedList.replaceWithText (
        mirapp::placedText (mirapp::placedListOf ({ placed.getParentDirectory() }))));
    EXPECT_EQ (run (mirapp::bundleRemovalMode, mirapp::sha256OfList (placedList), placedList), 0);
    EXPECT_FALSE (placed.getParentDirectory().exists());
}

TEST (WindowsInstall, WhatIsInstalledOrRemovedOutsideTheAppIsWhatTheCardsShow)
{
    mirtest::ScopedDataFolder data;
    const juce::String entry = uninstallKeys + "Foo Audio Verb";
    RegDeleteKeyExW (HKEY_LOCAL_MACHINE, entry.toWideCharPointer(), KEY_WOW64_64KEY, 0);
    mirapp::StoreModel model;
    mirtest::RescanClock clock (model);
    model.applyCatalogue (juce::JSON::parse (R"({"products": [{"id": "verb", "name": "Verb", "version": "2.2",
        "installer": {"windows": {"type": "nsis", "uninstallKey": "Foo Audio Verb"}}}]})"));
    const auto record = mirtest::data().installRecordFile ("verb");
    const auto tickAt = [&] (juce::int64 when) { EXPECT_TRUE (clock.tickAt (when)); };
    tickAt (3000);
    EXPECT_EQ (model.products()[0].installedVersion, "");

    // Installed by its own installer, outside the app: its entry alone says so.
    HKEY key = nullptr;
    ASSERT_EQ (RegCreateKeyExW (HKEY_LOCAL_MACHINE, entry.toWideCharPointer(), 0, nullptr, 0,
                   KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const std::wstring version = L"2.1";
    RegSetValueExW (key, L"DisplayVersion", 0, REG_SZ, (const BYTE*) version.c_str(),
        (DWORD) ((version.size() + 1) * sizeof (wchar_t)));
    RegCloseKey (key);
    tickAt (6000);
    EXPECT_EQ (model.products()[0].installedVersion, "2.1");
    EXPECT_TRUE (mirapp::hasUpdate (model.products()[0]));
    EXPECT_EQ (mirapp::installRecordFrom (mirapp::readTextFile (record, 4096)).version, "2.1");

    // Its entry deleted outside the app: removed, said once, and the record goes.
    RegDeleteKeyExW (HKEY_LOCAL_MACHINE, entry.toWideCharPointer(), KEY_WOW64_64KEY, 0);
    tickAt (9000);
    EXPECT_EQ (model.products()[0].installedVersion, "");
    EXPECT_EQ (model.products()[0].toFinish, "Removed outside the app.");
    EXPECT_FALSE (record.exists());
}
