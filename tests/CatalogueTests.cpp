/*
 * Runs the app's view and model against a local store, or with none, and checks what catalogues,
 * cached bytes, install records and the clock do to cards, status text and files. The model
 * requests and applies a catalogue; the grid, header and banner then show it, some of it only
 * after a layout pass. Answers arrive asynchronously, so tests pump messages until a condition
 * holds, or skip the store and hand parsed JSON to applyCatalogue. The data folder is shared
 * between an app and its test, so a cache must be written before the app that should show it is
 * created. Tests about time replace the model's clock and call tick themselves.
 */
#include "HttpTestServer.h"
#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "store/Catalogue.h"
#include "ui/AppView.h"

#include "TestFolders.h"
#include <gtest/gtest.h>

using mirtest::StoreFixture;

namespace
{
// The entries differ on purpose: alpha has Linux and Windows downloads, bravo only Windows,
// charlie none, delta and echo only Linux. Tests rely on this order for their indexes and on these
// versions for their update counts.
const std::string fiveProducts = R"({"products": [
  {"id": "alpha", "name": "Alpha Reverb", "version": "1.4.2", "description": "Hall and plate.",
   "downloads": {"linux": "https://cdn.example.com/alpha.zip", "windows": "https://cdn.example.com/alpha-win.zip"}},
  {"id": "bravo", "name": "Bravo Delay", "version": "2.0", "description": "Tape echo.",
   "downloads": {"windows": "https://cdn.example.com/bravo.zip"}},
  {"id": "charlie", "name": "Charlie Comp", "version": "1.10", "notes": "Faster attack."},
  {"id": "delta", "name": "Delta EQ", "version": "3.1", "downloads": {"linux": "https://cdn.example.com/delta.zip"}},
  {"id": "echo", "name": "Echo Gate", "version": "0.9", "downloads": {"linux": "https://cdn.example.com/echo.zip"}}
], "app": {"version": "1.0.0"}})";

/** Waits until the model's catalogue request under way has been answered and applied. */
bool waitForCatalogue (mirapp::AppView& view)
{
    // True at once when no request is under way, so call it only after one has begun. Callers
    // assert the result, since later checks would otherwise read a view still loading.
    return mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); });
}

// Gives the ids in the model's order, without looking at the cards.
juce::StringArray ids (const mirapp::AppView& view)
{
    juce::StringArray result;
    for (const auto& record : view.model().products())
        result.add (record.product.id);
    return result;
}

} // namespace

TEST (Catalogue, SuccessfulReloadFillsTheGridAndKeepsTheBytesAsTheyCame)
{
    StoreFixture store;
    // Compact text with a field beyond the usual ones, so a cache written again from the parsed
    // tree could be told from the received bytes.
    store.setCatalogue (
        R"({"products":[{"id":"alpha","name":"Alpha","version":"1.0","n":1.5}],"app":{"version":"1.0.0"}})");
    store.start();

    mirtest::TestApp app;

    auto& view = app.view;
    ASSERT_TRUE (waitForCatalogue (view));

    EXPECT_EQ (view.model().statusText(), "");
    EXPECT_FALSE (view.model().statusIsError());
    EXPECT_EQ (ids (view).joinIntoString (","), "alpha");
    ASSERT_EQ (view.grid().list.shown().size(), 1);
    EXPECT_EQ (view.grid().cardFor (0)->state.product.name, "Alpha");
    // The card for the first product must also be the first child, so the order of components
    // follows the order of the list.
    EXPECT_EQ (view.grid().cardList.getChildComponent (0), view.grid().cardFor (0));

    // Exactly what was received, so it can be checked again and always read back.
    EXPECT_EQ (mirtest::readBytes (mirtest::data().catalogueCacheFile()),
        R"({"products":[{"id":"alpha","name":"Alpha","version":"1.0","n":1.5}],"app":{"version":"1.0.0"}})");
}

TEST (Catalogue, FailedReloadKeepsWhatIsShownAndSaysWhy)
{
    StoreFixture store;
    // The status code alone decides the message here; the page that comes with it is not shown.
    store.setCatalogue ("<html>oops</html>", 500);
    store.start();

    {
        // Nothing on screen: the error alone.
        mirtest::TestApp app;
        auto& view = app.view;
        ASSERT_TRUE (waitForCatalogue (view));
        EXPECT_EQ (view.model().statusText(), "The store answered with an error (500).");
        EXPECT_TRUE (view.model().statusIsError());
        EXPECT_TRUE (view.model().products().isEmpty());
        // A failed request must not leave a cache file for the next start to read.
        EXPECT_FALSE (mirtest::data().catalogueCacheFile().exists());
    }

    // With the last list on screen: the error says so, and the list and cache stay.
    mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), fiveProducts);
    // A second app, because the cache is read at start-up; the first one went away with its block.
    mirtest::TestApp app;
    auto& view = app.view;
    ASSERT_TRUE (waitForCatalogue (view));
    EXPECT_EQ (view.model().statusText(),
        "The store answered with an error (500); the last list is still shown.");
    EXPECT_TRUE (view.model().statusIsError());
    EXPECT_EQ (view.grid().list.shown().size(), 5);
    // The helper writes text with CRLF line endings, so the expected text is converted in the same
    // way.
    EXPECT_EQ (mirtest::data().catalogueCacheFile().loadFileAsString(),
        juce::String (fiveProducts).replace ("\n", "\r\n"));
}

TEST (Catalogue, CutOrForeignAnswersKeepTheCardsAndTheCacheByteForByte)
{
    using mirtest::HttpTestServer;
    const juce::String noAnswer = "Could not reach the Mirelund store: check the internet connection.";
    const juce::String unreadable = "The Mirelund store sent an answer that could not be read.";

    struct Case
    {
        const char* name;
        // Writes the whole answer itself, so a case can break the HTTP framing as well as the
        // content.
        std::function<void (HttpTestServer::Answer&)> answer;
        // The full sentence shown when nothing is cached. With a cache its last full stop is
        // dropped, so that "; the last list is still shown." can follow.
        juce::String status;
    };
    const std::string whole = fiveProducts;
    // The two cut answers count as no answer, because the transfer never ended properly. The
    // others arrive complete with status 200, so only their content gives them away: "null" and
    // "[]" are valid JSON, but neither is an object.
    const Case cases[] = {
        { "cut short of its length",
            [&] (HttpTestServer::Answer& a)
            {
                // Announces the full length and then sends half of it, so the client can tell that
                // bytes are missing.
                if (a.sendHead (200, "application/json", whole.size()))
                    a.write (whole.substr (0, whole.size() / 2));
            },
            noAnswer },
        { "chunked and cut",
            [&] (HttpTestServer::Answer& a)
            {
                // The one chunk is complete and its hex size is right. What is missing is the
                // closing chunk of size zero, the only sign that the body was cut.
                a.write ("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                         + juce::String::toHexString ((int) whole.size() / 2).toStdString() + "\r\n"
                         + whole.substr (0, whole.size() / 2) + "\r\n");
            },
            noAnswer },
        { "a portal's page",
            [] (HttpTestServer::Answer& a) { a.send (200, "text/html", "<html>Log in to the Wi-Fi</html>"); },
            unreadable },
        { "null", [] (HttpTestServer::Answer& a) { a.send (200, "application/json", "null"); }, unreadable },
        { "a list", [] (HttpTestServer::Answer& a) { a.send (200, "application/json", "[]"); }, unreadable },
        { "nesting 200,000 deep",
            [] (HttpTestServer::Answer& a)
            { a.send (200, "application/json", std::string (100000, '[') + std::string (100000, ']')); },
            unreadable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folder and server are new for each case, so the first app really starts with nothing
        // cached.
        mirtest::ScopedDataFolder data;
        HttpTestServer server;
        server.on ("/api/catalog",
            [&] (const HttpTestServer::Request&, HttpTestServer::Answer& a) { c.answer (a); });
        server.start();
        mirtest::pointStoreAt (server.url());

        // With nothing cached, nothing is written either.
        {
            mirtest::TestApp app;
            auto& view = app.view;
            ASSERT_TRUE (waitForCatalogue (view));
            EXPECT_EQ (view.model().statusText(), c.status);
            EXPECT_TRUE (view.model().statusIsError());
            EXPECT_FALSE (mirtest::data().catalogueCacheFile().exists());
        }

        mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), fiveProducts);
        // Read back from the disk rather than taken from fiveProducts, as writing may change the
        // line endings and the later comparison is byte for byte.
        const auto cached = mirtest::readBytes (mirtest::data().catalogueCacheFile());
        mirtest::TestApp app;
        auto& view = app.view;
        ASSERT_TRUE (waitForCatalogue (view));
        // One sentence: why, and that the last list stays.
        EXPECT_EQ (view.model().statusText(),
            c.status.dropLastCharacters (1) + "; the last list is still shown.");
        EXPECT_TRUE (view.model().statusIsError());
        EXPECT_EQ (view.grid().list.shown().size(), 5);
        EXPECT_EQ (mirtest::readBytes (mirtest::data().catalogueCacheFile()), cached);
    }
}

TEST (Catalogue, ADamagedOrDeeplyNestedCacheStartsWithAnEmptyGrid)
{
    // One cache is nested far too deep and the other stops in the middle of its list; both must
    // count as no cache.
    for (const auto& cache :
        { std::string (200000, '[') + std::string (200000, ']'), std::string ("{\"products\": [") })
    {
        mirtest::ScopedDataFolder data;
        mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), cache);
        mirtest::TestApp app;
        auto& view = app.view; // refused before the parser could run out of stack
        // Looked at before any messages are pumped, so this is the state the cache alone produced.
        EXPECT_TRUE (view.model().products().isEmpty());
        EXPECT_EQ (view.grid().list.shown().size(), 0);
        // Lets the start-up request finish before the app and its folder go away.
        ASSERT_TRUE (waitForCatalogue (view));
    }
}

TEST (Catalogue, StartUpShowsTheCachedCardsBeforeTheStoreAnswers)
{
    StoreFixture store;
    store.setCatalogue (R"({"products": [{"id": "zulu", "name": "Zulu"}]})");
    // Must come before the app exists, or the answer could arrive before the cached cards are
    // looked at.
    store.holdCatalogueRequests();
    store.start();
    mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), fiveProducts);

    mirtest::TestApp app;

    auto& view = app.view;
    ASSERT_TRUE (mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 5; }));
    EXPECT_EQ (ids (view).joinIntoString (","), "alpha,bravo,charlie,delta,echo");
    EXPECT_EQ (view.model().statusText(), "Looking for plug-ins and updates...");
    // A held request is not counted yet, so 0 proves that the five cards came from the cache.
    EXPECT_EQ (store.catalogueRequests(), 0);

    store.release();
    ASSERT_TRUE (waitForCatalogue (view));
    // The answer replaces the cached list and is not merged into it: five products become one.
    EXPECT_EQ (ids (view).joinIntoString (","), "zulu");
    EXPECT_EQ (view.grid().list.shown().size(), 1);
}

TEST (Catalogue, ApplyKeepsActivitySkipsUnusableIdsAndEmptiesOnNoProducts)
{
    mirtest::ScopedDataFolder data;
    // Not started, so no request of its own can change the list or the status while the test
    // applies catalogues by hand.
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (fiveProducts));
    // Applying a catalogue marks the layout as due; the grid is read only after it has been done.
    view.layOutIfDue();
    // Delta's install waits behind a job that holds the queue.
    std::atomic<bool> hold { true };
    // Keeps the queue busy until hold is cleared, so delta stays at "Waiting..." for as long as
    // the test needs. The job refers to a local variable and must therefore end before the test
    // does.
    view.model().runInstallJob (
        [&]
        {
            while (hold)
                juce::Thread::sleep (5);
        });
    view.model().install ("delta");
    ASSERT_EQ (view.model().products()[3].operation.activity, "Waiting...");

    // Reordered, with entries whose ids are missing, empty or not plain file names.
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [
        {"id": "delta", "name": "Delta EQ"}, {"name": "No id"}, {"id": ""}, {"id": "../../escape"},
        {"id": "a\\b"}, {"id": " alpha"}, {"id": ".."}, {"id": "alpha"}, "not an object", {"id": 7}]})"));
    view.layOutIfDue();

    // Three of the ten entries survive. " alpha" is refused, not trimmed, so the alpha shown is
    // the later plain one, and the number 7 becomes the id "7".
    EXPECT_EQ (ids (view).joinIntoString (","), "delta,alpha,7");
    // Delta moved from index 3 to 0 and kept its activity, so the state follows the id and not the
    // position.
    EXPECT_EQ (view.model().products()[0].operation.activity, "Waiting...");
    EXPECT_EQ (view.model().products()[0].operation.step, mirapp::OperationStep::queued);
    EXPECT_EQ (view.model().products()[1].operation.activity, "");
    EXPECT_EQ (view.grid().list.shown().size(), 3);
    EXPECT_EQ (view.grid().cardFor (0)->state.operation.activity, "Waiting...");

    // It can still be cancelled after the catalogue changed under it.
    view.model().cancel ("delta");
    // Cleared only after the cancel, so the install is still waiting when it is cancelled and
    // never gets to download.
    hold = false;
    ASSERT_TRUE (mirtest::runUntil (
        [&] { return view.model().statusText() == "Delta EQ: the download was cancelled."; }));
    EXPECT_FALSE (view.model().products()[0].operation.underway());

    // An object without a products list counts as an empty catalogue, so the old cards go.
    view.model().applyCatalogue (juce::JSON::parse (R"({"items": []})"));
    view.layOutIfDue();
    EXPECT_TRUE (view.model().products().isEmpty());
    EXPECT_EQ (view.grid().list.shown().size(), 0);
    // Cards may stay as children of the list, so what counts is that none of them is visible.
    for (auto* card : view.grid().cardList.getChildren())
        EXPECT_FALSE (card->isVisible());
    EXPECT_EQ (view.grid().cardList.getHeight(), 18);
}

TEST (Catalogue, OfTwoEntriesWithOneIdOnlyTheFirstIsShown)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [
        {"id": "twin", "name": "First", "version": "1.0"},
        {"id": "other", "name": "Other", "version": "1.0"},
        {"id": "twin", "name": "Second", "version": "2.0"}]})"));
    view.layOutIfDue();

    ASSERT_EQ (view.grid().list.shown().size(), 2);
    EXPECT_EQ (view.model().products().size(), 2);
    // Indexes count the entries that were kept, and an unknown id gives -1.
    EXPECT_EQ (view.model().indexOf ("twin"), 0);
    EXPECT_EQ (view.model().indexOf ("other"), 1);
    EXPECT_EQ (view.model().indexOf ("nobody"), -1);
    EXPECT_EQ (view.model().products()[0].product.name, "First");

    // The message shows which entry was used: it opens with "First". It also names the platform,
    // so this text holds for a Linux build.
    view.model().install ("twin");
    EXPECT_EQ (view.model().statusText(), "First: There is no Linux download yet.");
}

TEST (Catalogue, AppUpdateBannerOnlyForANewerApp)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app;
    auto& view = app.view;

    // None of these is newer than the running app: "1.0" counts as equal to "1.0.0", "0.9.9" is
    // older, and an empty version offers nothing.
    for (const char* version : { "1.0.0", "1.0", "0.9.9", "" })
    {
        view.model().applyCatalogue (
            juce::JSON::parse (R"({"products": [], "app": {"version": ")" + std::string (version) + "\"}}"));
        view.layOutIfDue();
        EXPECT_FALSE (view.model().appUpdateAvailable()) << version;
        EXPECT_FALSE (view.updateButton().isVisible()) << version;
        // The banner must give its space back as well, not just hide its button.
        EXPECT_TRUE (view.bannerArea().isEmpty()) << version;
    }

    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [], "app": {"version": "1.0.1"}})"));
    view.layOutIfDue();
    EXPECT_TRUE (view.model().appUpdateAvailable());
    EXPECT_EQ (view.model().appUpdateVersion(), "1.0.1");
    EXPECT_TRUE (view.updateButton().isVisible());
    EXPECT_EQ (view.updateButton().getButtonText(), "Update app to 1.0.1");
    // With the header 68 + 56 = 124 high, the banner starts at 124 and takes 48, which puts the
    // top of the grid at 172.
    EXPECT_EQ (view.bannerArea(), juce::Rectangle<int> (0, 68 + 56, 1000, 48)); // under the header's two rows
    EXPECT_EQ (view.grid().getY(), 68 + 56 + 48);
}

TEST (Catalogue, InstallRecordsAreReadTrimmedOnEveryRescan)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (fiveProducts));
    view.layOutIfDue();
    EXPECT_EQ (view.model().products()[0].installedVersion, "");

    // Creating the file also makes its parent folders, which must exist before the text can be
    // replaced.
    mirtest::data().installRecordFile ("alpha").create();
    // The line ending must be trimmed off, or the version would not compare equal to "1.2.0".
    mirtest::data().installRecordFile ("alpha").replaceWithText ("1.2.0\r\n");
    mirtest::data().installRecordFile ("charlie").createDirectory(); // a folder, not a record
    // This rescan has finished when the call returns, unlike the one a tick begins, so the results
    // can be read straight away.
    view.model().rereadInstallRecords();

    EXPECT_EQ (view.model().products()[0].installedVersion, "1.2.0");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Update to 1.4.2");
    EXPECT_EQ (view.model().products()[2].installedVersion, "");

    // The same version as the catalogue, this time without a line ending, turns the button from an
    // update into "Up to date".
    mirtest::data().installRecordFile ("alpha").replaceWithText ("1.4.2");
    view.model().rereadInstallRecords();
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Up to date");
}

TEST (Catalogue, TimerRescansOnlyWhileTheSheetIsHidden)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    juce::int64 now = 3000; // long before a reload
    // The model asks this function for the time, so changing the local variable moves its clock.
    // The variable has to outlive those calls.
    view.model().clock = [&] { return now; };
    view.model().applyCatalogue (juce::JSON::parse (fiveProducts));
    view.layOutIfDue();
    mirtest::data().installRecordFile ("alpha").create();
    mirapp::writeTextFile (mirtest::data().installRecordFile ("alpha"), "1.0");

    // An open sheet holds the rescan back, although a record is already waiting to be found.
    view.sheet().setVisible (true);
    view.model().tick();
    EXPECT_FALSE (view.model().rescanUnderway());
    // Gives a rescan begun by mistake the time to deliver its result before the version is
    // checked.
    mirtest::pumpMessages (100);
    EXPECT_EQ (view.model().products()[0].installedVersion, "");

    // The sheet gone, the next tick looks.
    view.sheet().setVisible (false);
    now = 4500;
    view.model().tick();
    // A tick only begins the rescan, so the test waits for it to end and lets the view settle
    // before reading the card.
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().rescanUnderway(); }));
    mirtest::settled (view);
    EXPECT_EQ (view.model().products()[0].installedVersion, "1.0");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Update to 1.4.2");
    EXPECT_EQ (view.model().storeJobsQueued(), 0); // no reload before half an hour
}

TEST (Catalogue, TimerReloadsAfterHalfAnHourEvenWithTheSheetOpen)
{
    StoreFixture store;
    store.setCatalogue (fiveProducts);
    store.start();

    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    juce::int64 now = 1'000'000'000;
    view.model().clock = [&] { return now; };
    view.model().start (false); // the test drives the timer
    ASSERT_TRUE (waitForCatalogue (view));
    // One request so far, the baseline for the count of two at the end.
    ASSERT_EQ (store.catalogueRequests(), 1);
    EXPECT_EQ (view.model().lastCatalogueMs(), now);

    // An open sheet stops the rescans but must not stop the reload.
    view.sheet().setVisible (true);
    // One millisecond early. The limit itself counts: the same tick at exactly nextReloadMs begins
    // the reload.
    now = view.model().nextReloadMs() - 1; // not yet
    view.model().tick();
    EXPECT_EQ (view.model().statusText(), "");

    now += 1;
    view.model().tick();
    EXPECT_EQ (view.model().statusText(), "Looking for plug-ins and updates...");
    // Checked before the answer arrives, so the time is noted when the request begins, not when it
    // ends.
    EXPECT_EQ (view.model().lastCatalogueMs(), now);
    ASSERT_TRUE (waitForCatalogue (view));
    EXPECT_EQ (store.catalogueRequests(), 2);
}

TEST (Catalogue, RefreshButtonReloadsAndAccountButtonShowsTheAccount)
{
    StoreFixture store;
    store.setCatalogue (fiveProducts);
    store.start();

    mirtest::TestApp app;
    auto& view = app.view;
    ASSERT_TRUE (waitForCatalogue (view));
    EXPECT_EQ (view.header().accountButton.getButtonText(), "Log in  /  Mirelund ID");

    view.header().refreshButton.triggerClick();
    // Waits for both, because the store counts the request before the model has applied the
    // answer, and the text alone would not prove that a second request was made.
    ASSERT_TRUE (mirtest::runUntil (
        [&] {
            return store.catalogueRequests() == 2 && view.model().statusText() == "Everything is up to date.";
        }));

    // The button names the account the model signs in with.
    mirapp::saveAccount ({ "ana@example.com", "secret" }, mirtest::data());
    {
        mirtest::TestApp signedIn;
        EXPECT_EQ (signedIn.view.header().accountButton.getButtonText(), "ana@example.com");
    }

    // Refresh ends by counting the updates the catalogue offers for what is installed.
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> records;
        const char* said;
    };
    // Versions compare number by number, so 1.9 is older than 1.10. In the last case alpha (1.3
    // against 1.4.2) and charlie are behind while echo, at 0.9, is current: 2 updates. Products
    // without a record are not counted.
    const Case cases[] = {
        { { { "alpha", "1.4.2" }, { "charlie", "1.10" } }, "Everything is up to date." },
        { { { "alpha", "1.4.1" } }, "1 update is available." },
        { { { "alpha", "1.3" }, { "charlie", "1.9" }, { "echo", "0.9" } }, "2 updates are available." },
    };
    for (const auto& c : cases)
    {
        // Removes the records of the case before, which would otherwise be counted too.
        mirtest::data().installRecordsFolder().deleteRecursively();
        for (const auto& [id, version] : c.records)
            mirapp::writeTextFile (mirtest::data().installRecordFile (id), version);
        view.model().reloadCatalogue (true);
        // The status changes at once, so the wait that follows cannot be met by the text left from
        // an earlier case.
        EXPECT_EQ (view.model().statusText(), "Checking the store...");
        EXPECT_TRUE (mirtest::runUntil ([&] { return view.model().statusText() == c.said; })) << c.said;
    }
}

TEST (Catalogue, TheGridSaysWhetherItIsLoadingUnreachableOrEmpty)
{
    {
        // A store that has not answered yet.
        StoreFixture store;
        // Holding the answer keeps the grid in its loading state long enough to look at it.
        store.holdCatalogueRequests();
        store.start();
        mirtest::TestApp app;
        auto& view = app.view;
        EXPECT_EQ (view.grid().message(), "Loading the catalogue...");
        EXPECT_TRUE (view.grid().loadingBar.isVisible());
        EXPECT_FALSE (view.grid().tryAgainButton.isVisible());
        EXPECT_FALSE (view.grid().clockRunning());                   // the loading bar moves by itself
        EXPECT_NE (view.header().accountButton.getButtonText(), ""); // labelled from the start
        // The held request is let go and waited for before the app and the store are destroyed.
        store.release();
        ASSERT_TRUE (waitForCatalogue (view));
    }
    {
        // An empty catalogue.
        StoreFixture store;
        store.setCatalogue (R"({"products": []})");
        store.start();
        mirtest::TestApp app;
        auto& view = app.view;
        ASSERT_TRUE (waitForCatalogue (view));
        EXPECT_EQ (view.grid().message(), "No plug-ins are available yet.");
        EXPECT_FALSE (view.grid().loadingBar.isVisible());
        EXPECT_FALSE (view.grid().tryAgainButton.isVisible());
    }
    {
        // No store at all, nothing cached: the grid says so and offers to try again, which works once
        // the store is back.
        StoreFixture store;
        // The answer is ready but the server is not started yet, so the first request finds nobody
        // there.
        store.setCatalogue (fiveProducts);
        mirtest::TestApp app;
        auto& view = app.view;
        ASSERT_TRUE (waitForCatalogue (view));
        // Only the beginning is compared, because the seconds left depend on the real clock.
        EXPECT_TRUE (
            view.grid().message().startsWith ("Could not reach the Mirelund store; trying again in "))
            << view.grid().message();
        EXPECT_TRUE (view.grid().tryAgainButton.isVisible());
        EXPECT_FALSE (view.grid().loadingBar.isVisible());
        EXPECT_TRUE (view.grid().clockRunning()); // the countdown moves with it

        store.start();
        view.grid().tryAgainButton.triggerClick();
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 5; }));
        EXPECT_EQ (view.grid().message(), "");
        EXPECT_FALSE (view.grid().tryAgainButton.isVisible());
        EXPECT_FALSE (view.grid().clockRunning()); // a grid of cards left alone does not wake every second
    }
}

TEST (Catalogue, AnUnreachableStoreIsTriedAgainAfter30SecondsThenTwiceAsLongUpToHalfAnHour)
{
    mirtest::ScopedDataFolder data; // its store address leads nowhere
    juce::int64 now = 1'000'000'000;
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    view.model().clock = [&] { return now; };
    view.model().start (false); // the test drives the timer and the clock itself
    // Waits for the error rather than for the end of loading, since the first wait is known only
    // once the request has failed.
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.model().statusIsError(); })); // the first request

    // The clock stands still in the test, so the difference is exactly the wait that the model
    // chose.
    std::vector<juce::int64> waits { view.model().nextRetryMs() - now };
    // The grid says when, on the view's own clock.
    EXPECT_EQ (view.grid().message(), "Could not reach the Mirelund store; trying again in 30 s.");
    // After 20.5 of the 30 seconds 9.5 are left, shown rounded up as 10. The clock is then set
    // back, so the steps below start from the time of the failure.
    now += 20500;
    EXPECT_EQ (view.grid().message(), "Could not reach the Mirelund store; trying again in 10 s.");
    now -= 20500;
    // Seven more failures after the first one give the eight waits compared at the end.
    for (int attempt = 0; attempt < 7; ++attempt)
    {
        // Not a moment before its time...
        now += waits.back() - 1;
        view.model().tick();
        EXPECT_FALSE (view.model().catalogueLoading());
        // ...and then at once.
        now += 1;
        view.model().tick();
        EXPECT_TRUE (view.model().catalogueLoading());
        ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); }));
        // The clock has not moved since the tick, so this is the new wait in full, and the next
        // round starts from it.
        waits.push_back (view.model().nextRetryMs() - now);
    }

    // Doubles from 30 seconds to 960000 ms. The next step would be 1920000, so it is capped at
    // 1800000, and the second 1800000 shows that it stays there.
    const std::vector<juce::int64> expected { 30000, 60000, 120000, 240000, 480000, 960000, 1800000,
        1800000 };
    EXPECT_EQ (waits, expected);
    // A long wait is given in minutes: 1800000 ms is 30 min.
    EXPECT_EQ (view.grid().message(), "Could not reach the Mirelund store; trying again in 30 min.");
}
