/*
 * Runs installs against a local HTTP store and checks the whole path: a click or a model call
 * queues a job, which downloads, unpacks, runs the installer and writes the install record. The
 * tests mostly put a catalogue and a download in place, start the app, act, and pump messages
 * until a condition holds. They then compare what the user sees (status line, card, progress bar)
 * with what is left on disk (record file, downloads folder, installer log). The catalogue has to
 * be set before the app starts, since the app loads it then. Where timing matters, a server
 * handler holds or slows its answer, so that the test decides what happens first.
 */
#include "AppFixture.h"
#include "HostileServer.h"
#include "Installers.h"
#include "RawZip.h"
#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "model/DownloadMeter.h"
#include "model/ProductFacts.h"
#include "store/Catalogue.h"
#include "ui/AppView.h"
#include "ui/Palette.h"

#include "TestFolders.h"
#include <csignal>
#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

using mirtest::StoreFixture;

namespace
{
/** A store with Alpha Reverb, whose download the test chooses and serves, and Bravo, which has no
    download. */
struct InstallFixture : mirtest::AppFixture
{
    // The path goes into the catalogue as written, whereas serve() takes the decoded path, so a
    // test with escapes in the address passes two different spellings. An empty sha256 gives a
    // product without a checksum. Alpha is products()[0] and Bravo products()[1], and the tests
    // rely on that order.
    explicit InstallFixture (const std::string& downloadPath = "/files/alpha-1.4.2.zip",
        const juce::String& sha256 = {})
        : AppFixture ({ { "alpha", "Alpha Reverb", "1.4.2", downloadPath, {}, sha256.toStdString() },
            { "bravo", "Bravo" } })
    {
    }

    void serve (const std::string& path, const std::string& content) { store.serveFile (path, content); }

    /** A zip with the installer in a sub-folder and, optionally, random filler that makes the
        download several blocks long. */
    static std::string zipWithInstaller (int exitCode, int fillerBytes = 0)
    {
        // The sub-folder name shows up in the path the installer logs, as in
        // alpha-unpacked/Alpha/install.sh.
        return mirtest::zipWithInstaller (exitCode, fillerBytes, "Alpha");
    }

    /** Clicks Install on the first card and waits for the outcome. */
    void installAndWait (mirapp::AppView& view) { clickAndWait (view, 0); }
};

// Gives the record's bytes as they lie on disk, so a comparison with "1.4.2" also fails on a stray
// line break or extra text.
std::string rawRecord (const juce::String& id)
{
    return mirtest::readBytes (mirtest::data().installRecordFile (id));
}
} // namespace

TEST (Installation, FromClickToRecord)
{
    InstallFixture f;
    // The filler spreads the download over many readings; the checks below need at least ten
    // progress values and four activity lines.
    const auto archive = f.zipWithInstaller (0, 400000);
    f.serve ("/files/alpha-1.4.2.zip", archive);
    auto app = f.startApp();
    auto& view = app->view;
    // Does any layout still due from the start, so that it is not counted among the passes of the
    // install.
    view.layOutIfDue();
    const auto passesBefore = view.layoutPasses(), gridPassesBefore = view.grid().layoutPasses();

    view.grid().cardFor (0)->onMain(); // what the main button calls, without waiting for the click's message
    EXPECT_EQ (view.model().products()[0].operation.activity, "Downloading...");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Cancel"); // until the installer runs
    EXPECT_TRUE (view.grid().cardFor (0)->mainButton.isEnabled());
    EXPECT_FALSE (view.grid().cardFor (0)->moreButton.isEnabled());
    EXPECT_TRUE (view.statusStrip().progressBar.isVisible());
    EXPECT_EQ (view.statusStrip().progress, 0.0);

    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.statusStrip().progressBar.isVisible(); }, 20000));
    view.layOutIfDue();

    // Progress readings repaint the bar and the card; neither the window nor the grid is laid out
    // but as the operation starts and ends, never once per reading.
    ASSERT_GE (f.progress.size(), 10u);
    // With ten or more readings, laying out once per reading would go well past three passes.
    EXPECT_LE (view.layoutPasses() - passesBefore, 3);
    EXPECT_LE (view.grid().layoutPasses() - gridPassesBefore, 3);

    // Activity: a line per whole percent (or half second), ending at 100, then the unpacking and
    // the installer, neither of which can say how far it is.
    ASSERT_GE (f.activities.size(), 4);
    EXPECT_EQ (f.activities[f.activities.size() - 1], "alpha: Installing...");
    EXPECT_EQ (f.activities[f.activities.size() - 2], "alpha: Unpacking...");
    // The last two lines belong to unpacking and installing, so the third from the end is the
    // final download reading.
    const auto downloaded = f.activities[f.activities.size() - 3];
    EXPECT_TRUE (downloaded.startsWith ("alpha: Downloading 100 % ")) << downloaded;
    const auto size = mirapp::DownloadMeter::size ((juce::int64) archive.size());
    // Turns the size into the "done of total" wording: a size of "400 kB" would become "400 of 400
    // kB", which is how a finished download must read.
    EXPECT_TRUE (downloaded.contains (size.replace (" kB", " of " + size))) << downloaded;
    // A JUCE progress bar given a value outside 0 to 1 shows activity without an amount, so -1
    // goes with the two steps that have no percentage.
    EXPECT_EQ (f.progress.back(), -1.0);
    EXPECT_EQ (f.progress[f.progress.size() - 2], -1.0);
    // Starts below zero so that a first reading of 0 % passes.
    int last = -1;
    for (int i = 0; i < f.activities.size() - 2; ++i)
    {
        // getIntValue stops at the first character that is not a digit, so "alpha: Downloading 37
        // % ..." gives 37. The loop leaves out the last two lines, which carry no percentage.
        const auto percent =
            f.activities[i].fromFirstOccurrenceOf ("Downloading ", false, false).getIntValue();
        EXPECT_GE (percent, last) << f.activities[i];
        // The two lists run in step, one progress value for each activity line. The cast drops the
        // fraction, so a progress of 0.375 must be shown as 37, not rounded up to 38.
        EXPECT_EQ ((int) (f.progress[(size_t) i] * 100), percent);
        last = percent;
    }

    EXPECT_EQ (view.model().statusText(),
        "Alpha Reverb 1.4.2 is installed. Open your DAW and rescan plug-ins if it does not show up.");
    EXPECT_FALSE (view.model().statusIsError());
    EXPECT_EQ (rawRecord ("alpha"), "1.4.2");
    EXPECT_EQ (view.model().products()[0].operation.activity, "");
    EXPECT_EQ (view.model().products()[0].installedVersion, "1.4.2");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Up to date");
    // The catalogue gave no size; the download's answer told it, and the details say it.
    EXPECT_EQ (view.model().products()[0].operation.size, (juce::int64) archive.size());
    EXPECT_TRUE (mirapp::factsLineOf (view.model().products()[0]).contains (size)) << size;

    // The log of one run is the program's path, the number of arguments, then the arguments, so
    // index 2 is the first argument.
    EXPECT_EQ (f.log.lines()[2], "arg [--silent]");
    // Directories are counted too, so an empty unpack folder left behind would fail this just as
    // the archive would.
    EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Takes one failure from each stage (fetching, recognising, unpacking, finding, starting and
// finishing) through the same checks. Whatever the stage, the sentence is shown, no record is
// written and the downloads folder ends up empty.
TEST (Installation, EveryFailureReportsWithTheNameAndLeavesNoFilesOrRecord)
{
    struct Case
    {
        const char* name;
        std::string content; // empty: the address answers 404
        const char* expected;
        // Whether the installer gets as far as writing its log; only one that starts and then
        // returns an error does.
        bool runs = false;
    };

    // Installers write to the log alive when they are made: one for the whole table.
    mirtest::TempFolder temp;
    mirtest::InstallerLog log (temp.folder);
    const auto noInstaller = temp.folder.getChildFile ("n.zip");
    mirtest::writeZip (noInstaller, { { "readme.txt", "no program here" } });
    const auto damaged = temp.folder.getChildFile ("d.zip");
    // The listing names a proper installer, but its contents fail the check during unpacking, so
    // this case must end before anything starts.
    mirtest::writeRawZip (damaged,
        { { "Alpha/install.sh", mirtest::installerProgram (0), mirtest::RawZipEntry::Kind::file, true } });

    // The zip signature is a string of its own because a hex escape takes in every hex digit that
    // follows: written as one literal, "\x04" would swallow the "def" of "definitely". Content
    // without that signature is treated as the installer itself, which is why plain text fails at
    // starting and not at unpacking.
    const Case cases[] = {
        { "installer fails", InstallFixture::zipWithInstaller (3),
            "Alpha Reverb: The installer stopped with error 3.", true },
        { "a zip's start and nothing a zip holds", std::string ("PK\x03\x04", 4) + "definitely not a zip",
            "Alpha Reverb: The download is not a valid zip file." },
        { "neither a zip nor a program", "definitely not a zip",
            "Alpha Reverb: Could not start the installer." },
        { "no installer inside", mirtest::readBytes (noInstaller),
            "Alpha Reverb: The download has no installer for this system." },
        { "download refused", "", "Alpha Reverb: Download failed (404)." },
        { "a damaged archive", mirtest::readBytes (damaged),
            "Alpha Reverb: The download is damaged (its contents do not check out). Please try again." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes what an earlier case logged, since the file's existence is what tells whether
        // this case's installer ran.
        log.file.deleteFile();
        InstallFixture f;
        if (! c.content.empty())
            f.serve ("/files/alpha-1.4.2.zip", c.content);
        auto app = f.startApp();
        auto& view = app->view;
        f.installAndWait (view);

        EXPECT_EQ (view.model().statusText(), c.expected);
        EXPECT_TRUE (view.model().statusIsError());
        EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());
        EXPECT_EQ (log.file.exists(), c.runs);
        EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        // The card keeps the sentence, drawn in red above a button that tries again.
        auto& card = *view.grid().cardFor (0);
        // The card holds the sentence without the product's name, as the card already shows it;
        // the status line puts "Alpha Reverb: " in front.
        EXPECT_EQ ("Alpha Reverb: " + card.state.operation.failure, c.expected);
        EXPECT_EQ (card.mainButton.getButtonText(), "Try again");
        EXPECT_TRUE (card.mainButton.isEnabled());
        // The snapshot covers the activity row alone, so red elsewhere on the card cannot satisfy
        // the check.
        EXPECT_GT (mirtest::countPixels (card.createComponentSnapshot (card.rows().activity, false),
                       mirapp::col::red, 40),
            20);
    }
}

TEST (Installation, AFailureStaysOnItsCardUntilTheNextOperationOnIt)
{
    InstallFixture f; // nothing served yet: the download answers 404
    auto app = f.startApp();
    auto& view = app->view;
    f.installAndWait (view);
    ASSERT_EQ (view.grid().cardFor (0)->state.operation.failure, "Download failed (404).");

    // The status line moves on; the card keeps what happened to it.
    const auto requests = f.store.catalogueRequests();
    view.header().refreshButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil (
        [&] { return f.store.catalogueRequests() > requests && ! view.model().catalogueLoading(); }));
    EXPECT_EQ (view.model().statusText(), "Everything is up to date.");
    EXPECT_EQ (view.grid().cardFor (0)->state.operation.failure, "Download failed (404).");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Try again");

    // So does a new catalogue, and a rescan.
    view.model().applyCatalogue (juce::JSON::parse (f.catalogue));
    view.layOutIfDue();
    EXPECT_EQ (view.grid().cardFor (0)->state.operation.failure, "Download failed (404).");

    // Trying again clears it at once, and the install goes through.
    f.serve ("/files/alpha-1.4.2.zip", f.zipWithInstaller (0));
    view.grid().cardFor (0)->mainButton.triggerClick();
    // Waits for the failure to clear first and for the install to end second, since clearing
    // belongs to the start of the retry and not to its success.
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return view.grid().cardFor (0)->state.operation.failure.isEmpty(); }));
    // Both conditions are needed: the record shows that the installer succeeded, and no operation
    // underway shows that the model is done with it before the button is read.
    ASSERT_TRUE (mirtest::runUntil (
        [&] {
            return mirtest::data().installRecordFile ("alpha").existsAsFile()
                   && ! view.model().operationsUnderway();
        },
        20000));
    EXPECT_EQ (rawRecord ("alpha"), "1.4.2");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Up to date");
}

// The checks follow the call with no messages pumped in between, so the refusal has to be reported
// within install() itself and not by a job later.
TEST (Installation, MissingDownloadIsReportedAtTheClick)
{
    InstallFixture f;
    auto app = f.startApp();
    auto& view = app->view;
    view.model().install ("bravo");

    EXPECT_EQ (view.model().statusText(), "Bravo: There is no Linux download yet.");
    EXPECT_EQ (view.model().products()[1].operation.failure, "There is no Linux download yet.");
    EXPECT_TRUE (view.model().statusIsError());
    EXPECT_FALSE (view.statusStrip().progressBar.isVisible());
    EXPECT_EQ (view.model().products()[1].operation.activity, "");
    // The refusal comes before a job is made, so nothing is left in the queue to run or cancel.
    EXPECT_EQ (view.model().installJobsQueued(), 0);

    view.model().install ("charlie"); // no such product: nothing at all
    view.model().install ({});
    // An unknown or empty id leaves even the status line alone, so Bravo's sentence is still
    // there.
    EXPECT_EQ (view.model().statusText(), "Bravo: There is no Linux download yet.");
}

TEST (Installation, WithATrustedStoreKeyADownloadWithoutAChecksumIsNeverFetched)
{
    InstallFixture f;
    f.serve ("/files/alpha-1.4.2.zip", f.zipWithInstaller (0));
    auto app = f.startApp();
    auto& view = app->view;
    // Written after the app has started, so the key has to be noticed when the install is asked
    // for. Asserted, because without the file the install would simply go ahead.
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), mirtest::someStoreKey));

    constexpr const char* why = "The catalogue gives no checksum for its download, so it cannot be fetched.";
    view.model().install ("alpha");
    EXPECT_EQ (view.model().statusText(), juce::String ("Alpha Reverb: ") + why);
    EXPECT_TRUE (view.model().statusIsError());
    EXPECT_EQ (view.model().installJobsQueued(), 0);
    // Gives a download queued by mistake time to reach the server; without the pause the empty
    // request list below would prove little.
    mirtest::pumpMessages (300);
    EXPECT_TRUE (f.store.fileRequests().empty());
    EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());

    // The refusal stays on the card when another product's outcome takes the status line; trying
    // again cannot mend it, so the card offers Install, not Try again.
    view.model().report ("Tapeline Delay 2.0 is installed.", false);
    EXPECT_EQ (view.model().products()[0].operation.failure, why);
    // Stops the test here if there is no card, as the next lines dereference it.
    ASSERT_NE (view.grid().cardFor (0), nullptr);
    EXPECT_EQ (view.grid().cardFor (0)->state.operation.failure, why);
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Install");

    // A catalogue that now gives a checksum is judged afresh: the old refusal goes.
    view.model().applyCatalogue (juce::JSON::parse (juce::String (f.catalogueFor (
        { { "alpha", "Alpha Reverb", "1.4.2", "/files/alpha-1.4.2.zip", {}, std::string (64, 'a') },
            { "bravo", "Bravo" } }))));
    view.layOutIfDue();
    // Sixty-four hex digits is the form of a SHA-256. It need not match the zip being served,
    // because this test checks only what the card offers and fetches nothing.
    EXPECT_EQ (view.model().products()[0].operation.failure, "");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Install");
}

TEST (Installation, TheDownloadIsNamedForItsProductNotByItsAddress)
{
    // The catalogue carries the escaped address and the server the decoded one, so the request has
    // to arrive with the space restored.
    InstallFixture f ("/files/My%20Plugin-1.0.zip");
    f.serve ("/files/My Plugin-1.0.zip", f.zipWithInstaller (0));
    auto app = f.startApp();
    auto& view = app->view;
    f.installAndWait (view);

    EXPECT_FALSE (view.model().statusIsError()) << view.model().statusText();
    // The folder is built from the product id: neither "My Plugin" nor "My%20Plugin" may appear in
    // the path.
    EXPECT_EQ (f.log.lines()[0],
        "ran " + f.downloads().getFullPathName() + "/alpha-unpacked/Alpha/install.sh");
    EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Installation, HostileAddressCannotWriteOutsideDownloads)
{
    // Each %2F decodes to a slash, so the file name taken from this address would be
    // "../../escape.sh", which climbs two folders up when joined to the downloads folder.
    InstallFixture f ("/files/..%2F..%2Fescape.sh");
    f.serve ("/files/../../escape.sh", mirtest::installerProgram (0));
    auto app = f.startApp();
    auto& view = app->view;
    f.installAndWait (view);

    // Saved as the product id plus ".bin", which is not a zip and so is the installer itself.
    EXPECT_FALSE (view.model().statusIsError()) << view.model().statusText();
    EXPECT_EQ (f.log.lines()[0], "ran " + f.downloads().getFullPathName() + "/alpha.bin");
    EXPECT_FALSE (f.store.data().getChildFile ("escape.sh").exists());
    EXPECT_FALSE (f.store.folder.configHome.getChildFile ("escape.sh").exists());
}

// The same zip is installed twice, with its own checksum and with one that differs in a single
// digit, so the checksum alone decides the outcome.
TEST (Installation, ChecksumMustMatchBeforeAnythingRuns)
{
    for (bool matching : { true, false })
    {
        SCOPED_TRACE (matching ? "matching" : "mismatching");
        const auto zip = InstallFixture::zipWithInstaller (0);
        const auto sha = juce::SHA256 (zip.data(), zip.size()).toHexString();

        // The matching checksum is given in capitals, so the comparison has to ignore case. The
        // other has its first digit swapped: "0ab..." becomes "1ab..." and "7ab..." becomes
        // "0ab...", which is still well-formed hex of the right length but can never be equal.
        InstallFixture f ("/files/alpha-1.4.2.zip",
            matching ? sha.toUpperCase() : juce::String (sha[0] == '0' ? "1" : "0") + sha.substring (1));
        f.serve ("/files/alpha-1.4.2.zip", zip);
        auto app = f.startApp();
        auto& view = app->view;
        f.installAndWait (view);

        if (matching)
        {
            EXPECT_EQ (rawRecord ("alpha"), "1.4.2");
            EXPECT_FALSE (view.model().statusIsError());
        }
        else
        {
            EXPECT_EQ (view.model().statusText(),
                "Alpha Reverb: The download is damaged (its checksum does not match). Please try again.");
            EXPECT_FALSE (f.log.file.exists()); // nothing was started
            EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());
        }
        EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST (Installation, ClosingTheViewDuringADownloadCancelsIt)
{
    InstallFixture f ("/slow/alpha.zip");
    // Atomic because the server's handler sets it on another thread while the test polls it.
    std::atomic<bool> stopped { false };
    f.store.server.on ("/slow/alpha.zip",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        {
            // Announces 50 MB and then sends 64 KB every 20 ms: about 763 blocks, so at least 15
            // seconds. The download cannot finish before the view is closed.
            if (! answer.sendHead (200, "application/zip", 50'000'000))
                return;
            const std::string block (65536, 'x');
            // Only a failed write ends this loop, so the flag is set when the client has gone and
            // not because the data ran out.
            while (answer.write (block))
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            stopped = true;
        });
    auto app = f.startApp();
    auto& view = app->view;
    view.grid().cardFor (0)->mainButton.triggerClick();
    // Waits until the download has reported progress, so that closing meets a running job and not
    // a queued one.
    ASSERT_TRUE (mirtest::runUntil ([&] { return f.activities.size() >= 2; }));

    app.reset(); // the destructor asks the running job to stop and waits for it

    // The download stopped long before its 50 MB were through: the server saw the client go.
    EXPECT_TRUE (mirtest::runUntil ([&] { return stopped.load(); }));
    EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());
    EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    mirtest::pumpMessages (100); // late messages find the view gone and do nothing
}

TEST (Installation, ACutBareInstallerIsNeverRunAndLeavesNoRecord)
{
    // A shell installer without a length, cut after its first line: run, that line would log.
    const auto script = mirtest::installerProgram (0);
    const auto firstLines = script.substr (0, script.find ("exit"));
    mirtest::HttpTestServer cdn;
    cdn.on ("/install.sh",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        {
            // Sends one complete chunk (its length in hex, the data, a line break) but not the
            // zero-length chunk that ends a chunked body. With no Content-Length either, that
            // missing end is the only sign that the script was cut.
            answer.write ("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                          + juce::String::toHexString ((int) firstLines.size()).toStdString() + "\r\n"
                          + firstLines + "\r\n");
        });
    cdn.start();

    InstallFixture f;
    // Points Alpha's download at the second server by swapping the address in the catalogue text,
    // before the app starts and loads it.
    f.store.setCatalogue (
        juce::String (f.catalogue)
            .replace (f.store.server.url ("/files/alpha-1.4.2.zip"), cdn.url ("/install.sh"))
            .toStdString());
    auto app = f.startApp();
    auto& view = app->view;
    f.installAndWait (view);

    // The message must name an interruption: no checksum was given that could have caught the cut.
    EXPECT_EQ (view.model().statusText(), "Alpha Reverb: The download was interrupted - please try again.");
    EXPECT_FALSE (f.log.file.exists()); // nothing ran
    EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());
    EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Installation, ClosingTheViewWhileTheDownloadStallsReturnsAtOnce)
{
    for (const char* path : { "/trickle", "/stall" })
    {
        SCOPED_TRACE (path);
        mirtest::HostileServer hostile;
        InstallFixture f;
        f.store.setCatalogue (juce::String (f.catalogue)
                                  .replace (f.store.server.url ("/files/alpha-1.4.2.zip"), hostile.url (path))
                                  .toStdString());
        auto app = f.startApp();
        auto& view = app->view;
        view.grid().cardFor (0)->mainButton.triggerClick();
        ASSERT_TRUE (mirtest::runUntil ([&] { return f.activities.size() >= 1; })); // the body has begun

        // The counter is an unsigned 32-bit value, so the difference stays right even if it wraps
        // around between the two readings.
        const auto closing = juce::Time::getMillisecondCounter();
        app.reset();
        // The destructor waits for its job, so this measures how quickly a job stops when its
        // server sends little or nothing more.
        EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - closing), 2000);

        EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());
        EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        mirtest::pumpMessages (100);
    }
}

// Closing must not wait for a running installer, nor kill it or remove its files. The clearing up
// is left to the next start, which is why a second app is made at the end.
TEST (Installation, ClosingWhileTheInstallerRunsReturnsAtOnceAndTheNextStartClearsUp)
{
    InstallFixture f;
    const auto pidFile = f.store.folder.configHome.getChildFile ("installer.pid");
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("a.zip");
    // The script writes its own process id ($$) and then sleeps for 30 seconds, far beyond the 2
    // seconds allowed for closing. A close that waited for it would be plain to see.
    mirtest::writeZip (zip,
        { { "Alpha/install.sh",
            "#!/bin/sh\necho $$ > '" + pidFile.getFullPathName().toStdString() + "'\nsleep 30\n" } });
    f.serve ("/files/alpha-1.4.2.zip", mirtest::readBytes (zip));

    auto app = f.startApp();

    auto& view = app->view;
    view.grid().cardFor (0)->mainButton.triggerClick();
    // Waits for content and not just for the file: the shell creates it for the redirection before
    // echo has written the number.
    ASSERT_TRUE (mirtest::runUntil ([&] { return pidFile.getSize() > 0; }, 20000)); // the installer sleeps

    const auto closing = juce::Time::getMillisecondCounter();
    app.reset();
    EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - closing), 2000);

    // Left to finish on its own, with its files where it needs them.
    const auto pid = pidFile.loadFileAsString().trim().getIntValue();
    // Signal 0 sends nothing and only asks whether the process exists, so a result of 0 means that
    // the installer outlived the app.
    EXPECT_EQ (::kill (pid, 0), 0);
    EXPECT_TRUE (f.downloads().getChildFile ("alpha-unpacked/Alpha/install.sh").existsAsFile());
    EXPECT_FALSE (mirtest::data().installRecordFile ("alpha").exists());
    ::kill (pid, SIGTERM);

    // No job owns those files any more: the next start removes them, part files too.
    f.downloads().getChildFile ("old.zip.part").replaceWithText ("left over");
    auto nextApp = f.startApp();
    // Polled, since the clearing may take place after the start has returned. The folder itself
    // has to go, not only what is in it.
    EXPECT_TRUE (mirtest::runUntil ([&] { return ! f.downloads().exists(); }));
}

TEST (Installation, AProductWithoutAVersionIsRecordedAsZeroAndShowsInstalled)
{
    InstallFixture f;
    f.serve ("/files/alpha-1.4.2.zip", f.zipWithInstaller (0));
    // Cuts the version out of the catalogue text. The pattern must match the fixture's spelling,
    // down to the comma and the space after it, as replace() leaves the text unchanged when
    // nothing matches.
    f.store.setCatalogue (juce::String (f.catalogue).replace (R"("version": "1.4.2", )", "").toStdString());
    auto app = f.startApp();
    auto& view = app->view;
    f.installAndWait (view);

    EXPECT_EQ (view.model().statusText(),
        "Alpha Reverb is installed. Open your DAW and rescan plug-ins if it does not show up.");
    // The "0" keeps the record from being empty, while the status line above leaves the version
    // out altogether.
    EXPECT_EQ (rawRecord ("alpha"), "0");
    EXPECT_EQ (view.model().products()[0].installedVersion, "0");
    EXPECT_NE (view.grid().cardFor (0)->mainButton.getButtonText(), "Install");
}

// The job has to carry what it needs from the moment it is queued, because by the time it finishes
// the catalogue no longer lists its product.
TEST (Installation, ProductDroppedFromTheCatalogueStillGetsItsRecord)
{
    InstallFixture f;
    // Holds the server's answer until the catalogue has been replaced, so that the install cannot
    // finish before that.
    std::atomic<bool> hold { true };
    f.store.server.on ("/held/alpha.zip",
        [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        {
            while (hold)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            answer.send (200, "application/zip", f.zipWithInstaller (0));
        });
    f.store.setCatalogue (R"({"products": [{"id": "alpha", "name": "Alpha Reverb", "version": "1.4.2",
        "downloads": {"linux": ")"
                          + f.store.server.url ("/held/alpha.zip").toStdString() + "\"}}]}");
    auto app = std::make_unique<mirtest::TestApp>();
    auto& view = app->view;
    // Install works on a listed product, so the test waits until the catalogue's single entry is
    // shown.
    ASSERT_TRUE (mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 1; }));

    view.model().install ("alpha");
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [{"id": "bravo", "name": "Bravo"}]})"));
    view.layOutIfDue();
    hold = false;
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.statusStrip().progressBar.isVisible(); }, 20000));

    EXPECT_EQ (rawRecord ("alpha"), "1.4.2");
    EXPECT_EQ (view.model().statusText(),
        "Alpha Reverb 1.4.2 is installed. Open your DAW and rescan plug-ins if it does not show up.");
    // Index 0 is now Bravo: none of Alpha's activity may have landed on the product that took its
    // place.
    EXPECT_EQ (view.model().products()[0].operation.activity, "");
}

// Each product's answer is held by a flag of its own, so the test can stop the queue with Alpha
// running, let Bravo follow, and look at the shared bar in both states.
TEST (Installation, ASecondInstallWaitsTheSharedBarStaysAndAReinstallSaysSo)
{
    InstallFixture f;
    std::atomic<bool> holdAlpha { true }, holdBravo { true };
    // The product is captured by value because the loop variable changes, whereas the flags are
    // captured by reference so that the handlers see them being released.
    for (auto* product : { "alpha", "bravo" })
        f.store.server.on (juce::String ("/held/") + product + ".zip",
            [&, product] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
            {
                auto& hold = juce::String (product) == "alpha" ? holdAlpha : holdBravo;
                while (hold)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                answer.send (200, "application/zip", f.zipWithInstaller (0));
            });
    const auto entry = [&] (const char* id, const char* name)
    {
        return juce::String (R"({"id": ")") + id + R"(", "name": ")" + name
               + R"(", "version": "1.0", "downloads": {"linux": ")"
               + f.store.server.url (juce::String ("/held/") + id + ".zip") + "\"}}";
    };
    f.store.setCatalogue (
        ("{\"products\": [" + entry ("alpha", "Alpha") + ", " + entry ("bravo", "Bravo") + "]}")
            .toStdString());
    auto app = f.startApp();
    auto& view = app->view;

    // The middle dot is made from its code point, since juce::String expects plain ASCII in a char
    // literal.
    const auto dot = juce::String (" ") + juce::String::charToString (0xb7) + " ";
    view.model().install ("alpha");
    view.model().install ("bravo");
    EXPECT_EQ (view.model().products()[1].operation.activity, "Waiting..."); // behind alpha, it only waits
    // The bar says which step of the queue it shows, and nothing more can be queued meanwhile.
    EXPECT_EQ (view.statusStrip().progressBarText, "Installing 1 of 2" + dot + "Alpha" + dot + "0 %");
    EXPECT_FALSE (view.filterBar().updateAllButton.isEnabled());

    holdAlpha = false;
    ASSERT_TRUE (mirtest::runUntil (
        [&] { return view.model().statusText().startsWith ("Alpha 1.0 is installed."); }, 20000));
    EXPECT_TRUE (view.statusStrip().progressBar.isVisible()); // bravo is still on its way
    EXPECT_NE (view.model().products()[1].operation.activity, "");
    ASSERT_TRUE (mirtest::runUntil (
        [&] { return view.statusStrip().progressBarText.startsWith ("Installing 2 of 2" + dot + "Bravo"); }));
    // One finished install of two makes 1/2 = 0.5, and Bravo's own progress may only add to that.
    EXPECT_GE (view.statusStrip().progress, 0.5); // alpha's half of the queue is done

    holdBravo = false;
    ASSERT_TRUE (mirtest::runUntil (
        [&] { return view.model().statusText().startsWith ("Bravo 1.0 is installed."); }, 20000));
    EXPECT_FALSE (view.statusStrip().progressBar.isVisible());
    EXPECT_FALSE (view.filterBar().updateAllButton.isEnabled()); // at rest, with nothing to update

    // The same version once more is a reinstall, and says so.
    view.model().install ("alpha");
    // Both flags are released by now, so the download is answered at once. The wording differs
    // from a first install because the recorded version is already 1.0.
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return view.model().statusText() == "Alpha 1.0 was reinstalled."; }, 20000));
}
