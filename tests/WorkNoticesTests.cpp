// When the desktop hears of the app's work: through the real model, installing from a loopback
// store with real installers, with the window's activity in the test's hands.

#include "AppFixture.h"
#include "TestSupport.h"
#include "model/ProductFilter.h"
#include "model/WorkNotices.h"

#include <gtest/gtest.h>

namespace
{
// Collects what WorkNotices sends for a model, with a plain flag standing in for the window's
// activity. The two callbacks point into this object, so it must stay where it was made and must
// go before the model does.
struct Notices
{
    explicit Notices (mirapp::StoreModel& model)
        : notices (
            model, [this] { return windowActive; }, [this] (const mirapp::Notice& n) { sent.add (n); })
    {
    }

    // This and the list come before notices, so they are ready when its constructor takes the
    // callbacks and still there while it is destroyed.
    bool windowActive = false;
    juce::Array<mirapp::Notice> sent;
    mirapp::WorkNotices notices;
};

// Waits up to 20 s for the model to have no operation left. The action must have put its operation
// under way by the time it returns, or the wait could end before the work began.
bool finishes (mirapp::StoreModel& model, const std::function<void()>& action)
{
    action();
    return mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000);
}

// True once the reload is over, whether or not the store gave a usable list, so the callers check
// the outcome by the notices sent.
bool answered (mirapp::StoreModel& model, bool askedByUser)
{
    model.reloadCatalogue (askedByUser);
    return mirtest::runUntil ([&] { return ! model.catalogueLoading(); });
}
} // namespace

TEST (WorkNotices, AnUpdateAllEndsInOneNoticeThatCountsWhatWasDoneAndNamesWhatFailed)
{
    // Drift Chorus's installer exits with 3 where the others exit with 0, which makes it the one
    // failure among three updates.
    mirtest::AppFixture f ({ { "a", "Aurora Reverb", "1.4.2", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.0", "/files/b.zip", 0 },
        { "c", "Drift Chorus", "1.1", "/files/c.zip", 3 } });
    for (const auto* id : { "a", "b", "c" })
        mirtest::AppFixture::record (id, "1.0");
    auto app = f.startApp();
    // Made after startApp has returned, so the first catalogue answer is not among what it hears.
    Notices n (app->model);

    ASSERT_TRUE (finishes (app->model, [&] { app->model.updateAll(); }));
    ASSERT_EQ (n.sent.size(), 1);
    EXPECT_EQ (n.sent[0].summary, "2 plug-ins updated; Drift Chorus could not be updated.");
    EXPECT_TRUE (n.sent[0].body.startsWith ("Drift Chorus: ")) << n.sent[0].body;
}

TEST (WorkNotices, NothingWhileTheWindowIsActiveAndTheNextOperationAfterItIsTold)
{
    mirtest::AppFixture f ({ { "a", "Aurora Reverb", "1.4.2", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.0", "/files/b.zip", 0 } });
    // The record holds the version the store offers, which is why installing b later is told as a
    // reinstall. Product a has no record.
    mirtest::AppFixture::record ("b", "2.0");
    auto app = f.startApp();
    Notices n (app->model);

    n.windowActive = true;
    ASSERT_TRUE (finishes (app->model, [&] { app->model.install ("a"); }));
    EXPECT_TRUE (n.sent.isEmpty());

    // What ended while the window was active is not told again with the next.
    n.windowActive = false;
    ASSERT_TRUE (finishes (app->model, [&] { app->model.install ("b"); }));
    ASSERT_EQ (n.sent.size(), 1);
    EXPECT_EQ (n.sent[0], (mirapp::Notice { "Tapeline Delay 2.0 was reinstalled.", {} }));
}

TEST (WorkNotices, AReloadNobodyAskedForTellsOfNewUpdatesOnce)
{
    // Both products start up to date. The offers below raise the versions step by step, so a
    // missing notice comes from who asked or from the active window, not from an unchanged list.
    mirtest::AppFixture f ({ { "a", "Aurora Reverb", "1.0", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.0", "/files/b.zip", 0 } });
    mirtest::AppFixture::record ("a", "1.0");
    mirtest::AppFixture::record ("b", "2.0");
    auto app = f.startApp();
    Notices n (app->model);

    f.offer ({ { "a", "Aurora Reverb", "1.1", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.0", "/files/b.zip", 0 } });
    ASSERT_TRUE (answered (app->model, false));
    ASSERT_EQ (n.sent.size(), 1);
    EXPECT_EQ (n.sent[0], (mirapp::Notice { "1 update is available.", "Aurora Reverb 1.1." }));

    // The same updates again: nothing new.
    ASSERT_TRUE (answered (app->model, false));
    EXPECT_EQ (n.sent.size(), 1);

    // Asked for by the user, who reads the answer on the status line.
    f.offer ({ { "a", "Aurora Reverb", "1.2", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.1", "/files/b.zip", 0 } });
    ASSERT_TRUE (answered (app->model, true));
    EXPECT_EQ (n.sent.size(), 1);

    // Versions 1.3 and 2.2 are new, but the window is active, so the count stays at 1.
    f.offer ({ { "a", "Aurora Reverb", "1.3", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.2", "/files/b.zip", 0 } });
    n.windowActive = true;
    ASSERT_TRUE (answered (app->model, false));
    EXPECT_EQ (n.sent.size(), 1);

    n.windowActive = false;
    f.offer ({ { "a", "Aurora Reverb", "1.4", "/files/a.zip", 0 },
        { "b", "Tapeline Delay", "2.3", "/files/b.zip", 0 } });
    // The notice names only the versions on offer now. The updates passed over in silence, 1.2 and
    // 2.1 or 1.3 and 2.2, are not made up for.
    ASSERT_TRUE (answered (app->model, false));
    ASSERT_EQ (n.sent.size(), 2);
    EXPECT_EQ (n.sent[1],
        (mirapp::Notice { "2 updates are available.", "Aurora Reverb 1.4, Tapeline Delay 2.3." }));
}

TEST (WorkNotices, TheListTheWindowOpensWithIsNoNewsEvenBehindOtherWindows)
{
    // The window is not yet active while the start's own check is answered.
    struct Start
    {
        const char* name;
        bool keptList;     // a list from an earlier run, without the update, is shown first
        bool storeAtStart; // the start's own check reaches the store
    };
    const Start starts[] = {
        { "no kept list", false, true },
        { "a kept list, then the store's first answer", true, true },
        { "a kept list and no store at start", true, false },
    };

    for (const auto& s : starts)
    {
        SCOPED_TRACE (s.name);
        mirtest::AppFixture f ({ { "a", "Aurora Reverb", "1.0", "/files/a.zip", 0 } });
        mirtest::AppFixture::record ("a", "1.0");
        if (s.keptList)
        {
            // A first model fetches the list with version 1.0 and is gone at the end of this
            // block, before the model under test is made.
            mirapp::StoreModel earlier;
            earlier.start (false);
            ASSERT_TRUE (mirtest::runUntil (
                [&] { return earlier.products().size() == 1 && ! earlier.catalogueLoading(); }));
        }
        // The offer comes before the 503, because it sets the catalogue itself and would replace
        // the failing answer.
        f.offer ({ { "a", "Aurora Reverb", "1.1", "/files/a.zip", 0 } });
        if (! s.storeAtStart)
            f.store.setCatalogue ("{}", 503);

        mirapp::StoreModel model;
        // Listens before start, unlike in the tests above, so that a notice about the opening list
        // would be caught.
        Notices n (model);
        model.start (false);
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return model.products().size() == 1 && ! model.catalogueLoading(); }));
        // With the store reached, 1.1 is on offer against the installed 1.0. Without it the kept
        // list still says 1.0, so there is no update to show.
        EXPECT_EQ (mirapp::hasUpdate (model.products()[0]), s.storeAtStart);
        EXPECT_TRUE (n.sent.isEmpty());

        // A later reload that finds a new update is news.
        f.offer ({ { "a", "Aurora Reverb", "1.2", "/files/a.zip", 0 } });
        ASSERT_TRUE (answered (model, false));
        ASSERT_EQ (n.sent.size(), 1);
        EXPECT_EQ (n.sent[0], (mirapp::Notice { "1 update is available.", "Aurora Reverb 1.2." }));
    }
}
