// Update all, Cancel, Remove and the window's title, on the view against a loopback store with
// real installers.

#include "AppFixture.h"
#include "HostileServer.h"
#include "Installers.h"
#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "model/ProductRules.h"
#include "ui/AppView.h"
#include "ui/Palette.h"

#include "TestFolders.h"
#include <gtest/gtest.h>

using mirtest::StoreFixture;

namespace
{
/** The id of the product at index, as the card there names it. */
juce::String idOf (const mirapp::AppView& view, int index)
{
    return view.model().products()[index].product.id;
}

/** A store whose products are given as (id, version, download path), each "/files/" path served a
    zip that holds a logging installer exiting with the given code. */
struct OperationsFixture : mirtest::AppFixture
{
    struct Product
    {
        std::string id, version, path;
        int exitCode = 0;
    };

    explicit OperationsFixture (const std::vector<Product>& products)
        : AppFixture (table (products))
    {
    }

    static std::vector<mirtest::TestProduct> table (const std::vector<Product>& products)
    {
        std::vector<mirtest::TestProduct> result;
        for (const auto& p : products)
            result.push_back ({ p.id, name (p.id), p.version, p.path,
                p.path.rfind ("/files/", 0) == 0 ? std::optional<int> (p.exitCode) : std::nullopt });
        return result;
    }

    static std::string name (const std::string& id) { return "Product " + id; }

    /** The app, once its cards stand for the given number of products. */
    std::unique_ptr<mirtest::TestApp> makeApp (int products)
    {
        auto app = startApp();
        EXPECT_EQ (app->view.grid().list.shown().size(), products);
        return app;
    }
};

/** The product ids in the order their activities first appear, each once per unbroken run. */
juce::StringArray runsOf (const juce::StringArray& activities)
{
    juce::StringArray runs;
    for (const auto& line : activities)
    {
        const auto id = line.upToFirstOccurrenceOf (":", false, false);
        if (runs.isEmpty() || runs[runs.size() - 1] != id)
            runs.add (id);
    }
    return runs;
}
} // namespace

TEST (Operations, UpdateAllUpdatesEachOutdatedProductInCatalogueOrderOneAtATime)
{
    OperationsFixture f ({ { "c", "2.0", "/files/c.zip" }, { "fresh", "1.0", "/files/fresh.zip" },
        { "a", "3.1", "/files/a.zip" }, { "new", "1.0", "/files/new.zip" },
        { "b", "1.10", "/files/b.zip" } });
    OperationsFixture::record ("c", "1.0");
    OperationsFixture::record ("fresh", "1.0");
    OperationsFixture::record ("a", "3.0.9");
    OperationsFixture::record ("b", "1.9");
    auto app = f.makeApp (5);
    auto& view = app->view;

    EXPECT_EQ (view.model().updatesAvailable(), 3);
    EXPECT_TRUE (view.filterBar().updateAllButton.isVisible());
    EXPECT_EQ (view.filterBar().updateAllButton.getButtonText(), "Update all (3)");
    EXPECT_TRUE (view.filterBar().updateAllButton.isEnabled());

    view.filterBar().updateAllButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&]
        { return view.model().updatesAvailable() == 0 && ! view.statusStrip().progressBar.isVisible(); },
        20000));

    // Each ran alone and in catalogue order, through the same path as a single update.
    EXPECT_EQ (runsOf (f.activities), juce::StringArray ({ "c", "a", "b" }));
    EXPECT_EQ (f.store.fileRequests(),
        (std::vector<std::string> { "/files/c.zip", "/files/a.zip", "/files/b.zip" }));
    EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile ("c")), "2.0");
    EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile ("a")), "3.1");
    EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile ("b")), "1.10");
    EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile ("fresh")), "1.0");
    EXPECT_FALSE (mirtest::data().installRecordFile ("new").exists());
    EXPECT_EQ (f.log.lines().size(), 3 * 3); // three installers, three lines each
    // It keeps its place, with nothing left to update.
    EXPECT_TRUE (view.filterBar().updateAllButton.isVisible());
    EXPECT_FALSE (view.filterBar().updateAllButton.isEnabled());
    EXPECT_EQ (view.filterBar().updateAllButton.getButtonText(), "Update all");
    EXPECT_EQ (view.model().statusText(),
        "Product b is updated to 1.10. Open your DAW and rescan plug-ins if it does not show up.");
}

TEST (Operations, CancelStopsADownloadOrAWaitingJobAndLeavesNothing)
{
    mirtest::HostileServer hostile; // its "/trickle" never ends on its own
    OperationsFixture f ({ { "slow", "1.0", hostile.url ("/trickle").toStdString() },
        { "queued", "1.0", "/files/queued.zip" } });
    auto app = f.makeApp (2);
    auto& view = app->view;

    view.model().install (idOf (view, 0));
    view.model().install (idOf (view, 1));
    EXPECT_EQ (view.model().products()[1].operation.activity, "Waiting...");
    ASSERT_TRUE (mirtest::runUntil ([&] { return f.activities.size() >= 2; })); // the first is downloading
    for (int i : { 0, 1 })
    {
        EXPECT_EQ (view.grid().cardFor (i)->mainButton.getButtonText(), "Cancel") << i;
        EXPECT_TRUE (view.grid().cardFor (i)->mainButton.isEnabled()) << i;
    }

    // The waiting one first, then the one that downloads; both through their cards' buttons. The
    // waiting one is out at once, while the download before it goes on.
    view.grid().cardFor (1)->mainButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().products()[1].operation.underway(); }, 1000));
    EXPECT_EQ (view.grid().cardFor (1)->mainButton.getButtonText(), "Install");
    EXPECT_EQ (view.model().statusText(), "Product queued: the download was cancelled.");
    EXPECT_EQ (view.model().products()[0].operation.step, mirapp::OperationStep::downloading);
    EXPECT_TRUE (view.statusStrip().progressBar.isVisible());
    view.grid().cardFor (0)->mainButton.triggerClick();

    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.statusStrip().progressBar.isVisible(); }, 5000));
    EXPECT_EQ (view.model().statusText(), "Product slow: the download was cancelled.");
    EXPECT_FALSE (view.model().statusIsError());
    EXPECT_TRUE (f.store.fileRequests().empty()); // the waiting one never downloaded
    EXPECT_TRUE (f.activities.contains ("slow: Downloading..."));
    EXPECT_FALSE (f.activities.joinIntoString ("\n").contains ("queued: Downloading"));
    EXPECT_FALSE (f.log.file.exists()); // nothing ran
    for (const auto* id : { "slow", "queued" })
        EXPECT_FALSE (mirtest::data().installRecordFile (id).exists()) << id;
    EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0); // no part file

    for (int i : { 0, 1 })
    {
        EXPECT_FALSE (view.model().products()[i].operation.underway());
        EXPECT_EQ (view.grid().cardFor (i)->mainButton.getButtonText(), "Install");
        EXPECT_TRUE (view.grid().cardFor (i)->mainButton.isEnabled());
    }
}

TEST (Operations, OnceTheInstallerRunsItCanNoLongerBeCancelled)
{
    OperationsFixture f ({ { "p", "1.0", "/files/p.zip" } });
    // The installer waits for the test to let it finish, so the test sees it running.
    const auto gate = f.store.folder.configHome.getChildFile ("let-it-finish");
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("p.zip");
    mirtest::writeZip (zip,
        { { "P/install.sh", "#!/bin/sh\nfor i in $(seq 400); do [ -f '" + gate.getFullPathName().toStdString()
                                + "' ] && exit 0; sleep 0.05; done\nexit 1\n" } });
    f.store.serveFile ("/files/p.zip", mirtest::readBytes (zip));
    auto app = f.makeApp (1);
    auto& view = app->view;

    view.model().install (idOf (view, 0));
    ASSERT_TRUE (mirtest::runUntil ([&] { return f.activities.contains ("p: Installing..."); }, 20000));
    EXPECT_EQ (view.model().products()[0].operation.step, mirapp::OperationStep::installing);
    EXPECT_FALSE (view.grid().cardFor (0)->mainButton.isEnabled());

    view.model().cancel (idOf (view, 0)); // as a stale click would
    mirtest::pumpMessages (100);
    EXPECT_EQ (view.model().products()[0].operation.activity, "Installing...");
    gate.create();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.statusStrip().progressBar.isVisible(); }, 20000));
    EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile ("p")), "1.0");
}

TEST (Operations, ACancelThatArrivesAsTheInstallerStartsLeavesTheInstallersOutcomeAsItIs)
{
    OperationsFixture f ({ { "p", "1.0", "/files/p.zip" } });
    // The installer says it started, waits for the test, then fails.
    const auto started = f.store.folder.configHome.getChildFile ("started");
    const auto gate = f.store.folder.configHome.getChildFile ("let-it-finish");
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("p.zip");
    mirtest::writeZip (zip,
        { { "P/install.sh", "#!/bin/sh\ntouch '" + started.getFullPathName().toStdString()
                                + "'\nfor i in $(seq 400); do [ -f '" + gate.getFullPathName().toStdString()
                                + "' ] && exit 3; sleep 0.05; done\nexit 3\n" } });
    f.store.serveFile ("/files/p.zip", mirtest::readBytes (zip));
    auto app = f.makeApp (1);
    auto& view = app->view;

    // The installer starts while the view still shows the download (its news is not yet
    // delivered): a Cancel then is taken, but comes too late to stop anything.
    view.model().install (idOf (view, 0));
    for (int i = 0; i < 400 && ! started.exists(); ++i)
        juce::Thread::sleep (25); // no messages delivered meanwhile
    ASSERT_TRUE (started.exists());
    ASSERT_TRUE (view.model().products()[0].operation.cancellable());
    view.model().cancel (idOf (view, 0));
    gate.create();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().operationsUnderway(); }, 20000));

    // It failed, and says so, where a cancelled download would say nothing ran.
    EXPECT_TRUE (view.model().statusIsError()) << view.model().statusText();
    EXPECT_FALSE (view.model().statusText().contains ("cancelled")) << view.model().statusText();
    EXPECT_NE (view.model().products()[0].operation.failure, "");
    EXPECT_FALSE (mirtest::data().installRecordFile ("p").exists());
}

TEST (Operations, RemoveAsksFirstThenRunsTheInstallerToUninstallAndDeletesTheRecord)
{
    OperationsFixture f ({ { "p", "1.4.2", "/files/p.zip" }, { "other", "1.0", "/files/other.zip" } });
    OperationsFixture::record ("p", "1.4.2");
    OperationsFixture::record ("other", "1.0");
    auto app = f.makeApp (2);
    auto& view = app->view;

    // Refused in the sheet: nothing happens.
    view.productMenuChosen ("p", (int) mirapp::ProductMenuItem::remove);
    ASSERT_TRUE (view.sheet().isVisible());
    EXPECT_EQ (view.sheet().title, "Remove Product p?");
    ASSERT_EQ (view.sheet().buttons.size(), 2);
    // Remove is red and not the one the keyboard starts on; the buttons sit right below the words.
    auto& removeButton = *view.sheet().buttons[0];
    EXPECT_FALSE ((bool) removeButton.getProperties()["primary"]);
    EXPECT_GT (mirtest::countPixels (view.sheet().createComponentSnapshot (removeButton.getBounds(), false),
                   mirapp::col::destructive, 6),
        removeButton.getWidth() * removeButton.getHeight() / 2);
    // The title and the message take the panel's first 98 pixels (24 of margin, 74 of words).
    EXPECT_LE (removeButton.getY() - (view.sheet().box.getY() + 98), 30);
    EXPECT_EQ (view.sheet().box.getBottom() - 24, removeButton.getBottom());
    mirtest::keepScreenshot (view, "remove-confirmation.png");
    view.sheet().buttons[1]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));
    mirtest::pumpMessages (200);
    EXPECT_TRUE (f.store.fileRequests().empty());
    EXPECT_TRUE (mirtest::data().installRecordFile ("p").existsAsFile());

    // Confirmed: the product's installer runs with the silent and uninstall parameters.
    view.productMenuChosen ("p", (int) mirapp::ProductMenuItem::remove);
    view.sheet().buttons[0]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&]
        { return view.model().statusText().isNotEmpty() && ! view.statusStrip().progressBar.isVisible(); },
        20000));

    EXPECT_EQ (view.model().statusText(), "Product p was removed.");
    EXPECT_TRUE (f.activities.contains ("p: Removing..."));
    const auto lines = f.log.lines();
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[1], "args 2");
    EXPECT_EQ (lines[2], "arg [--silent]");
    EXPECT_EQ (lines[3], "arg [--uninstall]");
    EXPECT_FALSE (mirtest::data().installRecordFile ("p").exists());
    EXPECT_TRUE (mirtest::data().installRecordFile ("other").existsAsFile());
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Install");
    EXPECT_TRUE (view.grid().cardFor (0)->mainButton.isEnabled());
    EXPECT_EQ (f.downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Operations, AFailedRemovalKeepsTheRecord)
{
    OperationsFixture f ({ { "p", "1.0", "/files/p.zip", 3 }, { "gone", "1.0", "/missing.zip" } });
    OperationsFixture::record ("p", "1.0");
    OperationsFixture::record ("gone", "1.0");
    auto app = f.makeApp (2);
    auto& view = app->view;

    struct Case
    {
        int index;
        const char *id, *status;
    };
    for (const auto& c : { Case { 0, "p", "Product p: The installer stopped with error 3." },
             Case { 1, "gone", "Product gone: Download failed (404)." } })
    {
        SCOPED_TRACE (c.id);
        view.model().report ({}, false);
        view.model().remove (idOf (view, c.index));
        ASSERT_TRUE (mirtest::runUntil (
            [&] {
                return view.model().statusText().isNotEmpty() && ! view.statusStrip().progressBar.isVisible();
            },
            20000));
        EXPECT_EQ (view.model().statusText(), c.status);
        EXPECT_TRUE (view.model().statusIsError());
        EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile (c.id)), "1.0");
        // The card keeps why, and its button tries the removal again.
        const auto& card = *view.grid().cardFor (c.index);
        EXPECT_EQ (card.state.operation.failure,
            juce::String (c.status).fromFirstOccurrenceOf (": ", false, false));
        EXPECT_EQ (card.mainButton.getButtonText(), "Try again");
        EXPECT_TRUE (card.state.operation.failedRemoval());
    }

    // Trying again removes again; once it works, the card says nothing more of the failure.
    f.store.serveFile ("/files/p.zip", mirtest::zipWithInstaller (0));
    ASSERT_TRUE (f.actAndWait (view.model(), [&] { view.grid().cardFor (0)->mainButton.triggerClick(); }));
    EXPECT_EQ (view.model().statusText(), "Product p was removed.");
    EXPECT_FALSE (mirtest::data().installRecordFile ("p").exists());
    EXPECT_EQ (view.grid().cardFor (0)->state.operation.failure, "");
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Install");
    EXPECT_EQ (view.grid().cardFor (1)->mainButton.getButtonText(), "Try again"); // the other keeps its own
}

TEST (Operations, TheWindowTitleCountsTheWaitingUpdates)
{
    OperationsFixture f ({ { "a", "2.0", "/files/a.zip" }, { "b", "2.0", "/files/b.zip" } });
    mirtest::TestApp app;
    auto& view = app.view;
    juce::DocumentWindow window ("Mirelund Audio", juce::Colours::black, 0);
    window.setContentNonOwned (&view, true);
    mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 2; });

    struct Case
    {
        const char *a, *b, *title, *updates;
    };
    for (const auto& c : { Case { "", "", "Mirelund Audio", "Updates (0)" },
             Case { "1.0", "2.0", "Mirelund Audio (1 update)", "Updates (1)" },
             Case { "1.0", "1.9", "Mirelund Audio (2 updates)", "Updates (2)" },
             Case { "2.0", "2.0", "Mirelund Audio", "Updates (0)" } })
    {
        SCOPED_TRACE (c.title);
        for (const auto& [id, version] : { std::pair { "a", c.a }, std::pair { "b", c.b } })
        {
            if (*version != 0)
                OperationsFixture::record (id, version);
            else
                mirtest::data().installRecordFile (id).deleteFile();
        }
        view.model().rereadInstallRecords(); // what the timer's rescan does
        EXPECT_EQ (window.getName(), c.title);
        EXPECT_EQ (view.filterBar().updatesButton.getButtonText(), c.updates);
    }
}

TEST (Operations, SearchAndViewsFilterTheCardsWhileEveryProductKeepsWorking)
{
    OperationsFixture f ({ { "aurora", "2.0", "/files/a.zip" }, { "tape", "1.0", "/files/t.zip" },
        { "grain", "1.0", "/files/g.zip" } });
    OperationsFixture::record ("aurora", "1.0");
    auto app = f.makeApp (3);
    auto& view = app->view;
    view.addToDesktop (0);
    view.setVisible (true);
    const auto shown = [&]
    {
        juce::StringArray ids;
        for (const auto i : view.grid().list.shown())
            if (auto* card = view.grid().cardFor (i); card != nullptr && card->isVisible())
                ids.add (view.model().products()[i].product.id);
        return ids;
    };

    // Ctrl+F from anywhere in the view goes to the search field, whose caret blinks only then.
    view.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.hasKeyboardFocus (false); }));
    EXPECT_FALSE (view.filterBar().searchField.isCaretVisible());
    view.getPeer()->handleKeyPress (juce::KeyPress ('f', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE (view.filterBar().searchField.hasKeyboardFocus (false));
    EXPECT_TRUE (mirtest::runUntil ([&] { return view.filterBar().searchField.isCaretVisible(); }));

    // The editor tells of a change by a message of its own, so each step waits for it.
    view.filterBar().searchField.insertTextAtCaret ("GRAIN");
    ASSERT_TRUE (mirtest::runUntil ([&] { return shown() == juce::StringArray ({ "grain" }); }));
    EXPECT_EQ (view.grid().message(), "");
    EXPECT_EQ (view.grid().cardFor (2)->getPosition(),
        juce::Point<int> (18, 18)); // in the grid's first place
    EXPECT_EQ (view.grid().cardFor (0), nullptr);

    view.filterBar().searchField.setText ("nothing like it");
    ASSERT_TRUE (mirtest::runUntil ([&] { return shown().isEmpty(); }));
    EXPECT_EQ (view.grid().message(), "No plug-ins match \"nothing like it\".");

    // Escape clears it.
    view.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.filterBar().searchField.isEmpty(); }));
    EXPECT_EQ (shown(), juce::StringArray ({ "aurora", "tape", "grain" }));
    EXPECT_TRUE (view.filterBar().searchField.isCaretVisible()); // the keyboard is still in the field
    view.grabKeyboardFocus();
    EXPECT_TRUE (mirtest::runUntil ([&] { return ! view.filterBar().searchField.isCaretVisible(); }));

    view.filterBar().updatesButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.grid().list.view() == mirapp::ProductView::updates; }));
    EXPECT_EQ (shown(), juce::StringArray ({ "aurora" }));
    EXPECT_TRUE (view.filterBar().updatesButton.getToggleState());

    // A hidden product still installs; the rescan keeps the filter.
    view.model().install (idOf (view, 2));
    ASSERT_TRUE (mirtest::runUntil (
        [&]
        {
            return mirtest::data().installRecordFile ("grain").existsAsFile()
                   && ! view.statusStrip().progressBar.isVisible();
        },
        20000));
    EXPECT_EQ (shown(), juce::StringArray ({ "aurora" }));

    view.filterBar().installedButton.triggerClick();
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return view.grid().list.view() == mirapp::ProductView::installed; }));
    EXPECT_EQ (shown(), juce::StringArray ({ "aurora", "grain" }));

    // Once the update is done, the updates view is empty and says so.
    view.filterBar().updatesButton.triggerClick();
    view.model().install (idOf (view, 0));
    ASSERT_TRUE (mirtest::runUntil ([&]
        { return view.model().updatesAvailable() == 0 && ! view.statusStrip().progressBar.isVisible(); },
        20000));
    EXPECT_TRUE (shown().isEmpty());
    EXPECT_EQ (view.grid().message(), "Everything is up to date.");
    EXPECT_EQ (view.filterBar().updatesButton.getButtonText(), "Updates (0)");
}

#ifdef MIRELUND_DEMO_CONTENT
TEST (Operations, TheDemoInstallerInstallsAndRemovesItsBundle)
{
    const auto archive = mirtest::readBytes (
        juce::File (MIRELUND_DEMO_CONTENT).getChildFile ("files/AuroraReverb-1.4.2-linux.zip"));
    ASSERT_FALSE (archive.empty());
    OperationsFixture f ({ { "aurora", "1.4.2", "/aurora.zip" } });
    f.store.serveFile ("/files/aurora.zip", archive);
    f.store.setCatalogue (R"({"products": [{"id": "aurora", "name": "Aurora Reverb", "version": "1.4.2",
        "downloads": {"linux": ")"
                          + f.store.server.url ("/files/aurora.zip").toStdString() + "\"}}]}");

    // The demo installer writes only below the folder that holds this marker.
    const auto demo = f.store.folder.configHome;
    demo.getChildFile (".mirelund-demo").create();
    const auto bundle = demo.getChildFile ("plug-ins/Aurora Reverb.lv2");

    // Recorded as installed with nothing of it in the demo folder, as the demo starts out: removing
    // it still works.
    OperationsFixture::record ("aurora", "1.3.0");
    auto app = f.makeApp (1);
    auto& view = app->view;
    view.model().remove (idOf (view, 0));
    ASSERT_TRUE (mirtest::runUntil ([&]
        { return ! view.statusStrip().progressBar.isVisible() && view.model().statusText().isNotEmpty(); },
        20000));
    EXPECT_EQ (view.model().statusText(), "Aurora Reverb was removed.");
    EXPECT_FALSE (mirtest::data().installRecordFile ("aurora").exists());

    view.model().install (idOf (view, 0));
    ASSERT_TRUE (mirtest::runUntil ([&]
        { return ! view.statusStrip().progressBar.isVisible() && view.model().statusText().isNotEmpty(); },
        20000));
    ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile()) << view.model().statusText();

    view.model().remove (idOf (view, 0));
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return view.model().statusText() == "Aurora Reverb was removed."; }, 20000))
        << view.model().statusText();
    EXPECT_FALSE (bundle.exists());
    EXPECT_FALSE (mirtest::data().installRecordFile ("aurora").exists());
    EXPECT_TRUE (demo.getChildFile ("plug-ins/install.log")
                     .loadFileAsString()
                     .contains ("Aurora Reverb 1.4.2 removed with arguments: --silent --uninstall"));
    EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Install");
}
#endif

TEST (Operations, StoreRequestsAreAnsweredWhileADownloadStallsOrAnInstallerWaits)
{
    mirtest::HostileServer hostile; // its "/stall-before-head" holds a download for 20 s
    mirtest::TempFolder temp;
    const auto release = temp.folder.getChildFile ("release");
    OperationsFixture f ({ { "stalled", "1.0", hostile.url ("/stall-before-head").toStdString() },
        { "held", "1.0", "/files/held.zip" } });
    const auto held = temp.folder.getChildFile ("held.zip");
    mirtest::writeZip (held,
        { { "P/install.sh", "#!/bin/sh\nwhile [ ! -e '" + release.getFullPathName().toStdString()
                                + "' ]; do sleep 0.05; done\n" } });
    f.store.serveFile ("/files/held.zip", mirtest::readBytes (held));
    f.store.server.on ("/api/account/login",
        [] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/json", R"({"email": "ana@example.com", "token": "tok-1"})"); });
    auto app = f.makeApp (2);
    auto& view = app->view;

    struct Case
    {
        const char* name;
        int product;
        const char* busyWith;
    };
    for (const auto& c : { Case { "a download that stalls", 0, "Downloading..." },
             Case { "an installer that waits", 1, "Installing..." } })
    {
        SCOPED_TRACE (c.name);
        view.model().install (idOf (view, c.product));
        ASSERT_TRUE (mirtest::runUntil (
            [&] { return view.model().products()[c.product].operation.activity == c.busyWith; }));

        // Each would wait 20 s or for ever behind the job; each is answered as fast as the store.
        view.header().refreshButton.triggerClick();
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return view.model().statusText() == "Everything is up to date."; }));
        view.model().signIn ("ana@example.com", "password1", false);
        ASSERT_TRUE (mirtest::runUntil ([&] { return view.model().account().token == "tok-1"; }));
        EXPECT_EQ (view.model().statusText(), "Logged in as ana@example.com");
        EXPECT_EQ (view.model().products()[c.product].operation.activity, c.busyWith); // still under way

        view.model().signOut();
        if (c.product == 0)
            view.model().cancel (idOf (view, 0));
        else
            release.create();
        ASSERT_TRUE (mirtest::runUntil (
            [&] { return view.model().products()[c.product].operation.activity.isEmpty(); }));
    }
    EXPECT_FALSE (mirtest::data().installRecordFile ("stalled").exists());
    EXPECT_EQ (mirtest::readBytes (mirtest::data().installRecordFile ("held")), "1.0");
}

TEST (Operations, AFailureStaysReadableThroughAScheduledCheckAndAnotherProductsCancel)
{
    mirtest::HostileServer hostile; // its "/trickle" never ends on its own
    OperationsFixture f (
        { { "bad", "1.0", "/files/bad.zip", 3 }, { "slow", "1.0", hostile.url ("/trickle").toStdString() } });
    auto app = f.makeApp (2);
    auto& view = app->view;
    const juce::String failure = "Product bad: The installer stopped with error 3.";

    ASSERT_TRUE (f.actAndWait (view.model(), [&] { view.model().install (idOf (view, 0)); }));
    EXPECT_EQ (view.model().statusText(), failure);

    // A check nobody asked for comes and goes; the failure stays.
    view.model().reloadCatalogue();
    EXPECT_EQ (view.model().statusText(), failure);
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); }));
    mirtest::pumpMessages (100);
    EXPECT_EQ (view.model().statusText(), failure);

    // Another product's download, cancelled, says nothing over it.
    view.model().install (idOf (view, 1));
    ASSERT_TRUE (mirtest::runUntil ([&] { return f.activities.contains ("slow: Downloading..."); }));
    view.model().reloadCatalogue(); // nor does a check while the queue runs
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); }));
    EXPECT_EQ (view.model().statusText(), failure);
    view.model().cancel (idOf (view, 1));
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().operationsUnderway(); }, 10000));
    mirtest::pumpMessages (100);
    EXPECT_EQ (view.model().statusText(), failure);
    EXPECT_TRUE (view.model().statusIsError());

    // What the user asks for next is said.
    view.model().reloadCatalogue (true);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return view.model().statusText() == "Everything is up to date."; }));
}

// The main button of a card and of the details does what it offers at the moment of the click, as
// the model decides it: Install starts, Cancel stops what has not started running, Retry runs a failed
// operation again.
TEST (Operations, TheMainActionInstallsCancelsAndRetriesAsTheButtonOffers)
{
    OperationsFixture f ({ { "p", "1.0", "/files/p.zip", 3 } });
    auto app = f.makeApp (1);
    auto& model = app->view.model();
    const auto kind = [&] { return mirapp::mainActionOf (model.products()[0], model.reachRights()).kind; };

    ASSERT_EQ (kind(), mirapp::MainAction::Kind::install);
    model.runMainAction ("p");
    EXPECT_TRUE (model.operationsUnderway());
    ASSERT_EQ (kind(), mirapp::MainAction::Kind::cancel) << "the job waits, so it can be stopped";
    model.runMainAction ("p");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));
    EXPECT_EQ (model.products()[0].operation.failure, "") << "a cancelled install is no failure";
    EXPECT_EQ (kind(), mirapp::MainAction::Kind::install);

    // Installed to its end, it fails (the installer exits with 3), and the button offers Retry.
    model.runMainAction ("p");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));
    EXPECT_TRUE (model.products()[0].operation.failure.contains ("error 3"))
        << model.products()[0].operation.failure;
    ASSERT_EQ (kind(), mirapp::MainAction::Kind::retry);
    const auto activitiesBefore = f.activities.size();
    model.runMainAction ("p");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! model.operationsUnderway(); }, 20000));
    EXPECT_GT (f.activities.size(), activitiesBefore) << "the retry ran nothing";
    EXPECT_TRUE (model.products()[0].operation.failure.contains ("error 3"))
        << model.products()[0].operation.failure;
    EXPECT_FALSE (mirtest::data().installRecordFile ("p").exists());
}
