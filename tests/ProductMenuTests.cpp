/*
 * Checks which entries a product's menu offers, what choosing one does, and that the card, the
 * menu and the model agree on it. Some cases hand a built state straight to productMenuOf; the
 * others run an app over a data folder, where install records are written first, the app then
 * takes a catalogue, and productMenu or productMenuChosen is called. Clicks and installs finish
 * later on the message loop, so their results are waited for before they are checked. The install
 * records are what ties the steps together: they decide the entries, and a finished install
 * rewrites them.
 */
#include "AppFixture.h"
#include "ModelRecorder.h"
#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "installer/InstallerKind.h"
#include "model/ProductRules.h"
#include "store/Catalogue.h"
#include "ui/AppView.h"

#include "TestFolders.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace
{
struct Item
{
    // The number productMenuChosen takes for this entry: in these tests 2 installs, updates or
    // reinstalls, 4 opens the notes and 6 removes.
    int id;
    juce::String text;
    bool enabled, header, ticked;
};

// Copies what the tests compare out of the menu, so the result stays valid after a temporary menu
// is gone. Section headers are kept, which puts the first real entry at index 1.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isEnabled, item.isSectionHeader, item.isTicked });
    }
    return items;
}

// Each product lacks something different: Bravo has a download for windows alone, Bravo's notes
// are empty and Charlie has no notes at all. The entries expected below therefore hold on Linux,
// where Bravo has nothing to install.
const char* catalogue = R"({"products": [
    {"id": "alpha", "name": "Alpha Reverb", "version": "1.4.2", "notes": "Shimmer mode.",
     "downloads": {"linux": "http://127.0.0.1:9/alpha.zip"}},
    {"id": "bravo", "name": "Bravo Delay", "version": "2.0", "notes": "",
     "downloads": {"windows": "http://127.0.0.1:9/bravo.zip"}},
    {"id": "charlie", "name": "Charlie Comp", "version": "1.10", "downloads": {"linux": "http://127.0.0.1:9/c.zip"}}]})";
} // namespace

TEST (ProductMenu, EntriesFollowInstallStateDownloadAndNotes)
{
    mirtest::ScopedDataFolder data;
    // Both records are in place before the app starts, so the first catalogue already meets
    // installed products.
    mirapp::writeTextFile (mirtest::data().installRecordFile ("charlie"), "1.9");
    mirapp::writeTextFile (mirtest::data().installRecordFile ("bravo"), "2.0");
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (catalogue));
    view.layOutIfDue();

    struct Case
    {
        int index;
        std::vector<Item> expected;
    };
    // Charlie has 1.9 and is offered 1.10. Versions compare number by number, so 10 is above 9 and
    // this is an update; compared as plain text, 1.10 would sort below 1.9.
    const Case cases[] = {
        { 0, { { 0, "Alpha Reverb", true, true, false }, { 2, "Install", true, false, false },
                 { 4, "What's new in 1.4.2", true, false, false } } },
        // Installed, but with no installer for this system to remove it with.
        { 1, { { 0, "Bravo Delay", true, true, false }, { 2, "Reinstall 2.0", false, false, false },
                 { 6, "Remove...", false, false, false } } },
        { 2, { { 0, "Charlie Comp", true, true, false }, { 2, "Update to 1.10", true, false, false },
                 { 6, "Remove...", true, false, false } } }, // installed: it can be removed
    };

    for (const auto& c : cases)
    {
        const auto items = itemsOf (view.productMenu (c.index));
        // An ASSERT, since the loop below runs over the items and reads the expected entry at the
        // same index: a longer menu would read past its end.
        ASSERT_EQ (items.size(), c.expected.size()) << c.index;
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE (c.expected[i].text);
            EXPECT_EQ (items[i].text, c.expected[i].text);
            EXPECT_EQ (items[i].header, c.expected[i].header);
            EXPECT_FALSE (items[i].ticked);
            // A header cannot be chosen, so its id and enabled state are left out of the
            // comparison.
            if (! items[i].header)
            {
                EXPECT_EQ (items[i].id, c.expected[i].id);
                EXPECT_EQ (items[i].enabled, c.expected[i].enabled);
            }
        }
    }

    // Up to date, it is "Reinstall" with the catalogue's version.
    mirapp::writeTextFile (mirtest::data().installRecordFile ("charlie"), "1.10");
    // The record was changed on disk while the app ran, so the model has to be told to read it
    // again before the menu can show it.
    view.model().rereadInstallRecords();
    EXPECT_EQ (itemsOf (view.productMenu (2))[1].text, "Reinstall 1.10");
}

TEST (ProductMenu, ItsEntriesFollowTheProductTheUserAndHowItCanBeRemoved)
{
    using mirapp::ProductMenuItem;
    using Rights = mirapp::platform::UserRights;
    // Builds a state without an app or a data folder. An empty url means no download for this
    // system, and an empty installed version means not installed.
    const auto product = [] (const juce::String& url, const juce::String& installed, bool userInstall)
    {
        mirapp::ProductState state;
        state.product.id = "alpha";
        state.product.name = "Alpha";
        state.product.version = "2.0";
        state.product.download.url = url;
        state.product.userInstall = userInstall;
        state.installedVersion = installed;
        return state;
    };
    const juce::String url = "https://example.com/alpha.zip";
    // The third member, left out here, is whether the entry is enabled. It defaults to true, so
    // the greyed entries below spell out false.
    const mirapp::ProductMenuEntry install { ProductMenuItem::install, "Install" };

    struct Case
    {
        const char* what;
        mirapp::ProductState state;
        Rights rights;
        // Handed in rather than found out by productMenuOf, so each way a removal can be barred is
        // tested without a real uninstaller.
        mirapp::Removal removal;
        std::vector<mirapp::ProductMenuEntry> expected;
    };
    // Rights come before the way of removal: with Removal::offered, a standard user still gets a
    // greyed entry that gives the reason. The comparison covers order, text and enabled state
    // together.
    const Case cases[] = {
        { "not installed", product (url, {}, false), Rights::administrator, mirapp::Removal::none,
            { install } },
        { "no download: greyed", product ({}, {}, false), Rights::administrator, mirapp::Removal::none,
            { { ProductMenuItem::install, "Install", false } } },
        { "for the user, who may ask for more", product (url, {}, true), Rights::administrator,
            mirapp::Removal::none,
            { install, { ProductMenuItem::installForAllUsers, "Install for all users..." } } },
        { "for the user, who may not", product (url, {}, true), Rights::standard, mirapp::Removal::none,
            { install } },
        { "installed older", product (url, "1.0", false), Rights::administrator, mirapp::Removal::offered,
            { { ProductMenuItem::install, "Update to 2.0" }, { ProductMenuItem::remove, "Remove..." } } },
        { "installed older for everyone, a user who may not", product (url, "1.0", false), Rights::standard,
            mirapp::Removal::offered,
            { { ProductMenuItem::install, "Update to 2.0", false },
                { ProductMenuItem::remove, "Not removable by this account: it is installed for all users",
                    false } } },
        { "no installer to remove with", product (url, "2.0", false), Rights::root,
            mirapp::Removal::needsInstaller,
            { { ProductMenuItem::install, "Reinstall 2.0" },
                { ProductMenuItem::remove, "Remove...", false } } },
        { "no uninstaller registered", product (url, "2.0", false), Rights::root,
            mirapp::Removal::notRegistered,
            { { ProductMenuItem::install, "Reinstall 2.0" },
                { ProductMenuItem::remove, "Not removable here: its installer registered no uninstaller",
                    false } } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (mirapp::productMenuOf (c.state, c.rights, c.removal) == c.expected) << c.what;

    // With release notes, they come before the removal.
    auto withNotes = product (url, "1.0", false);
    withNotes.product.notes = "Shimmer mode.";
    // With 1.0 installed and 2.0 offered, the notes entry says since which version they tell. Once
    // nothing is installed there is no such version, and it names the offered one instead.
    const auto entries = mirapp::productMenuOf (withNotes, Rights::administrator, mirapp::Removal::offered);
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (
        entries[1] == (mirapp::ProductMenuEntry { ProductMenuItem::releaseNotes, "What's new since 1.0" }));
    withNotes.installedVersion = {};
    EXPECT_TRUE (mirapp::productMenuOf (withNotes, Rights::administrator, mirapp::Removal::none)[1]
                 == (mirapp::ProductMenuEntry { ProductMenuItem::releaseNotes, "What's new in 2.0" }));
}

TEST (ProductMenu, ShowMoreOpensTheMenuOnlyForAProductThatExists)
{
    mirtest::ScopedDataFolder data;
    // A menu of an app in the background closes at once, as the desktop's menus do: it is in front.
    mirtest::ShownApp shown (juce::JSON::parse (catalogue), mirtest::TestApp::Start::withTimer);
    auto& view = shown.view;
    // Opening the menu before the app is in front would let it close by itself, and the wait for a
    // modal component could then fail.
    ASSERT_TRUE (mirtest::runUntil ([] { return juce::Process::isForegroundProcess(); }));

    // The catalogue has three products, so 7 and -1 are both out of range and must open nothing.
    // dismissAllActiveMenus returns false when there was no menu to close.
    view.showMore (7);
    view.showMore (-1);
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false);

    // triggerClick posts the click instead of running it at once, so the menu appears only after
    // messages have been handled.
    view.grid().cardFor (0)->moreButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Closing takes messages too; the wait lets the menu go before the app it belongs to is
    // destroyed.
    mirtest::runUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

TEST (ProductMenu, ChoiceFindsTheProductAgainByItsId)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (catalogue));
    view.layOutIfDue();

    // Reloaded while the menu was open: "charlie" moved to the front.
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [
        {"id": "charlie", "name": "Charlie Comp", "version": "1.10", "downloads": {"linux": "http://127.0.0.1:9/c.zip"}},
        {"id": "alpha", "name": "Alpha Reverb", "version": "1.4.2"}]})"));
    view.layOutIfDue();
    view.productMenuChosen ("charlie", 2);
    // Its first catalogue request may still be under way, so it may wait its turn.
    EXPECT_TRUE (view.model().products()[0].operation.activity == "Downloading..."
                 || view.model().products()[0].operation.activity == "Waiting...");
    // Alpha now stands at index 1 and must stay idle: the choice was for Charlie.
    EXPECT_EQ (view.model().products()[1].operation.activity, "");

    // A product gone by the time of the choice: nothing happens.
    view.model().report ("unchanged", false);
    view.productMenuChosen ("bravo", 2);
    view.productMenuChosen ("bravo", 4);
    // 0 is what a JUCE popup menu returns when it closes without a choice, so it must do nothing
    // even for a product that exists.
    view.productMenuChosen ("alpha", 0); // dismissed
    EXPECT_EQ (view.model().statusText(), "unchanged");
    EXPECT_FALSE (view.sheet().isVisible());

    // Charlie's install is still running; waiting for its progress bar to go keeps it from
    // outliving the app and its data folder.
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.statusStrip().progressBar.isVisible(); }, 20000));
}

TEST (ProductMenu, NotesOpenInTheSheetTitledWithTheNameAndVersionReadAtTheChoice)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (catalogue));
    view.layOutIfDue();
    // The name, version and notes all change after the first catalogue, so a sheet filled from the
    // older state would show the wrong title.
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [
        {"id": "alpha", "name": "Alpha Reverb II", "version": "1.5",
         "notes": "Now with <b>tags</b> kept as text.\n- and a list\n- of lines"}]})"));
    view.layOutIfDue();

    view.productMenuChosen ("alpha", 4);
    ASSERT_TRUE (view.sheet().isVisible());
    EXPECT_EQ (view.sheet().title, "What's new in Alpha Reverb II 1.5");
    // The notes are plain text to the sheet: tags are neither applied nor stripped, and the line
    // breaks of the list survive.
    EXPECT_EQ (view.sheet().body.getText(), "Now with <b>tags</b> kept as text.\n- and a list\n- of lines");
    EXPECT_TRUE (view.sheet().body.isVisible());
    EXPECT_TRUE (view.sheet().body.isReadOnly());
    EXPECT_TRUE (view.sheet().body.isMultiLine());
    EXPECT_TRUE (view.sheet().body.getJustificationType().testFlags (juce::Justification::left));
    EXPECT_TRUE (view.sheet().fields.isEmpty());
    // An ASSERT because the next lines use the first button, which has to exist.
    ASSERT_EQ (view.sheet().buttons.size(), 1);
    EXPECT_EQ (view.sheet().buttons[0]->getButtonText(), "Close");

    view.sheet().buttons[0]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));
}

// Whether the offer is an install, an update or a reinstall is one rule: the card, the menu and the
// operation the model runs (and the sentence it ends with) agree for every pair of versions.
TEST (ProductMenu, TheCardTheMenuAndTheModelAgreeOnInstallUpdateOrReinstall)
{
    // Listens to the model and keeps each ended operation, so the test can wait for the end and
    // then check what kind of operation ran.
    struct Outcome : mirtest::ModelRecorder
    {
        using ModelRecorder::ModelRecorder;
        void operationEnded (const mirapp::OperationOutcome& o) override { outcomes.add (o); }
        // Held by value, so the outcomes can be read after the callback has returned.
        juce::Array<mirapp::OperationOutcome> outcomes;
    };
    using Kind = mirapp::OperationKind;
    struct Case
    {
        const char *installed, *offered, *card, *menu;
        Kind kind;
        // Only the beginning of the final status, which may go on after this sentence.
        const char* status;
    };
    // Missing parts count as zero, so 1.0.0 equals 1.0. An older offer is no update: with 2.0
    // installed, 1.0 can just be reinstalled. A version without numbers ranks below 1.0 on either
    // side, so "beta" does not update 1.0 but 1.0 does update "nightly".
    const Case cases[] = {
        { "", "1.0", "Install", "Install", Kind::install, "Delay 1.0 is installed." },
        { "1.0", "1.0", "Up to date", "Reinstall 1.0", Kind::reinstall, "Delay 1.0 was reinstalled." },
        { "1.0.0", "1.0", "Up to date", "Reinstall 1.0", Kind::reinstall, "Delay 1.0 was reinstalled." },
        { "2.0", "1.0", "Up to date", "Reinstall 1.0", Kind::reinstall, "Delay 1.0 was reinstalled." },
        { "1.0", "1.1", "Update to 1.1", "Update to 1.1", Kind::update, "Delay is updated to 1.1." },
        { "1.0", "beta", "Up to date", "Reinstall beta", Kind::reinstall, "Delay beta was reinstalled." },
        { "nightly", "1.0", "Update to 1.0", "Update to 1.0", Kind::update, "Delay is updated to 1.0." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.installed) + " installed, " + c.offered + " offered");
        mirtest::AppFixture f ({ { "d", "Delay", c.offered, "/files/d.zip", 0 } });
        // An empty installed version means no record at all, not a record with empty text.
        if (*c.installed != 0)
            mirtest::AppFixture::record ("d", c.installed);
        auto app = f.startApp();
        auto& view = app->view;
        // Declared after the app, so it is destroyed before the model it listens to.
        Outcome heard (view.model());

        ASSERT_NE (view.grid().cardFor (0), nullptr);
        // The card and the menu word a reinstall differently: the card says "Up to date" where the
        // menu names the version it would put back.
        EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), c.card);
        EXPECT_EQ (itemsOf (view.productMenu (0))[1].text, c.menu);

        // The same id serves install, update and reinstall; which of them runs is settled by the
        // model from the versions.
        view.productMenuChosen ("d", 2);
        ASSERT_TRUE (mirtest::runUntil ([&] { return heard.outcomes.size() == 1; }, 20000));
        EXPECT_EQ (heard.outcomes[0].kind, c.kind);
        EXPECT_EQ (heard.outcomes[0].result, mirapp::OperationOutcome::Result::done);
        EXPECT_TRUE (view.model().statusText().startsWith (c.status)) << view.model().statusText();
        // True for each case, even where 1.0 replaced 2.0: the installed version is now the
        // offered one.
        EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Up to date");
    }
}

TEST (ProductMenu, WhomAnInstallIsForFollowsTheUserTheProductAndTheRecord)
{
    using mirapp::ProductMenuItem;
    using Rights = mirapp::platform::UserRights;
    using Scope = mirapp::InstallScope;
    struct Case
    {
        const char* name;
        Rights rights;
        bool userInstall;
        std::optional<Scope> installed; // the record's scope, when an older version is installed
        bool offersAllUsers;
        ProductMenuItem chosen;
        Scope runs;
    };
    // A record of an installed version settles the scope first, so updates do not offer the
    // choice. Without one, a product that can be the user's own goes to the user, except for root,
    // where it goes to all users. A product for everyone alone goes to all users whatever the
    // record says.
    const Case cases[] = {
        { "an administrator, a product for everyone alone", Rights::administrator, false, {}, false,
            ProductMenuItem::install, Scope::allUsers },
        { "a user, a product that can be the user's own", Rights::standard, true, {}, false,
            ProductMenuItem::install, Scope::currentUser },
        { "an administrator installs for himself", Rights::administrator, true, {}, true,
            ProductMenuItem::install, Scope::currentUser },
        { "an administrator chooses all users", Rights::administrator, true, {}, true,
            ProductMenuItem::installForAllUsers, Scope::allUsers },
        { "an administrator, a product for everyone", Rights::administrator, false, {}, false,
            ProductMenuItem::install, Scope::allUsers },
        { "root, whose own folders nobody wants", Rights::root, true, {}, false, ProductMenuItem::install,
            Scope::allUsers },
        { "an update stays where it was for all users", Rights::administrator, true, Scope::allUsers, false,
            ProductMenuItem::install, Scope::allUsers },
        { "an update stays in the user's own folders", Rights::administrator, true, Scope::currentUser, false,
            ProductMenuItem::install, Scope::currentUser },
        // A record edited to say so of a product the catalogue installs for everyone alone.
        { "a record of the user's own for a product for everyone counts for everyone", Rights::administrator,
            false, Scope::currentUser, false, ProductMenuItem::install, Scope::allUsers },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::AppFixture f ({ { "d", "Delay", "2.0", "/files/d.zip", 0, {}, c.userInstall } });
        if (c.installed)
            mirapp::writeTextFile (mirtest::data().installRecordFile ("d"),
                mirapp::installRecordText ({ "1.0", *c.installed, {} }));
        auto app = f.startApp();
        auto& view = app->view;
        view.model().userRights = c.rights;
        // Without a record the scope reads as all users. For a product that is for everyone alone,
        // the record's own scope is overruled already when it is read, before any install.
        ASSERT_EQ (view.model().products()[0].installedScope,
            c.userInstall ? c.installed.value_or (Scope::allUsers) : Scope::allUsers);

        const auto items = itemsOf (view.productMenu (0));
        // Both id and text must match, so an entry with the right number but other words does not
        // count as the offer.
        const bool offered = std::any_of (items.begin(), items.end(),
            [] (const Item& item) {
                return item.id == (int) ProductMenuItem::installForAllUsers
                       && item.text == "Install for all users...";
            });
        EXPECT_EQ (offered, c.offersAllUsers);

        // Menu ids are the values of ProductMenuItem, so the cast gives the number a real choice
        // would send.
        ASSERT_TRUE (f.actAndWait (view.model(), [&] { view.productMenuChosen ("d", (int) c.chosen); }));
        EXPECT_FALSE (view.model().statusIsError()) << view.model().statusText();
        const bool forUser = c.runs == Scope::currentUser;
        // The installer logs the arguments it was started with. The switch for a user's own
        // install must be there in that case and absent for all users.
        EXPECT_EQ (f.log.lines().contains ("arg [" + mirapp::standardSwitches().user + "]"), forUser)
            << f.log.lines().joinIntoString (" | ");
        // The record must name the scope the install ran with. In the last case it said the user's
        // own before and has to say all users now.
        EXPECT_EQ (
            mirapp::installRecordFrom (mirapp::readTextFile (mirtest::data().installRecordFile ("d"), 4096)),
            (mirapp::InstallRecord { "2.0", c.runs, {} }));
        EXPECT_EQ (view.model().products()[0].installedScope, c.runs);
        view.details().show (view.model().products()[0]);
        EXPECT_EQ (view.details().versionLine().endsWith ("Installed 2.0 for you alone"), forUser)
            << view.details().versionLine();

        // The removal's question says where it takes the product from.
        view.productMenuChosen ("d", (int) ProductMenuItem::remove);
        // Taking a product away from all users needs an administrator's password, so the question
        // warns of it just in that case.
        EXPECT_EQ (view.sheet().message.contains ("administrator's password"), ! forUser)
            << view.sheet().message;
        view.sheet().onResult (1);
    }
}

TEST (ProductMenu, NothingIsOfferedThatTheUsersRightsCannotFinish)
{
    using Rights = mirapp::platform::UserRights;
    struct Case
    {
        const char* name;
        Rights rights;
        bool userInstall; // the products can be installed for the user alone
        // Whether the product that is not installed yet can be installed: false for a standard
        // user when it is for everyone alone.
        bool withinReach;
    };
    const Case cases[] = {
        { "root, products for everyone", Rights::root, false, true },
        { "root, products that can be the user's own", Rights::root, true, true },
        { "an administrator, products for everyone", Rights::administrator, false, true },
        { "an administrator, products that can be the user's own", Rights::administrator, true, true },
        { "a user, products for everyone", Rights::standard, false, false },
        { "a user, products that can be the user's own", Rights::standard, true, true },
    };
    const juce::String notAllowed =
        "This account may not install plug-ins for all users of the computer. Ask "
        "the computer's administrator to do it.";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A product not installed and one installed for everyone with an update offered.
        mirtest::AppFixture f ({ { "d", "Delay", "2.0", "/files/d.zip", 0, {}, c.userInstall },
            { "u", "Verb", "2.0", "/files/u.zip", 0, {}, c.userInstall } });
        // Recorded for all users in every case, even where the product could be the user's own, so
        // the update's scope is fixed by the record.
        mirapp::writeTextFile (mirtest::data().installRecordFile ("u"),
            mirapp::installRecordText ({ "1.0", mirapp::InstallScope::allUsers, {} }));
        auto app = f.startApp();
        auto& view = app->view;
        // The rights change while the app runs, so the messages pumped next let the cards and the
        // filter bar catch up before they are read.
        view.model().setUserRights (c.rights);
        mirtest::pumpMessages (50);

        auto& fresh = *view.grid().cardFor (0);
        EXPECT_EQ (fresh.mainButton.getButtonText(), c.withinReach ? "Install" : "Needs an administrator");
        EXPECT_EQ (fresh.mainButton.isEnabled(), c.withinReach);
        // The reason is given just where the button is disabled; otherwise the tooltip stays
        // empty.
        EXPECT_EQ (fresh.mainButton.getTooltip(), c.withinReach ? juce::String() : notAllowed);
        // The update keeps to whom it was installed for: everyone.
        const bool updateWithinReach = c.rights != Rights::standard;
        EXPECT_EQ (view.grid().cardFor (1)->mainButton.isEnabled(), updateWithinReach)
            << view.grid().cardFor (1)->mainButton.getButtonText();
        const auto items = itemsOf (view.productMenu (1));
        const auto update = std::find_if (items.begin(), items.end(),
            [] (const Item& item) { return item.id == (int) mirapp::ProductMenuItem::install; });
        // The iterator is read on the next line, which would be undefined if no entry had been
        // found.
        ASSERT_NE (update, items.end());
        EXPECT_EQ (update->enabled, updateWithinReach) << update->text;
        EXPECT_EQ (items.back().text,
            updateWithinReach ? "Remove..." : "Not removable by this account: it is installed for all users");
        // The count covers updates this user can run. Delay is not installed and so is no update,
        // which leaves Verb: 1 or nothing.
        EXPECT_EQ (view.filterBar().updateAllButton.getButtonText(),
            updateWithinReach ? "Update all (1)" : "Update all");
        EXPECT_EQ (view.filterBar().updateAllButton.isEnabled(), updateWithinReach);

        if (c.withinReach)
            continue;
        // Asked all the same (a stale click, a key), nothing is downloaded; each says why.
        view.model().install ("d");
        view.model().updateAll();
        // Time for a download to start if one had wrongly been queued; checking at once could miss
        // it.
        mirtest::pumpMessages (200);
        EXPECT_TRUE (f.store.fileRequests().empty());
        EXPECT_FALSE (view.model().operationsUnderway());
        // updateAll ran last, so its sentence is the one in the status line. The reason for the
        // single install is kept with its product, as the next check shows.
        EXPECT_EQ (view.model().statusText(),
            "1 update was left out: it installs for all users of the computer, which this account may not do. "
            "Ask the computer's administrator to install them.");
        EXPECT_EQ (view.model().products()[0].operation.failure, notAllowed);
        // The failed attempt must not turn the card into an offer to try again, since the rights
        // have not changed.
        EXPECT_EQ (view.grid().cardFor (0)->mainButton.getButtonText(), "Needs an administrator");
    }
}
