// The model alone, with no view: what its listeners hear, and the catalogue's state and retries on
// its own clock, against a store of the test's own where what the store answers is the subject, and
// a loopback store where its transfers are.

#include "AppFixture.h"
#include "FakeStore.h"
#include "HttpTestServer.h"
#include "ModelRecorder.h"
#include "RescanClock.h"
#include "SigningKey.h"
#include "StoreFixture.h"
#include "TestFolders.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "model/NoticeText.h"
#include "model/ProductFilter.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueCache.h"
#include "store/Picture.h"
#include "store/StoreClient.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace
{

// Both sides of a check are compared as words, so a failed one prints a name instead of a number.
// The callers wrap one side in std::string, which makes the comparison go by content and not by
// pointer.
const char* stateName (mirapp::CatalogueState state)
{
    switch (state)
    {
        case mirapp::CatalogueState::loading:
            return "loading";
        case mirapp::CatalogueState::offline:
            return "offline";
        case mirapp::CatalogueState::empty:
            return "empty";
        case mirapp::CatalogueState::shown:
            return "shown";
        case mirapp::CatalogueState::shownFromCache:
            return "shown from the cache";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns of unhandled enumerators can point at a newly added one.
    return "?";
}
} // namespace

TEST (StoreModel, CatalogueAnswersSetTheGridsStateAndTheNextTry)
{
    const std::string oneProduct = R"({"products": [{"id": "alpha", "name": "Alpha", "version": "1.0"}]})";
    struct Step
    {
        const char* name;
        std::string catalogue;
        int status;
        enum
        {
            start,
            retryDue,
            refresh
        } how;
        const char* state;
        juce::int64 nextTry; // after now; 0 when none is planned
    };
    const Step steps[] = {
        { "start, the store fails", "{}", 500, Step::start, "offline", 30000 },
        { "tried again, fails again", "{}", 500, Step::retryDue, "offline", 60000 },
        { "and again", "{}", 503, Step::retryDue, "offline", 120000 },
        { "the store answers", oneProduct, 200, Step::retryDue, "shown", 0 },
        { "a failure keeps what is shown", "{}", 500, Step::refresh, "shown", 0 },
        { "a catalogue without products", R"({"products": []})", 200, Step::refresh, "empty", 0 },
        { "failing with nothing shown starts at 30 s again", "{}", 500, Step::refresh, "offline", 30000 },
    };

    // What the store answers is the subject, not how it travels: a store of the test's own.
    mirtest::ScopedDataFolder data;
    const auto store = std::make_shared<mirtest::FakeStore>();
    juce::int64 now = 1'000'000'000;
    mirapp::StoreModel model (store);
    model.clock = [&] { return now; };
    mirtest::ModelRecorder recorder (model);
    EXPECT_EQ (stateName (model.catalogueState()), std::string ("loading"));

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        if (step.status == 200)
            store->answerCatalogue (step.catalogue);
        else
            store->failCatalogue ("The store answered with an error (" + juce::String (step.status) + ").");
        recorder.heard.clear();
        const auto requests = store->catalogueRequests();

        if (step.how == Step::start)
        {
            model.start (false);
        }
        else if (step.how == Step::refresh)
        {
            model.reloadCatalogue (true);
        }
        else
        {
            // Not a moment before its time, then at once.
            now = model.nextRetryMs() - 1;
            model.tick();
            ASSERT_FALSE (model.catalogueLoading());
            now += 1;
            model.tick();
        }
        ASSERT_TRUE (model.catalogueLoading());
        EXPECT_EQ (stateName (model.catalogueState()),
            std::string (model.products().isEmpty() ? "loading" : "shown")); // while it waits
        ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));

        EXPECT_EQ (store->catalogueRequests(), requests + 1);
        EXPECT_EQ (stateName (model.catalogueState()), std::string (step.state));
        EXPECT_EQ (step.nextTry == 0 ? 0 : model.nextRetryMs() - now, step.nextTry);
        EXPECT_TRUE (recorder.heard.contains ("catalogue")) << recorder.heard.joinIntoString (" | ");
        EXPECT_EQ (model.statusIsError(), step.status != 200);
    }

    // With the products cached, the next start shows them before (and without) the store.
    mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), oneProduct);
    mirapp::StoreModel next (store);
    next.start (false);
    // Read on the store's queue, it is shown before the store's answer is heard.
    ASSERT_TRUE (mirtest::runUntil ([&] { return next.products().size() == 1; }));
    EXPECT_EQ (stateName (next.catalogueState()), std::string ("shown from the cache"));
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! next.catalogueLoading(); }));
    EXPECT_EQ (stateName (next.catalogueState()), std::string ("shown from the cache"));
    EXPECT_EQ (next.nextRetryMs(), 0); // something is shown, so nothing is planned
    EXPECT_EQ (next.statusText(), "The store answered with an error (500); the last list is still shown.");
}

TEST (StoreModel, ListenersHearAnInstallStepByStepAndItsOutcome)
{
    mirtest::StoreFixture store;
    store.start();
    store.serveFile ("/files/a.zip", mirtest::zipWithInstaller (0));
    store.setCatalogue (
        R"({"products": [{"id": "alpha", "name": "Alpha", "version": "1.0", "downloads": {"linux": ")"
        + store.server.url ("/files/a.zip").toStdString() + "\"}}]}");

    mirapp::StoreModel model;
    mirtest::ModelRecorder recorder (model);
    model.start (false);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return model.products().size() == 1 && ! model.catalogueLoading(); }));

    recorder.heard.clear();
    model.install ("alpha");
    EXPECT_EQ (model.products()[0].operation.step, mirapp::OperationStep::downloading);
    EXPECT_TRUE (model.operationsUnderway());
    EXPECT_TRUE (model.sharedProgress().shown);
    EXPECT_EQ (recorder.heard[0], "product alpha");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));

    EXPECT_EQ (model.statusText(),
        "Alpha 1.0 is installed. Open your DAW and rescan plug-ins if it does not show up.");
    EXPECT_FALSE (model.sharedProgress().shown);
    EXPECT_EQ (model.products()[0].installedVersion, "1.0");
    EXPECT_TRUE (recorder.heard.contains ("product alpha"));
    // It ends by saying so, then by reading the records again.
    EXPECT_EQ (recorder.heard.joinIntoString (" | ").fromLastOccurrenceOf ("progress | ", false, false),
        "status " + model.statusText() + " | products");

    // An unknown id and a second click while busy are ignored.
    recorder.heard.clear();
    model.install ("nothing");
    model.cancel ("nothing");
    EXPECT_TRUE (recorder.heard.isEmpty());
}

TEST (StoreModel, AnOperationKeepsItsProductWhenAListenerChangesTheTextItWasAskedWith)
{
    // A card's button asks with a text the card owns; told of the change, the view binds the card
    // anew and that text is gone or names another product.
    mirtest::StoreFixture store;
    store.start();
    store.serveFile ("/files/a.zip", mirtest::zipWithInstaller (0));
    const auto product = [&] (const char* id, const char* name)
    {
        return juce::String (R"({"id": ")") + id + R"(", "name": ")" + name
               + R"(", "version": "1.0", "downloads": {")" + mirapp::platform::downloadKey() + R"(": ")"
               + store.server.url ("/files/a.zip") + "\"}}";
    };
    store.setCatalogue (
        ("{\"products\": [" + product ("alpha", "Alpha") + ", " + product ("beta", "Beta") + "]}")
            .toStdString());

    mirapp::StoreModel model;
    model.start (false);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return model.products().size() == 2 && ! model.catalogueLoading(); }));

    struct Rebinder : mirapp::StoreModel::Listener
    {
        juce::String asked;
        void productChanged (const juce::String&) override { asked = "beta"; }
    } view;
    model.addListener (&view);

    for (const auto& act : std::vector<std::function<void()>> { [&] { model.install (view.asked); },
             [&] { model.cancel (view.asked); } })
    {
        view.asked = "alpha";
        act();
    }
    model.removeListener (&view);

    // Cancelled before its job began, it ended at once; else its download stops.
    const auto& alpha = model.products()[0];
    EXPECT_TRUE (
        ! alpha.operation.underway()
        || (alpha.operation.activity == "Cancelling..." && model.sharedProgress().subject == "Alpha"))
        << alpha.operation.activity;
    EXPECT_FALSE (model.products()[1].operation.underway());
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));
    EXPECT_EQ (model.statusText(), "Alpha: the download was cancelled.");
}

TEST (StoreModel, ARepliedRequestAfterTheModelIsGoneTellsNobody)
{
    mirtest::StoreFixture store;
    store.start();
    store.holdCatalogueRequests();
    {
        mirapp::StoreModel model;
        mirtest::ModelRecorder recorder (model);
        model.start (false);
        mirtest::pumpMessages (300); // the request waits at the store
        store.release();             // answered while the model goes
        juce::Thread::sleep (100);
    }
    mirtest::pumpMessages (200); // the reply posted to the message thread finds no model
    EXPECT_EQ (store.catalogueRequests(), 1);
    // What came whole was kept where it was read, before it was posted: the next start shows it.
    EXPECT_EQ (mirtest::readBytes (mirtest::data().catalogueCacheFile()), "{}");
}

TEST (StoreModel, ARescanReadsTheRecordsWhenTheirFolderChangedAndTellsOnlyWhatChanged)
{
    mirtest::ScopedDataFolder data;
    mirapp::StoreModel model;
    mirtest::RescanClock clock (model); // each step below is at least rescanEveryMs after the one before
    model.applyCatalogue (juce::JSON::parse (
        R"({"products": [{"id": "alpha", "name": "Alpha", "version": "1.4.2"}, {"id": "beta", "name": "Beta"}]})"));
    mirtest::ModelRecorder recorder (model);
    const auto alpha = mirtest::data().installRecordFile ("alpha");
    const auto tickAt = [&] (juce::int64 when)
    {
        EXPECT_TRUE (clock.tickAt (when));
        return recorder.heard.size();
    };

    EXPECT_EQ (tickAt (3000), 0); // nothing changed: nobody is told

    // Written as the app writes, in one step: seen at the first look after it, not before
    // rescanEveryMs have passed since the last look.
    ASSERT_TRUE (mirapp::writeTextFile (alpha, "1.0"));
    EXPECT_EQ (tickAt (4000), 0);
    EXPECT_EQ (tickAt (6000), 1);
    EXPECT_EQ (model.products()[0].installedVersion, "1.0");
    EXPECT_EQ (tickAt (9000), 1);

    // Rewritten in place, the folder stays as it was: read at the latest after fullRescanEveryMs.
    {
        juce::FileOutputStream out (alpha);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText ("1.4.2", false, false, nullptr);
    }
    EXPECT_EQ (tickAt (12000), 1);
    EXPECT_EQ (model.products()[0].installedVersion, "1.0");
    EXPECT_EQ (tickAt (6000 + mirapp::StoreModel::fullRescanEveryMs), 2);
    EXPECT_EQ (model.products()[0].installedVersion, "1.4.2");

    // A record removed by someone else (the folder's time moves in steps of a few milliseconds),
    // seen by a tick that falls anywhere on the clock.
    juce::Thread::sleep (50);
    ASSERT_TRUE (alpha.deleteFile());
    EXPECT_EQ (tickAt (10700 + mirapp::StoreModel::fullRescanEveryMs), 3);
    EXPECT_EQ (model.products()[0].installedVersion, "");
    EXPECT_EQ (recorder.heard, juce::StringArray ({ "products", "products", "products" }));
}

TEST (StoreModel, ProductsBuiltOnAnotherThreadShowTheRecordsAsTheyAreWhenSwappedIn)
{
    mirtest::ScopedDataFolder data;
    const auto catalogue =
        juce::JSON::parse (R"({"products": [{"id": "alpha", "name": "Alpha", "version": "2.0",
        "image": "https://cdn.example.com/alpha.png"}, {"id": "beta", "name": "Beta", "version": "1.0"},
        {"id": "alpha", "name": "Second Alpha"}, {"id": "../up", "name": "Up"}], "app": {"version": "9.0"}, "issued": 7})");
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile ("alpha"), "1.0"));
    ASSERT_TRUE (mirapp::writeTextFile (
        mirapp::pictureCacheFile ("https://cdn.example.com/alpha.png", mirtest::data()), "png"));

    const auto buildElsewhere = [&]
    {
        mirapp::BuiltCatalogue built;
        std::thread worker ([&] { built = mirapp::buildCatalogue (catalogue, mirtest::data()); });
        worker.join();
        return built;
    };

    // Built as the store's queue builds it: the first entry of each usable id, with its record and
    // its kept picture.
    auto built = buildElsewhere();
    ASSERT_EQ (built.products.size(), 2);
    EXPECT_EQ (built.products[0].product.name, "Alpha");
    EXPECT_EQ (built.products[0].installedVersion, "1.0");
    EXPECT_EQ (built.products[0].picture,
        mirapp::pictureCacheFile ("https://cdn.example.com/alpha.png", mirtest::data()));
    EXPECT_EQ (built.products[1].installedVersion, "");
    EXPECT_EQ (built.issued, 7);
    EXPECT_EQ (built.offeredAppVersion, "9.0");

    // A record written after they were read (the folder's clock moves in steps of a few
    // milliseconds) is read again when they are swapped in.
    juce::Thread::sleep (50);
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile ("beta"), "1.0"));
    mirapp::StoreModel model;
    mirtest::ModelRecorder recorder (model);
    model.applyBuilt (std::move (built));
    ASSERT_EQ (model.products().size(), 2);
    EXPECT_EQ (model.products()[0].installedVersion, "1.0");
    EXPECT_EQ (model.products()[1].installedVersion, "1.0");
    EXPECT_EQ (model.shownIssued(), 7);
    EXPECT_TRUE (recorder.heard.contains ("products"));

    // With the folder as it was, what was read with them stands: swapping in does not read
    // every record again on the message thread.
    built = buildElsewhere();
    {
        juce::FileOutputStream out (
            mirtest::data().installRecordFile ("alpha")); // in place: the folder stays
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText ("2.0", false, false, nullptr);
    }
    model.applyBuilt (std::move (built));
    EXPECT_EQ (model.products()[0].installedVersion, "1.0");
    model.rereadInstallRecords();
    EXPECT_EQ (model.products()[0].installedVersion, "2.0");
}

TEST (StoreModel, AnUnchangedCatalogueKeepsWhatIsShownAndReloadsAreSpreadAroundHalfAnHour)
{
    mirtest::ScopedDataFolder data;
    const std::string oneProduct = R"({"products": [{"id": "alpha", "name": "Alpha", "version": "1.0"}]})";
    mirtest::HttpTestServer server;
    server.on ("/api/catalog",
        [&oneProduct] (const mirtest::HttpTestServer::Request& request,
            mirtest::HttpTestServer::Answer& answer)
        {
            if (request.header ("If-None-Match") == "\"v1\"")
                answer.write ("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n");
            else
                answer.write (
                    "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " + std::to_string (oneProduct.size())
                    + "\r\nConnection: close\r\n\r\n" + oneProduct);
        });
    server.start();
    mirtest::pointStoreAt (server.url());

    juce::int64 now = 1'000'000'000;
    mirapp::StoreModel model;
    model.clock = [&] { return now; };
    model.start (false);
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));
    ASSERT_EQ (model.products().size(), 1);

    // A 304 leaves the products and the kept copy as they are, and counts as a good answer.
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().catalogueCacheFile(), "kept"));
    std::set<juce::int64> delays;
    for (int reload = 0; reload < 4; ++reload)
    {
        SCOPED_TRACE (reload);
        now = model.nextReloadMs() - 1;
        model.tick();
        ASSERT_FALSE (model.catalogueLoading());
        now += 1;
        model.tick();
        ASSERT_TRUE (model.catalogueLoading());
        ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));

        EXPECT_EQ (model.products().size(), 1);
        EXPECT_EQ (stateName (model.catalogueState()), std::string ("shown"));
        EXPECT_FALSE (model.statusIsError());
        EXPECT_EQ (juce::String (server.requests().back()).contains ("If-None-Match: \"v1\""), true);

        // Half an hour, give or take three minutes.
        const auto delay = model.nextReloadMs() - model.lastCatalogueMs();
        EXPECT_GE (delay, 27 * 60000);
        EXPECT_LE (delay, 33 * 60000);
        delays.insert (delay);
    }
    EXPECT_GT (delays.size(), 1u); // not every client in step
    EXPECT_EQ (mirapp::readTextFile (mirtest::data().catalogueCacheFile(), 100), "kept");

    model.reloadCatalogue (true);
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));
    EXPECT_EQ (model.statusText(), "Everything is up to date.");
}

TEST (StoreModel, WithAKeyTrustedOnlyAKeptCatalogueThatChecksOutIsShownAndItsIssuedCounts)
{
    const mirtest::SigningKey vendor, other;
    const std::string body =
        R"({"issued": 5, "products": [{"id": "alpha", "name": "Alpha", "version": "1.0"}]})";
    auto edited = body;
    edited[edited.find ("Alpha")] = 'a';
    const auto block = [] (const std::string& bytes)
    { return juce::MemoryBlock (bytes.data(), bytes.size()); };
    const juce::String reformatted = juce::JSON::toString (juce::JSON::parse (juce::String (body)));

    struct Case
    {
        const char* name;
        mirapp::SignedCatalogue kept;
        bool shown;
    };
    const Case cases[] = {
        { "signed by the trusted key", { block (body), { vendor.headerFor (body) }, {} }, true },
        { "a byte edited on disk", { block (edited), { vendor.headerFor (body) }, {} }, false },
        { "no signature kept", { block (body), {}, {} }, false },
        { "cut short", { block (body.substr (0, body.size() / 2)), { vendor.headerFor (body) }, {} }, false },
        { "signed by another key", { block (body), { other.headerFor (body) }, {} }, false },
        { "the re-formatted document of earlier versions",
            { block (reformatted.toStdString()), { vendor.headerFor (body) }, {} }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::ScopedDataFolder data; // the store cannot be reached
        ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), vendor.publicLine()));
        ASSERT_TRUE (mirapp::writeCatalogueCache (c.kept, mirtest::data()));

        mirapp::StoreModel model;
        model.start (false);
        ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));
        EXPECT_EQ (model.products().size(), c.shown ? 1 : 0);
        EXPECT_EQ (model.shownIssued(), c.shown ? 5 : 0);
        if (! c.shown)
        {
            EXPECT_EQ (model.statusText(), mirapp::unsignedCache);
        }
    }

    // The kept catalogue's number holds across the restart: an older one, signed, is refused.
    mirtest::ScopedDataFolder data;
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), vendor.publicLine()));
    ASSERT_TRUE (
        mirapp::writeCatalogueCache ({ block (body), { vendor.headerFor (body) }, {} }, mirtest::data()));
    const std::string older = R"({"issued": 4, "products": []})";
    mirtest::HttpTestServer server ("HTTP/1.1 200 OK\r\n" + vendor.headerFor (older)
                                    + "\r\nContent-Length: " + std::to_string (older.size())
                                    + "\r\nConnection: close\r\n\r\n" + older);
    mirtest::pointStoreAt (server.url());
    mirapp::StoreModel model;
    model.start (false);
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));
    EXPECT_EQ (model.statusText(),
        "The Mirelund store sent an older catalogue than the one shown, so it was not "
        "used; the last list is still shown.");
    EXPECT_EQ (model.products().size(), 1);
    EXPECT_EQ (mirtest::readBytes (mirtest::data().catalogueCacheFile()), body);
}

TEST (StoreModel, TheHighestIssuedTakenHoldsWhateverHappensToTheKeptCatalogue)
{
    const mirtest::SigningKey vendor;
    const auto answerWith = [&vendor] (const std::string& body)
    {
        return "HTTP/1.1 200 OK\r\n" + vendor.headerFor (body) + "\r\nContent-Length: "
               + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    };
    const std::string newer =
        R"({"issued": 7, "products": [{"id": "alpha", "name": "Alpha", "version": "2.0"}]})";
    const std::string older =
        R"({"issued": 5, "products": [{"id": "alpha", "name": "Alpha", "version": "1.0"}]})";

    struct Case
    {
        const char* name;
        std::function<void (const mirapp::DataFolder&)> meanwhile;
        int productsShown; // of the kept copy, before the store's older answer is refused
    };
    const Case cases[] = {
        { "nothing changed", [] (const mirapp::DataFolder&) {}, 1 },
        { "one byte appended to the kept copy",
            [] (const mirapp::DataFolder& data) { data.catalogueCacheFile().appendText (" "); }, 0 },
        { "the kept copy deleted",
            [] (const mirapp::DataFolder& data) { data.catalogueCacheFile().deleteFile(); }, 0 },
        { "the cache emptied, as an upgrade may",
            [] (const mirapp::DataFolder& data) { data.cacheFolder().deleteRecursively(); }, 0 },
        { "the kept copy replaced by the older one, signed",
            [&] (const mirapp::DataFolder& data)
            {
                mirapp::writeCatalogueCache (
                    { juce::MemoryBlock (older.data(), older.size()), { vendor.headerFor (older) }, {} },
                    data);
            },
            0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::ScopedDataFolder data;
        ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), vendor.publicLine()));
        {
            mirtest::HttpTestServer server (answerWith (newer));
            mirtest::pointStoreAt (server.url());
            mirapp::StoreModel model;
            model.start (false);
            ASSERT_TRUE (mirtest::runUntil ([&] { return model.shownIssued() == 7; }));
        }
        EXPECT_EQ (mirapp::issuedFloor (mirtest::data()), 7);
        struct stat floorFile
        {
        };
        ASSERT_EQ (::stat (mirtest::data().issuedFloorFile().getFullPathName().toRawUTF8(), &floorFile), 0);
        EXPECT_EQ (floorFile.st_mode & 0777, 0600u); // the user's alone

        c.meanwhile (mirtest::data());
        mirtest::HttpTestServer server (answerWith (older));
        mirtest::pointStoreAt (server.url());
        mirapp::StoreModel model;
        model.start (false);
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return ! model.catalogueLoading() && server.requests().size() > 0; }));
        ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.catalogueLoading(); }));
        EXPECT_EQ (model.products().size(), c.productsShown);
        EXPECT_NE (model.shownIssued(), 5);
        // The line says why: the store's older answer, or first the kept copy that was not used.
        const auto said = model.statusText();
        EXPECT_TRUE (
            said.startsWith (juce::String (mirapp::olderCatalogue).upToLastOccurrenceOf (".", false, false))
            || (c.productsShown == 0 && (said == mirapp::unsignedCache || said == mirapp::olderCache)))
            << said;
        for (const auto& product : model.products())
            EXPECT_EQ (product.product.version, "2.0");
        EXPECT_EQ (mirapp::issuedFloor (mirtest::data()), 7);
    }
}

TEST (StoreModel, WhatAnotherAccountMadeInTheDataFolderIsNotReadAndIsSaidOnce)
{
    // A data folder once open to all: another user made its records folder, with a record in it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user";

    const std::string catalogue = R"({"products": [{"id": "alpha", "name": "Alpha", "version": "1.0"},
        {"id": "bravo", "name": "Bravo", "version": "1.0"}]})";
    struct Case
    {
        const char* name;
        bool foreignFolder; // else only the record is another user's
    };
    for (const auto& c : { Case { "the records folder", true }, Case { "a record", false } })
    {
        SCOPED_TRACE (c.name);
        mirtest::ScopedDataFolder data;
        ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile ("alpha"), "1.0"));
        ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile ("bravo"), "1.0"));
        const auto planted = mirtest::data().installRecordFile ("alpha");
        ASSERT_EQ (::chown (planted.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        if (c.foreignFolder)
        {
            ASSERT_EQ (::chown (planted.getParentDirectory().getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }

        mirtest::HttpTestServer server (
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string (catalogue.size())
            + "\r\nConnection: close\r\n\r\n" + catalogue);
        mirtest::pointStoreAt (server.url());
        mirapp::StoreModel model;
        model.start (false);
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return model.products().size() == 2 && ! model.catalogueLoading(); }));
        EXPECT_EQ (model.products()[0].installedVersion, "");
        // Its own record in a folder another user holds is not trusted either.
        EXPECT_EQ (model.products()[1].installedVersion, c.foreignFolder ? "" : "1.0");
        EXPECT_EQ (model.statusText(),
            mirapp::foreignPartLine (c.foreignFolder ? planted.getParentDirectory() : planted));
    }
}

TEST (StoreModel, AnOperationWhoseWorkThrowsStillEndsWithOneOutcomeAndTheQueueGoesOn)
{
    mirtest::StoreFixture store;
    store.start();
    store.serveFile ("/files/a.zip", mirtest::zipWithInstaller (0));
    store.setCatalogue (
        R"({"products": [{"id": "alpha", "name": "Alpha", "version": "1.0", "downloads": {"linux": ")"
        + store.server.url ("/files/a.zip").toStdString() + "\"}}]}");

    mirapp::StoreModel model;
    model.start (false);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return model.products().size() == 1 && ! model.catalogueLoading(); }));

    // The clock the download's meter reads throws, as a library might, on the worker only.
    std::atomic<bool> breaks { true };
    model.clock = [&breaks]() -> juce::int64
    {
        if (breaks && ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            throw std::runtime_error ("the clock broke");
        return juce::Time::currentTimeMillis();
    };

    model.install ("alpha");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));
    EXPECT_EQ (model.products()[0].operation.failure, "It stopped unexpectedly (the clock broke).");
    EXPECT_EQ (model.products()[0].installedVersion, "");
    EXPECT_FALSE (model.sharedProgress().shown);

    // The install queue's thread is still there for the next one.
    breaks = false;
    model.install ("alpha");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));
    EXPECT_EQ (model.products()[0].installedVersion, "1.0");
}
