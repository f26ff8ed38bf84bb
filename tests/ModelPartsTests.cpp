// The model's parts alone (the catalogue's feed and schedule, the install records, the operation
// queue, the account, the app's update, the pictures, the shared bar's arithmetic), and the model's
// account through a store of the test's own: what they decide needs no HTTP server (the store
// client's, the sign-in form's and the app update's own tests speak HTTP).

#include "FakeStore.h"
#include "HttpTestServer.h"
#include "MessagePump.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "model/AccountSession.h"
#include "model/AppUpdate.h"
#include "model/CatalogueFeed.h"
#include "model/CatalogueSchedule.h"
#include "model/InstallRecords.h"
#include "model/JobQueue.h"
#include "model/NoticeText.h"
#include "model/OperationQueue.h"
#include "model/ProductPictures.h"
#include "model/QueueProgress.h"
#include "model/StoreModel.h"
#include "store/Account.h"
#include "store/CatalogueCache.h"
#include "store/Picture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <optional>
#include <set>

namespace
{
/** A session on a store queue of its own, counting what it tells. */
struct Session
{
    std::shared_ptr<mirtest::FakeStore> store = std::make_shared<mirtest::FakeStore>();
    mirapp::JobQueue queue;
    mirapp::AccountSession session { store,
        [this] (std::function<void()> job, const juce::String& name) { queue.add (std::move (job), name); },
        mirtest::data() };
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
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "token-1"); // in the data folder
    EXPECT_EQ (s.changed, 2);                                           // loaded, signed in

    // A refusal keeps the account there was, here and in its file.
    s.store->signInAnswer = { {}, "Wrong e-mail or password." };
    s.signIn ("eve@example.com", true);
    EXPECT_EQ (s.finished[1], "Wrong e-mail or password.");
    EXPECT_EQ (s.session.account().email, "ada@example.com");
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "token-1");
    EXPECT_EQ (s.changed, 2);
    EXPECT_EQ (s.store->signIns.joinIntoString (" "), "ada@example.com +eve@example.com");

    EXPECT_EQ (mirapp::AccountSession::signedInLine ({ "ada@example.com", "t" }, true),
        "Account created. Logged in as ada@example.com.");
}

TEST (AccountSession, AFormIsSentOnlyWithBothFieldsAndANewIDsPasswordLongEnough)
{
    struct Case
    {
        const char *email, *password;
        bool create;
        const char* sentence;
        int field;
    };
    const char* missing = "Please type your e-mail and password.";
    const char* tooShort = "A new Mirelund ID needs a password of at least 8 characters.";
    const Case cases[] = {
        { "", "", false, missing, 0 },
        { "", "long enough", true, missing, 0 },
        { "ada@example.com", "", false, missing, 1 },
        { "ada@example.com", "short", false, "", -1 }, // an older account's password still signs in
        { "ada@example.com", "seven c", true, tooShort, 1 },
        { "ada@example.com", "eight ch", true, "", -1 },
    };
    for (const auto& c : cases)
    {
        const auto problem = mirapp::AccountSession::problemWith (c.email, c.password, c.create);
        EXPECT_EQ (problem.sentence, c.sentence) << c.email << " / " << c.password;
        EXPECT_EQ (problem.field, c.field) << c.email << " / " << c.password;
    }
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
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "");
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
        mirapp::AccountSession session (
            store,
            [&] (std::function<void()> job, const juce::String& name) { queue.add (std::move (job), name); },
            mirtest::data());
        session.onSignInFinished = [&] (const juce::String&, bool) { ++told; };
        session.signIn ("ada@example.com", "long enough", false);
        // The store answers, and the answer waits for the message loop, while the session goes.
        for (int waited = 0; queue.size() > 0 && waited < 10000; waited += 5)
            juce::Thread::sleep (5);
        ASSERT_EQ (queue.size(), 0);
    }
    mirtest::runUntil ([] { return false; }, 200);
    EXPECT_EQ (told, 0);
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "");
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
    mirapp::AppUpdate update ([&] (std::function<void()>, const juce::String&) { ++queued; },
        mirtest::data());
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

    // No kept catalogue at all: said, a fresh one asked for, and nothing is fetched.
    int catalogueAsked = 0;
    update.onKeptCatalogueMissing = [&] { ++catalogueAsked; };
    update.start();
    EXPECT_EQ (catalogueAsked, 1);
    EXPECT_EQ (said.joinIntoString (" | "),
        "! The app's update could not be read, because the catalogue kept on this computer is gone; it is being "
        "fetched again, then try once more.");

    // A kept catalogue that names no download: said, and nothing is fetched.
    said.clear();
    ASSERT_TRUE (mirapp::writeCatalogueCache ({ juce::MemoryBlock ("{}", 2), {}, {} }, mirtest::data()));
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
    ASSERT_TRUE (mirapp::pictureCacheFile (keptUrl, mirtest::data()).getParentDirectory().createDirectory());
    ASSERT_TRUE (
        mirapp::pictureCacheFile (keptUrl, mirtest::data()).replaceWithData (bytes.data(), bytes.size()));
    juce::Array<mirapp::ProductState> products;
    for (const auto& url : { keptUrl, newUrl, juce::String() })
    {
        mirapp::ProductState state;
        state.product.id = "p" + juce::String (products.size());
        state.product.pictureUrl = url;
        products.add (state);
    }

    mirapp::ProductPictures pictures (mirtest::data());
    juce::StringArray arrived;
    pictures.onArrived = [&] (const juce::String& url, const juce::File& file)
    {
        arrived.add (url);
        EXPECT_EQ (file, mirapp::pictureCacheFile (url, mirtest::data()));
    };
    pictures.fill (products);
    EXPECT_EQ (products[0].picture,
        mirapp::pictureCacheFile (keptUrl, mirtest::data())); // at once, no request
    EXPECT_EQ (products[1].picture, juce::File());            // on its way
    pictures.fill (products);                                 // asked for again: not fetched again
    ASSERT_TRUE (mirtest::runUntil ([&] { return arrived.size() == 1 && pictures.jobsQueued() == 0; }));
    EXPECT_EQ (arrived[0], newUrl);
    EXPECT_EQ (asked.load(), 1);

    // A catalogue that names only the new picture lets the kept one go.
    products.remove (0);
    pictures.prune (products);
    ASSERT_TRUE (mirtest::runUntil ([&] { return pictures.jobsQueued() == 0; }));
    EXPECT_FALSE (mirapp::pictureCacheFile (keptUrl, mirtest::data()).exists());
    EXPECT_TRUE (mirapp::pictureCacheFile (newUrl, mirtest::data()).existsAsFile());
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
    EXPECT_EQ (schedule.nextRetryMs() - now, 30000);

    // With a list shown a failure plans no retry: the half-hourly round is what comes next.
    schedule.answered();
    schedule.asked (now);
    schedule.failed (now, false);
    EXPECT_EQ (schedule.nextRetryMs(), 0);
    EXPECT_FALSE (schedule.due (schedule.nextReloadMs() - 1, false, false));
    EXPECT_TRUE (schedule.due (schedule.nextReloadMs(), false, false));

    // Each round lands within three minutes of half an hour, and not always on the same moment.
    constexpr juce::int64 minute = 60000;
    std::set<juce::int64> rounds;
    for (int i = 0; i < 50; ++i)
    {
        schedule.asked (now);
        const auto delay = schedule.nextReloadMs() - now;
        EXPECT_GE (delay, 27 * minute);
        EXPECT_LE (delay, 33 * minute);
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

namespace
{
mirapp::ProductState productNamed (const juce::String& id, const juce::String& url = {})
{
    mirapp::ProductState state;
    state.product.id = id;
    state.product.name = id + " Reverb";
    state.product.version = "1.0";
    state.product.download = { url, juce::String::repeatedString ("ab", 32) };
    return state;
}
} // namespace

TEST (CatalogueFeed, TellsTheKeptCatalogueAndEachAnswerWithTheStateTheGridShows)
{
    mirtest::ScopedDataFolder data;
    auto store = std::make_shared<mirtest::FakeStore>();
    mirapp::JobQueue queue;
    mirapp::CatalogueFeed feed (
        store,
        [&queue] (std::function<void()> job, const juce::String& name) { queue.add (std::move (job), name); },
        mirtest::data());
    juce::StringArray told;
    feed.onKeptRead = [&] (bool kept, mirapp::BuiltCatalogue built, const juce::String& problem) {
        told.add ("kept " + juce::String ((int) kept) + " " + juce::String (built.products.size()) + problem);
    };
    std::vector<mirapp::CatalogueFeed::Answer> answers;
    feed.onAnswer = [&] (mirapp::CatalogueFeed::Answer answer) { answers.push_back (std::move (answer)); };

    // Nothing kept: nothing to show yet.
    feed.readKept();
    ASSERT_TRUE (mirtest::runUntil ([&] { return told.size() == 1; }));
    EXPECT_EQ (told[0], "kept 0 0");
    EXPECT_EQ (feed.state (true), mirapp::CatalogueState::loading);

    // Out of reach with nothing shown: offline, tried again in 30 s.
    store->failCatalogue ("Could not reach the Mirelund store: check the internet connection.");
    feed.request (1000, false, 7);
    EXPECT_TRUE (feed.requestUnderway());
    EXPECT_FALSE (feed.due (500000, true)); // never twice at once
    ASSERT_TRUE (mirtest::runUntil ([&] { return answers.size() == 1; }));
    EXPECT_FALSE (feed.requestUnderway());
    EXPECT_FALSE (answers[0].mayBeNews); // the run's first answer
    EXPECT_EQ (answers[0].recordWritesBefore, 7);
    feed.failed (1000, true);
    EXPECT_EQ (feed.state (true), mirapp::CatalogueState::offline);
    EXPECT_EQ (feed.unreachableLine (11000), "Could not reach the Mirelund store; trying again in 20 s.");
    EXPECT_TRUE (feed.due (31000, true));

    // The store's catalogue is built off the message thread, kept, and read back at the next start.
    store->answerCatalogue (
        R"({"issued": 5, "products": [{"id": "aurora", "name": "Aurora"}, {"id": "aurora"}]})");
    feed.request (31000, true, 7);
    ASSERT_TRUE (mirtest::runUntil ([&] { return answers.size() == 2; }));
    auto& answer = answers[1];
    EXPECT_TRUE (answer.mayBeNews);
    EXPECT_TRUE (answer.askedByUser);
    EXPECT_EQ (answer.built.products.size(), 1); // the first of an id
    EXPECT_EQ (answer.built.issued, 5);
    EXPECT_TRUE (answer.reply.answer.body.isEmpty()); // dropped once built
    feed.answered (answer.reply);
    feed.shown (answer.built.issued, answer.reply.validator);
    EXPECT_EQ (feed.state (false), mirapp::CatalogueState::shown);
    EXPECT_EQ (feed.state (true), mirapp::CatalogueState::empty);
    EXPECT_EQ (feed.shownIssued(), 5);
    EXPECT_EQ (feed.unreachableLine (40000), "Could not reach the Mirelund store.");

    mirapp::CatalogueFeed next (
        store,
        [&queue] (std::function<void()> job, const juce::String& name) { queue.add (std::move (job), name); },
        mirtest::data());
    next.onKeptRead = feed.onKeptRead;
    next.readKept();
    ASSERT_TRUE (mirtest::runUntil ([&] { return told.size() == 2; }));
    EXPECT_EQ (told[1], "kept 1 1");
    next.shown (5);
    EXPECT_EQ (next.state (false), mirapp::CatalogueState::shownFromCache);
}

TEST (CatalogueFeed, AnAnswerThatArrivesAfterTheFeedIsGoneTellsNobody)
{
    mirtest::ScopedDataFolder data;
    auto store = std::make_shared<mirtest::FakeStore>();
    mirapp::JobQueue queue;
    bool told = false;
    {
        mirapp::CatalogueFeed feed (
            store,
            [&queue] (std::function<void()> job, const juce::String& name)
            { queue.add (std::move (job), name); },
            mirtest::data());
        feed.onAnswer = [&] (mirapp::CatalogueFeed::Answer) { told = true; };
        feed.request (0, false, 0);
        // The answer is on its way to the message thread, which has not taken it yet.
        for (int waited = 0; store->catalogueRequests() == 0 && waited < 5000; waited += 5)
            juce::Thread::sleep (5);
        juce::Thread::sleep (100);
    }
    mirtest::pumpMessages (200);
    EXPECT_EQ (store->catalogueRequests(), 1);
    EXPECT_FALSE (told);
}

TEST (InstallRecords, AreReadAgainWhenTheirFolderMovesOrTheFullRoundIsDueAndNoMoreOften)
{
    mirtest::ScopedDataFolder data;
    juce::Array<mirapp::ProductState> products { productNamed ("aurora"), productNamed ("delay") };
    products.getReference (1).product.userInstall = true;
    mirapp::InstallRecords records (mirtest::data());
    std::vector<mirapp::InstallRecords::Rescan> arrived;
    records.onRescanned = [&] (mirapp::InstallRecords::Rescan rescan)
    { arrived.push_back (std::move (rescan)); };
    const auto write = [] (const juce::String& id, const juce::String& text)
    { ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().installRecordFile (id), text)); };
    // A rescan that started: its records arrive later, on the message thread, and are taken in.
    const auto rescanTakes = [&] (juce::Array<mirapp::ProductState>& into, juce::int64 now)
    {
        const auto before = arrived.size();
        if (! records.rescanIfDue (into, now))
            return std::optional<bool>();
        EXPECT_TRUE (records.rescanUnderway());
        EXPECT_TRUE (records.rescanIfDue (into, now + 100000) == false); // one at a time
        EXPECT_TRUE (mirtest::runUntil ([&] { return arrived.size() > before; }));
        return std::optional<bool> (records.take (into, arrived.back()));
    };

    write ("aurora", "1.0");
    EXPECT_TRUE (records.read (products, 0));
    EXPECT_EQ (products[0].installedVersion, "1.0");
    EXPECT_EQ (products[1].installedVersion, "");
    EXPECT_FALSE (records.read (products, 0)); // nothing changed

    // A record appears: not looked for before rescanEveryMs, then found, off the message thread.
    juce::Thread::sleep (20);
    write ("delay", "2.0\nscope: user");
    EXPECT_FALSE (records.rescanIfDue (products, mirapp::InstallRecords::rescanEveryMs - 1));
    EXPECT_EQ (rescanTakes (products, mirapp::InstallRecords::rescanEveryMs + 1), true);
    EXPECT_FALSE (records.rescanUnderway());
    EXPECT_EQ (products[1].installedVersion, "2.0");
    EXPECT_EQ (products[1].installedScope, mirapp::InstallScope::currentUser);
    EXPECT_FALSE (records.rescanIfDue (products, 2 * mirapp::InstallRecords::rescanEveryMs + 2));

    // A record edited to say "for the user alone" of a product the catalogue installs only for all
    // users is still one for all: its removal asks for the rights, never runs as the user.
    write ("aurora", "1.0\nscope: user");
    EXPECT_FALSE (records.read (products, 3 * mirapp::InstallRecords::rescanEveryMs));
    EXPECT_EQ (products[0].installedScope, mirapp::InstallScope::allUsers);
    write ("aurora", "1.0");

    // Products built with the folder as it stands keep what they read; built before it moved, they
    // read again.
    const auto stamp = mirapp::platform::folderStamp (mirtest::data().installRecordsFolder());
    juce::Array<mirapp::ProductState> built { productNamed ("aurora") };
    built.getReference (0).installedVersion = "as built";
    records.readUnlessFolderMoved (built, stamp, 10000);
    EXPECT_EQ (built[0].installedVersion, "as built");
    records.readUnlessFolderMoved (built, "a stamp of before", 10000);
    EXPECT_EQ (built[0].installedVersion, "1.0");
    records.readUnlessFolderMoved (built, {}, 10000); // no folder then: one may have been made
    EXPECT_EQ (built[0].installedVersion, "1.0");

    // A record written over in place may leave the folder as it was: read at the full round.
    built.getReference (0).installedVersion = "stale";
    EXPECT_FALSE (records.rescanIfDue (built, 10000 + mirapp::InstallRecords::rescanEveryMs));
    EXPECT_EQ (rescanTakes (built, 10000 + mirapp::InstallRecords::fullRescanEveryMs), true);
    EXPECT_EQ (built[0].installedVersion, "1.0");

    // A rescan that a read here overtook is older than what the products hold: it changes nothing.
    write ("aurora", "3.0");
    ASSERT_TRUE (records.rescanIfDue (built, 20000 + mirapp::InstallRecords::fullRescanEveryMs));
    EXPECT_EQ (built[0].installedVersion, "1.0"); // not yet: it reads on its own queue
    ASSERT_TRUE (mirtest::runUntil (
        [&]
        {
            return ! arrived.empty() && arrived.back().found.size() == 1
                   && arrived.back().found[0].version == "3.0";
        }));
    write ("aurora", "4.0");
    EXPECT_TRUE (records.read (built, 30000 + mirapp::InstallRecords::fullRescanEveryMs));
    EXPECT_FALSE (records.take (built, arrived.back()));
    EXPECT_EQ (built[0].installedVersion, "4.0");
    EXPECT_FALSE (records.rescanUnderway());

    // Nor does one read for other products.
    write ("aurora", "5.0");
    ASSERT_TRUE (records.rescanIfDue (built, 40000 + mirapp::InstallRecords::fullRescanEveryMs));
    ASSERT_TRUE (mirtest::runUntil (
        [&]
        {
            return ! arrived.empty() && arrived.back().found.size() == 1
                   && arrived.back().found[0].version == "5.0";
        }));
    juce::Array<mirapp::ProductState> others { productNamed ("delay") };
    EXPECT_FALSE (records.take (others, arrived.back()));
    EXPECT_EQ (others[0].installedVersion, "");
    EXPECT_TRUE (records.take (built, arrived.back())); // the products it was read for take it
    EXPECT_EQ (built[0].installedVersion, "5.0");

    EXPECT_EQ (records.writesSoFar(), 0);
    records.written();
    EXPECT_EQ (records.writesSoFar(), 1);
}

TEST (OperationQueue, RefusesAtTheClickAndAQueuedOperationCancelledBeforeItsTurnFetchesNothing)
{
    mirtest::ScopedDataFolder data;
    mirtest::HttpTestServer server; // records any request; none should come
    server.start();
    juce::Array<mirapp::ProductState> products { productNamed ("aurora"),
        productNamed ("delay", server.url ("/delay.zip")) };
    const std::function<juce::int64()> clock = [] { return (juce::int64) 0; };
    mirapp::OperationQueue queue (products, clock, mirtest::data());
    juce::StringArray told, lines;
    std::vector<mirapp::OperationOutcome> ended;
    int barsCleared = 0;
    queue.onProductChanged = [&] (const juce::String& id) { told.add (id); };
    queue.onReport = [&] (const juce::String& text, bool error) { lines.add ((error ? "! " : "") + text); };
    queue.onProgress = [&] (mirapp::SharedProgress bar)
    {
        if (! bar.shown)
            ++barsCleared;
    };
    queue.onEnded = [&] (const mirapp::OperationOutcome& outcome) { ended.push_back (outcome); };

    // No download for this system: refused here, kept on the product, nothing queued.
    queue.start ("aurora", mirapp::OperationQueue::Request::install, mirapp::InstallScope::allUsers);
    EXPECT_EQ (products[0].operation.failure,
        "There is no " + mirapp::platform::systemWord() + " download yet.");
    EXPECT_TRUE (products[0].operation.refused);
    EXPECT_EQ (lines.joinIntoString ("|"), "! aurora Reverb: " + products[0].operation.failure);
    EXPECT_EQ (queue.jobsQueued(), 0);
    EXPECT_FALSE (queue.underway());

    // Behind another job it waits; cancelled then, it ends as cancelled at once, and its job leaves
    // the queue while the one before it still runs.
    std::atomic<bool> release { false };
    queue.runJob (
        [&]
        {
            while (! release.load())
                juce::Thread::sleep (5);
        });
    queue.start ("delay", mirapp::OperationQueue::Request::install, mirapp::InstallScope::allUsers);
    EXPECT_EQ (products[1].operation.step, mirapp::OperationStep::queued);
    EXPECT_EQ (products[1].operation.activity, "Waiting...");
    EXPECT_EQ (products[1].operation.verb(), "Installing");
    EXPECT_TRUE (queue.underway());
    queue.start ("delay", mirapp::OperationQueue::Request::install, mirapp::InstallScope::allUsers);
    EXPECT_EQ (queue.jobsQueued(), 2); // a busy product is not queued twice
    queue.cancel ("delay");
    ASSERT_EQ (ended.size(), 1u);
    EXPECT_FALSE (products[1].operation.underway());
    EXPECT_EQ (queue.jobsQueued(), 1);
    EXPECT_FALSE (queue.underway());
    queue.cancel ("delay"); // nothing left to cancel
    release = true;

    ASSERT_TRUE (mirtest::runUntil ([&] { return queue.jobsQueued() == 0; }));
    mirtest::pumpMessages (100);
    ASSERT_EQ (ended.size(), 1u);
    EXPECT_EQ (ended[0].result, mirapp::OperationOutcome::Result::cancelled);
    EXPECT_EQ (ended[0].kind, mirapp::OperationKind::install);
    EXPECT_FALSE (products[1].operation.underway());
    EXPECT_EQ (products[1].operation.activity, "");
    EXPECT_EQ (products[1].operation.cancelFlag, nullptr);
    EXPECT_EQ (mirapp::statusLineOf (ended[0]), "delay Reverb: the download was cancelled.");
    EXPECT_EQ (lines.size(), 1); // the refusal; outcomes are the model's to word
    EXPECT_EQ (barsCleared, 1);  // the bar goes once nothing is under way
    EXPECT_FALSE (queue.underway());
    EXPECT_TRUE (server.requests().empty());
    EXPECT_FALSE (mirtest::data().installRecordFile ("delay").exists());
}
