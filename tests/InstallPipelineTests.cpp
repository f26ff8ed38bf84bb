// The whole road from address to record, against a loopback server and real installers of the
// system the tests run on.

#include "HostileServer.h"
#include "Installers.h"
#include "RawZip.h"
#include "TestFolders.h"
#include "installer/InstallPipeline.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "installer/Unpacker.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

namespace
{
using Request = mirtest::HttpTestServer::Request;
using Answer = mirtest::HttpTestServer::Answer;

// Returns the archive's bytes, not its path, because the temporary folder it is written in lasts
// only for this call. The raw writer is used so that an entry can have a name such as
// "../install", which the cases that climb out depend on.
std::string zipHolding (const std::vector<mirtest::RawZipEntry>& entries)
{
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("a.zip");
    mirtest::writeRawZip (zip, entries);
    return mirtest::readBytes (zip);
}

// Gives lower-case hex, 64 digits long. One case below passes it in upper case, so the comparison
// has to ignore case.
juce::String sha256 (const std::string& bytes)
{
    return juce::SHA256 (bytes.data(), bytes.size()).toHexString();
}
} // namespace

// Each row runs a whole install in a folder of its own and then checks the outcome from every
// side: the error text, the restart flag, whether the installer ran, the record and the downloads
// folder.
TEST (InstallPipeline, FromAddressToRecordAndNothingLeftBehind)
{
    // Installers write to the log alive when they are made: one for the whole table.
    mirtest::TempFolder logFolder;
    mirtest::InstallerLog log (logFolder.folder);
    const auto install = mirtest::installerName ("install");
    // The installer sits one folder down, so it has to be searched for in the unpacked tree and
    // not just at its top.
    const auto good = zipHolding ({ { "Plugin/" + install, mirtest::installerProgram (0) } });
    const auto failing = zipHolding ({ { install, mirtest::installerProgram (4) } });
    const auto hostile = zipHolding ({ { "../" + install, mirtest::installerProgram (0) } });
    const auto restart = zipHolding ({ { install, mirtest::installerProgram (3010) } });

    mirtest::HostileServer cutting;
    mirtest::HttpTestServer cdn;
    // Each handler copies its body, because the list in the loop's header is gone once the loop
    // ends, while the server answers later.
    for (const auto& [path, body] : std::vector<std::pair<juce::String, std::string>> { { "/good.zip", good },
             { "/failing.zip", failing }, { "/hostile.zip", hostile }, { "/restart.zip", restart } })
        cdn.on (path,
            [body = body] (const Request&, Answer& answer) { answer.send (200, "application/zip", body); });
    cdn.start();

    // An empty expected text means success. Whether the installer runs is a separate matter: it
    // also runs in rows that fail afterwards, by its exit code or at the record.
    struct Case
    {
        const char* name;
        juce::String url, checksum, expected;
        bool runs;
        bool recordBlocked = false; // a file stands where the records' folder belongs
        mirapp::InstallScope scope = mirapp::InstallScope::allUsers;
        mirapp::InstallMethod method = mirapp::installMethodOf ({}, mirapp::platform::downloadKey());
        bool restartNeeded = false;
    };
    // Starts from this system's default method and changes only the list, so such a row differs
    // from the others in nothing but its success codes.
    const auto successCodes = [] (juce::Array<int> codes)
    {
        auto method = mirapp::installMethodOf ({}, mirapp::platform::downloadKey());
        method.successCodes = std::move (codes);
        return method;
    };
    // Windows' installers say 3010 when they need a restart to finish; a script has no such code.
    const bool windows = mirapp::platform::downloadKey() == "windows";
    // The failing archive serves two rows: its exit code 4 is a success where the product lists it
    // and an error where it doesn't. Outside Windows an exit status keeps only its low 8 bits, so
    // 3010 arrives as 3010 - 11 x 256 = 194 and is a failure. The mismatched checksum is the real
    // one of another archive, so it is well formed and fails only on comparison. An empty checksum
    // skips the comparison.
    const Case cases[] = {
        { "an installer's own success code", cdn.url ("/failing.zip"), {}, "", true, false,
            mirapp::InstallScope::allUsers, successCodes ({ 4 }) },
        { "done, with a restart to finish", cdn.url ("/restart.zip"), {},
            windows ? "" : "The installer stopped with error 194.", true, false,
            mirapp::InstallScope::allUsers, // 3010 in 8 bits
            successCodes ({}), windows },
        { "a good archive", cdn.url ("/good.zip"), sha256 (good).toUpperCase(), "", true },
        { "for the current user alone", cdn.url ("/good.zip"), sha256 (good), "", true, false,
            mirapp::InstallScope::currentUser },
        { "a record that cannot be written", cdn.url ("/good.zip"), {},
            "The plug-in was installed, but its record could not be written.", true, true },
        { "a good archive without a checksum", cdn.url ("/good.zip"), {}, "", true },
        { "a checksum that does not match", cdn.url ("/good.zip"), sha256 (failing),
            "The download is damaged (its checksum does not match). Please try again.", false },
        { "a download cut short", cutting.url ("/length-cut"), {},
            "The download was interrupted - please try again.", false },
        { "an archive that climbs out", cdn.url ("/hostile.zip"), {}, mirapp::unpackMessage::outside, false },
        { "an installer that fails", cdn.url ("/failing.zip"), {}, "The installer stopped with error 4.",
            true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::TempFolder temp;
        // The log is shared by the whole table, so it is deleted before each row; its existence
        // afterwards then proves that this row's installer ran.
        log.file.deleteFile();
        const auto downloads = temp.folder.getChildFile ("Downloads");
        const auto record = temp.folder.getChildFile ("Installed/plugin.txt");
        // With a file under the folder's name the folder can't be made, so writing the record
        // fails after the installer has already succeeded.
        if (c.recordBlocked)
            record.getParentDirectory().replaceWithText ("not a folder");

        std::vector<double> fractions;
        // Counts the calls that announce the installer's start: exactly one when it runs, and none
        // when the download, the checksum or the unpacking fails first.
        int installing = 0;
        mirapp::ProgramEnd end;
        const auto error = mirapp::installProduct (
            { c.url, c.checksum, downloads, mirapp::downloadNameFor ("plugin"), c.method }, record,
            { "1.2.3", c.scope, {} },
            [&] (const mirapp::DownloadProgress& p)
            {
                fractions.push_back (p.fraction());
                return true;
            },
            [&] { ++installing; }, &end);

        EXPECT_EQ (error, c.expected);
        // In rows where no installer ran, the flag must still be false.
        EXPECT_EQ (end.restartNeeded, c.restartNeeded);
        EXPECT_EQ (log.file.exists(), c.runs);
        EXPECT_EQ (installing, c.runs ? 1 : 0);
        // The record is written last and only after success, so a failed install never looks like
        // an installed product.
        EXPECT_EQ (record.existsAsFile(), c.expected.isEmpty());
        if (c.expected.isEmpty())
        {
            // For the current user: run with the parameter that says so, and recorded so.
            EXPECT_EQ (mirapp::installRecordFrom (record.loadFileAsString()),
                (mirapp::InstallRecord { "1.2.3", c.scope, {} }));
            // The version is followed by a line break only for the current user, where the scope
            // has to be recorded too.
            EXPECT_EQ (record.loadFileAsString().startsWith ("1.2.3\r\n"),
                c.scope == mirapp::InstallScope::currentUser);
            // The log holds one line for each argument the installer received, so this checks what
            // was really passed and not what was meant to be.
            EXPECT_EQ (log.lines().contains ("arg [" + mirapp::standardSwitches().user + "]"),
                c.scope == mirapp::InstallScope::currentUser);
            EXPECT_EQ (fractions.back(), 1.0);
        }
        // Holds for failed rows as well as good ones. JUCE counts no children for a folder that
        // doesn't exist, so a download that never began also passes.
        EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

// Removal fetches the product's installer again and runs it with the uninstall switch, so it can
// fail in the same ways as an install. The record may go only once the installer has succeeded, or
// the app would forget a product that is still there.
TEST (InstallPipeline, RemovalRunsTheInstallerToUninstallAndKeepsTheRecordOnAnyFailure)
{
    // Installers write to the log alive when they are made: one for the whole table.
    mirtest::TempFolder logFolder;
    mirtest::InstallerLog log (logFolder.folder);
    // An empty uninstall switch means that the standard installer cannot remove what it installed,
    // so there is nothing here to run.
    if (mirapp::standardSwitches().uninstall.isEmpty())
        GTEST_SKIP() << "this system has no convention for removal";

    const auto install = mirtest::installerName ("install");
    const auto good = zipHolding ({ { "Plugin/" + install, mirtest::installerProgram (0) } });
    const auto failing = zipHolding ({ { install, mirtest::installerProgram (5) } });
    const auto hostile = zipHolding ({ { "../" + install, mirtest::installerProgram (0) } });

    mirtest::HostileServer cutting;
    mirtest::HttpTestServer cdn;
    for (const auto& [path, body] : std::vector<std::pair<juce::String, std::string>> { { "/good.zip", good },
             { "/failing.zip", failing }, { "/hostile.zip", hostile } })
        cdn.on (path,
            [body = body] (const Request&, Answer& answer) { answer.send (200, "application/zip", body); });
    cdn.start();

    struct Case
    {
        const char* name;
        juce::String url, checksum, expected;
        bool runs, recordStuck = false;
        mirapp::InstallScope scope = mirapp::InstallScope::allUsers;
    };
    // A checksum, download or archive that fails stops the removal before the installer starts. A
    // record that can't be deleted shows up after it, so that row runs the installer and still
    // expects an error.
    const Case cases[] = {
        { "removed", cdn.url ("/good.zip"), sha256 (good), "", true },
        { "a checksum that does not match", cdn.url ("/good.zip"), sha256 (failing),
            "The download is damaged (its checksum does not match). Please try again.", false },
        { "a download cut short", cutting.url ("/length-cut"), {},
            "The download was interrupted - please try again.", false },
        { "an archive that climbs out", cdn.url ("/hostile.zip"), {}, mirapp::unpackMessage::outside, false },
        { "an installer that fails", cdn.url ("/failing.zip"), {}, "The installer stopped with error 5.",
            true },
        { "a record that cannot be deleted", cdn.url ("/good.zip"), {},
            "The plug-in was removed, but its record could not be deleted.", true, true },
        { "removed for the current user alone", cdn.url ("/good.zip"), {}, "", true, false,
            mirapp::InstallScope::currentUser },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::TempFolder temp;
        log.file.deleteFile();
        const auto downloads = temp.folder.getChildFile ("Downloads");
        const auto record = temp.folder.getChildFile ("Installed/plugin.txt");
        if (c.recordStuck)
        {
            // Creating the inner file also makes the record's path a folder. A folder that is not
            // empty can't be deleted as a file is, so the last step of the removal fails.
            record.getChildFile ("inside").create(); // a folder in the record's place
        }
        else
        {
            // The folder has to be there first, since writing the text does not create it.
            record.getParentDirectory().createDirectory();
            record.replaceWithText ("1.2.3");
        }

        int running = 0;
        const auto error = mirapp::removeProduct (
            "plugin", { c.url, c.checksum, downloads, mirapp::downloadNameFor ("plugin") }, record, c.scope,
            [] (const mirapp::DownloadProgress&) { return true; }, [&] { ++running; });

        EXPECT_EQ (error, c.expected);
        EXPECT_EQ (running, c.runs ? 1 : 0);
        // Asks whether anything exists at the path, not whether a file does, because in the stuck
        // row a folder stands there and must count as kept.
        EXPECT_EQ (record.exists(), c.expected.isNotEmpty());
        if (c.runs)
        {
            const auto lines = log.lines();
            const bool forUser = c.scope == mirapp::InstallScope::currentUser;
            // Two lines come before the arguments, so the silent and uninstall switches are at
            // indexes 2 and 3, and the user switch, if there is one, at 4. The exact count also
            // rules out an argument that nobody expects.
            ASSERT_EQ (lines.size(), forUser ? 5 : 4);
            EXPECT_EQ (lines[2], "arg [" + mirapp::standardSwitches().silent + "]");
            EXPECT_EQ (lines[3], "arg [" + mirapp::standardSwitches().uninstall + "]");
            if (forUser)
            {
                EXPECT_EQ (lines[4], "arg [" + mirapp::standardSwitches().user + "]");
            }
        }
        else
        {
            EXPECT_FALSE (log.file.exists());
        }
        EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

// Fetching does the download, check and unpacking but runs nothing. The installer's path comes
// back through the last argument, and its file has to stay on disk for the caller to start.
TEST (InstallPipeline, FetchingTheAppInstallerKeepsItToStart)
{
    // The text file comes first in the archive, so taking the first entry as the installer would
    // fail.
    const auto archive = zipHolding (
        { { "readme.txt", "read me" }, { mirtest::installerName ("setup"), mirtest::installerProgram (0) } });
    mirtest::HttpTestServer cdn;
    cdn.on ("/app.zip",
        [&] (const Request&, Answer& answer) { answer.send (200, "application/zip", archive); });
    cdn.start();

    mirtest::TempFolder temp;
    const auto downloads = temp.folder.getChildFile ("Downloads");
    juce::File installer;
    EXPECT_EQ (mirapp::fetchInstaller ({ cdn.url ("/app.zip"), sha256 (archive), downloads,
                                           mirapp::downloadNameFor ("app-installer") },
                   downloads.getChildFile ("app-update"), nullptr, installer),
        "");
    // The archive is unpacked into the folder the caller named, not into one named after the
    // download.
    EXPECT_EQ (installer, downloads.getChildFile ("app-update/" + mirtest::installerName ("setup")));
    EXPECT_EQ (mirtest::readBytes (installer), mirtest::installerProgram (0));

    // One that fails leaves nothing of itself: not the download, not what it unpacked to.
    mirapp::platform::deleteTree (downloads);
    EXPECT_TRUE (mirapp::fetchInstaller ({ cdn.url ("/app.zip"), juce::String::repeatedString ("0", 64),
                                             downloads, mirapp::downloadNameFor ("app-installer") },
        downloads.getChildFile ("app-update"), nullptr, installer)
                     .isNotEmpty());
    // Looks at the whole tree, so neither a partial download nor an empty unpacking folder may
    // remain.
    EXPECT_EQ (mirtest::treeBelow (downloads), juce::StringArray());
}

// The address ends in names that mislead or can't be used as file names, while the bytes alone
// decide between archive, program and refusal. What is stored takes its name from the product.
TEST (InstallPipeline, WhatADownloadIsComesFromItsBytesAndItsNameFromItsProduct)
{
    mirtest::TempFolder logFolder;
    mirtest::InstallerLog log (logFolder.folder);
    const auto program = mirtest::installerProgram (0);
    const auto zip = zipHolding ({ { "Plugin/" + mirtest::installerName ("install"), program } });
    const std::string batch = "@echo off\r\nexit /b 0\r\n";

    struct Case
    {
        const char* name;
        juce::String path; // as the address gives it, escapes and all
        std::string body;
        juce::String expected;
    };
    // Decoded, %3A is a colon and %2F a slash, so two of these paths become "a:b.zip" and
    // "../../escape.zip". The long name is 246 + 4 = 250 characters, close to the 255 that common
    // file systems allow.
    std::vector<Case> cases = {
        { "a zip", "/plugin.zip", zip, "" },
        { "a zip under no extension", "/download", zip, "" },
        { "a zip under an installer's name", "/" + mirtest::installerName ("setup"), zip, "" },
        { "an installer under a zip's name", "/plugin.zip", program, "" },
        { "a name that is a stream on Windows", "/a%3Ab.zip", zip, "" },
        { "a name that is a device on Windows", "/NUL", zip, "" },
        { "a name that climbs out", "/files/..%2F..%2Fescape.zip", zip, "" },
        { "a name of 250 characters", "/" + juce::String::repeatedString ("n", 246) + ".zip", zip, "" },
    };
    // Only a system whose installers are known by their bytes can refuse these files, so the rows
    // are added just there.
    if (mirapp::thisSystemsInstallerNaming().bytes.has_value())
    {
        const auto none = juce::String (mirapp::noInstallerFound);
        cases.push_back ({ "a batch file", "/setup.bat", batch, none });
        cases.push_back ({ "a command file", "/setup.cmd", batch, none });
        cases.push_back ({ "a batch file under a program's name", "/setup.exe", batch, none });
        cases.push_back ({ "a document", "/manual.pdf", "%PDF-1.4\n%\xe2\xe3\n", none });
        // The header's offset at 0x3c reads as 0 and so points back to the "MZ" itself, where the
        // PE signature should be.
        cases.push_back (
            { "MZ and no program behind it", "/setup.exe", "MZ" + std::string (200, '\0'), none });
        // The check also applies to a file taken out of an archive: the name setup.exe is not
        // enough when its bytes are a batch file's.
        cases.push_back ({ "a zip whose program is a batch file", "/plugin.zip",
            zipHolding ({ { "Plugin/setup.exe", batch } }), none });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::HttpTestServer cdn;
        // Every body goes out under the same general content type, so the header can't give away
        // what it is.
        cdn.on (c.path, [body = c.body] (const Request&, Answer& answer)
            { answer.send (200, "application/octet-stream", body); });
        cdn.start();
        mirtest::TempFolder temp;
        log.file.deleteFile();
        const auto downloads = temp.folder.getChildFile ("Downloads");
        const auto record = temp.folder.getChildFile ("Installed/plugin.txt");

        // While the installer runs, the downloads folder holds the download under its product's
        // name and, for an archive, the folder it unpacked into.
        juce::StringArray held;
        // The folder's contents are listed from inside the callback because they are gone when the
        // call returns. By then an archive is already unpacked, so its folder is there to be seen.
        const auto error = mirapp::installProduct (
            { cdn.url (c.path), {}, downloads, mirapp::downloadNameFor ("plugin") }, record,
            { "1.0", mirapp::InstallScope::allUsers, {} },
            [] (const mirapp::DownloadProgress&) { return true; },
            [&]
            {
                for (const auto& entry :
                    downloads.findChildFiles (juce::File::findFilesAndDirectories, false))
                    held.add (entry.getFileName());
                held.sort (false);
            });

        EXPECT_EQ (error, c.expected);
        // Success has to mean that the installer really ran, and a refused download must not have
        // started anything.
        EXPECT_EQ (log.file.exists(), c.expected.isEmpty());
        if (c.expected.isEmpty())
        {
            // Both lists are sorted before they are compared, as a folder's entries come in no
            // fixed order. A zip leaves two entries and a bare installer one, whatever name the
            // address gave it.
            juce::StringArray expected (mirapp::downloadNameFor ("plugin"));
            if (c.body == zip)
                expected.add ("plugin-unpacked");
            expected.sort (false);
            EXPECT_EQ (held, expected);
        }
        EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE (temp.folder.getChildFile ("escape.zip").exists());
    }
}
