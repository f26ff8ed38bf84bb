// The model's parts alone (the account, the app's update, the pictures, the catalogue's schedule, the
// shared bar's arithmetic), and the
// model's account through a store of the test's own: what they decide needs no HTTP server (the store
// client's, the sign-in form's and the app update's own tests speak HTTP).

#include "FakeStore.h"
#include "HttpTestServer.h"
#include "MessagePump.h"
#include "TestFolders.h"
#include "model/AccountSession.h"
#include "model/AppUpdate.h"
#include "model/CatalogueSchedule.h"
#include "model/JobQueue.h"
#include "model/ProductPictures.h"
#include "model/QueueProgress.h"
#include "model/StoreModel.h"
#include "store/Account.h"
#include "store/DataFolder.h"
#include "store/Picture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <set>

namespace
{
/** A session on a store queue of its own, counting what it tells. */
struct Session
{
    std::shared_ptr<mirtest::FakeStore> store = std::make_shared<mirtest::FakeStore>();
    mirapp::JobQueue queue;
    mirapp::AccountSession session { store,
        [this] (std::function<void()> job, const juce::String& name) { queue.add (std::move (job), name); } };
    int changed = 0;
    juce::StringArray finished; // each answer's error, "" for a sign-in that held

    Session()
    {
        session.onChanged = [this] { ++changed; };
        session.onSignInFinished = [this] (const juce::String& error, bool) { finished.add (error); };
    }

    void signIn (const juce::String& email, bool create = false)
    {
        const auto answered = finished.size();
        session.signIn (email, "long enough", create);
        ASSERT_TRUE (mirtest::runUntil ([&] { return finished.size() > answered; }));
    }
};
} // namespace

TEST (AccountSession, ASignInTheStoreAcceptsIsKeptAndARefusedOneChangesNothing)
{
    mirtest::ScopedDataFolder data;
    Session s;
    EXPECT_EQ (s.session.load(), "");
    EXPECT_EQ (s.session.account().token, "");

    s.signIn ("ada@example.com");
    EXPECT_EQ (s.finished[0], "");
    EXPECT_EQ (s.session.account().email, "ada@example.com");
    EXPECT_EQ (mirapp::loadAccount().token, "token-1"); // in the data folder
    EXPECT_EQ (s.changed, 2);                           // loaded, signed in

    // A refusal keeps the account there was, here and in its file.
    s.store->signInAnswer = { {}, "Wrong e-mail or password." };
    s.signIn ("eve@example.com", true);
    EXPECT_EQ (s.finished[1], "Wrong e-mail or password.");
    EXPECT_EQ (s.session.account().email, "ada@example.com");
    EXPECT_EQ (mirapp::loadAccount().token, "token-1");
    EXPECT_EQ (s.changed, 2);
    EXPECT_EQ (s.store->signIns.joinIntoString (" "), "ada@example.com +eve@example.com");

    EXPECT_EQ (mirapp::AccountSession::signedInLine ({ "ada@example.com", "t" }, true),
        "Account created. Logged in as ada@example.com.");
}

TEST (AccountSession, ASignOutIsAtOnceHereAndTheStoreForgetsTheTokenAfter)
{
    mirtest::ScopedDataFolder data;
    Session s;
    s.session.load();
    s.signIn ("ada@example.com");

    s.session.signOut();
    // Gone here before the store has heard of it.
    EXPECT_EQ (s.session.account().token, "");
    EXPECT_EQ (mirapp::loadAccount().token, "");
    EXPECT_EQ (s.changed, 3);
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.queue.size() == 0; }));
    EXPECT_EQ (s.store->signedOut.joinIntoString (" "), "token-1");
}

TEST (AccountSession, AnAnswerThatArrivesAfterTheSessionIsGoneTellsNobody)
{
    mirtest::ScopedDataFolder data;
    auto store = std::make_shared<mirtest::FakeStore>();
    mirapp::JobQueue queue;
    int told = 0;
    {
        mirapp::AccountSession session (store,
            [&] (std::function<void()> job, const juce::String& name) { queue.add (std::move (job), name); });
        session.onSignInFinished = [&] (const juce::String&, bool) { ++told; };
        session.signIn ("ada@example.com", "long enough", false);
        // The store answers, and the answer waits for the message loop, while the session goes.
        for (int waited = 0; queue.size() > 0 && waited < 10000; waited += 5)
            juce::Thread::sleep (5);
        ASSERT_EQ (queue.size(), 0);
    }
    mirtest::runUntil ([] { return false; }, 200);
    EXPECT_EQ (told, 0);
    EXPECT_EQ (mirapp::loadAccount().token, "");
}

TEST (StoreModel, SignsInAndOutThroughTheStoreItWasGiven)
{
    mirtest::ScopedDataFolder data;
    auto store = std::make_shared<mirtest::FakeStore>();
    store->failCatalogue ("Could not reach the Mirelund store: check the internet connection.");
    mirapp::StoreModel model (store);
    model.start (false);

    model.signIn ("ada@example.com", "long enough", false);
    ASSERT_TRUE (mirtest::runUntil ([&] { return model.account().token.isNotEmpty(); }));
    EXPECT_EQ (model.statusText(), "Logged in as ada@example.com");
    model.signOut();
    EXPECT_EQ (model.account().token, "");
    EXPECT_EQ (model.statusText(), "Logged out.");
    ASSERT_TRUE (mirtest::runUntil ([&] { return model.storeJobsQueued() == 0; }));
    EXPECT_EQ (store->signIns.joinIntoString (" "), "ada@example.com");
    EXPECT_EQ (store->signedOut.joinIntoString (" "), "token-1");
}

TEST (AppUpdate, IsOfferedOnlyForANewerAppAndWithoutADownloadFetchesNothing)
{
    mirtest::ScopedDataFolder data;
    int queued = 0;
    mirapp::AppUpdate update ([&] (std::function<void()>, const juce::String&) { ++queued; });
    juce::StringArray said;
    update.onReport = [&] (const juce::String& text, bool error) { said.add ((error ? "! " : "") + text); };

    struct Row
    {
        const char* offered;
        bool available;
    };
    for (const auto& row :
        { Row { "", false }, Row { "1.0.0", false }, Row { "1.0", false }, Row { "0.9.9", false },
            Row { "1.0.1", true }, Row { "1.10", true }, Row { "not a version", false } })
    {
        update.offer (row.offered, "1.0.0");
        EXPECT_EQ (update.available(), row.available) << row.offered;
        EXPECT_EQ (update.version(), row.offered);
    }

    // No kept catalogue names a download: said, and nothing is fetched.
    update.start();
    EXPECT_EQ (queued, 0);
    EXPECT_FALSE (update.running());
    EXPECT_EQ (said.joinIntoString (" | "), "! No app update for this system yet.");
}

TEST (ProductPictures, AKeptPictureIsUsedAsItIsAndEachOtherAddressIsFetchedOnceARun)
{
    mirtest::ScopedDataFolder data;
    juce::Image image (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    const std::string bytes (static_cast<const char*> (png.getData()), png.getDataSize());
    mirtest::HttpTestServer server;
    std::atomic<int> asked { 0 };
    server.on ("/new.png",
        [&] (const auto&, auto& answer)
        {
            ++asked;
            answer.send (200, "image/png", bytes);
        });
    server.start();

    const auto keptUrl = server.url ("/kept.png"), newUrl = server.url ("/new.png");
    ASSERT_TRUE (mirapp::pictureCacheFile (keptUrl).getParentDirectory().createDirectory());
    ASSERT_TRUE (mirapp::pictureCacheFile (keptUrl).replaceWithData (bytes.data(), bytes.size()));
    juce::Array<mirapp::ProductState> products;
    for (const auto& url : { keptUrl, newUrl, juce::String() })
    {
        mirapp::ProductState state;
        state.product.id = "p" + juce::String (products.size());
        state.product.pictureUrl = url;
        products.add (state);
    }

    mirapp::ProductPictures pictures;
    juce::StringArray arrived;
    pictures.onArrived = [&] (const juce::String& url, const juce::File& file)
    {
        arrived.add (url);
        EXPECT_EQ (file, mirapp::pictureCacheFile (url));
    };
    pictures.fill (products);
    EXPECT_EQ (products[0].picture, mirapp::pictureCacheFile (keptUrl)); // at once, no request
    EXPECT_EQ (products[1].picture, juce::File());                       // on its way
    pictures.fill (products);                                            // asked for again: not fetched again
    ASSERT_TRUE (mirtest::runUntil ([&] { return arrived.size() == 1 && pictures.jobsQueued() == 0; }));
    EXPECT_EQ (arrived[0], newUrl);
    EXPECT_EQ (asked.load(), 1);

    // A catalogue that names only the new picture lets the kept one go.
    products.remove (0);
    pictures.prune (products);
    ASSERT_TRUE (mirtest::runUntil ([&] { return pictures.jobsQueued() == 0; }));
    EXPECT_FALSE (mirapp::pictureCacheFile (keptUrl).exists());
    EXPECT_TRUE (mirapp::pictureCacheFile (newUrl).existsAsFile());
}

TEST (CatalogueSchedule, RetriesBackOffToHalfAnHourWhileNothingIsShownAndTheRoundsAreSpread)
{
    using Schedule = mirapp::CatalogueSchedule;
    Schedule schedule;
    juce::int64 now = 5'000'000;

    // Failing with nothing shown: 30 s, then twice as long each time, never past half an hour.
    const juce::int64 delays[] = { 30000, 60000, 120000, 240000, 480000, 960000, 1800000, 1800000 };
    for (const auto delay : delays)
    {
        schedule.asked (now);
        schedule.failed (now, true);
        EXPECT_EQ (schedule.nextRetryMs() - now, delay);
        EXPECT_FALSE (schedule.due (schedule.nextRetryMs() - 1, true, false));
        EXPECT_TRUE (schedule.due (schedule.nextRetryMs(), true, false));
        EXPECT_FALSE (schedule.due (schedule.nextRetryMs(), true, true)); // one is under way already
        now = schedule.nextRetryMs();
    }

    // An answer ends the retries, and the next failure starts at 30 s again.
    schedule.answered();
    EXPECT_EQ (schedule.nextRetryMs(), 0);
    schedule.failed (now, true);
    EXPECT_EQ (schedule.nextRetryMs() - now, Schedule::firstRetryDelayMs);

    // With a list shown a failure plans no retry: the half-hourly round is what comes next.
    schedule.answered();
    schedule.asked (now);
    schedule.failed (now, false);
    EXPECT_EQ (schedule.nextRetryMs(), 0);
    EXPECT_FALSE (schedule.due (schedule.nextReloadMs() - 1, false, false));
    EXPECT_TRUE (schedule.due (schedule.nextReloadMs(), false, false));

    // Each round lands within the spread around half an hour, and not always on the same moment.
    std::set<juce::int64> rounds;
    for (int i = 0; i < 50; ++i)
    {
        schedule.asked (now);
        const auto delay = schedule.nextReloadMs() - now;
        EXPECT_GE (delay, Schedule::reloadEveryMs - Schedule::reloadSpreadMs);
        EXPECT_LE (delay, Schedule::reloadEveryMs + Schedule::reloadSpreadMs);
        rounds.insert (delay);
    }
    EXPECT_GT (rounds.size(), 40u);
}

TEST (QueueProgress, TheBarSaysWhichStepRunsAndCoversTheWholeQueue)
{
    struct Row
    {
        const char* name;
        int queued, ended;
        double value; // the running step's own part; -1 while its installer runs
        int step, steps;
        double whole;
    };
    const Row rows[] = {
        { "one operation, halfway", 1, 0, 0.5, 1, 1, 0.5 },
        { "one operation, its installer running", 1, 0, -1.0, 1, 1, -1.0 },
        { "the second of three, a quarter in", 3, 1, 0.25, 2, 3, (1 + 0.25) / 3 },
        { "the last of three, its installer running", 3, 2, -1.0, 3, 3, 1.0 },
        { "a part out of range is held to the step", 2, 0, 7.0, 1, 2, 0.5 },
        { "all ended: the step stays on the last", 2, 2, 0.0, 2, 2, 1.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        mirapp::QueueProgress queue;
        for (int i = 0; i < row.queued; ++i)
            queue.queued (i == 0);
        for (int i = 0; i < row.ended; ++i)
            queue.ended();
        const auto bar = queue.bar ("Updating", "Aurora Reverb", row.value);
        EXPECT_TRUE (bar.shown);
        EXPECT_EQ (bar.verb, "Updating");
        EXPECT_EQ (bar.subject, "Aurora Reverb");
        EXPECT_EQ (bar.step, row.step);
        EXPECT_EQ (bar.steps, row.steps);
        EXPECT_EQ (bar.fraction, row.value);
        EXPECT_DOUBLE_EQ (bar.whole, row.whole);
    }

    // A queue that stood still starts its count again.
    mirapp::QueueProgress queue;
    queue.queued (true);
    queue.queued (false);
    queue.ended();
    queue.ended();
    queue.queued (true);
    EXPECT_EQ (queue.bar ("Installing", "Northgate", 0.0).steps, 1);
}
