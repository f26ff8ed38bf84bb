// What a screen reader is told: every card, button and region named, states as values, the list
// counted, and what ended announced once.

#include "AccessibilityTree.h"
#include "AppFixture.h"
#include "TestApp.h"
#include "TestFolders.h"
#include "TestSupport.h"
#include "ui/ProductCard.h"

#include <gtest/gtest.h>

namespace
{
// Checks what a screen reader would be told, by comparing accessibility trees written out as text
// and by recording the words sent to the announcer. The delay helper sets up one product in a
// chosen state, and the first test puts a card on the desktop for each state and compares its
// whole tree. The later tests drive a whole view: one looks for expected lines and for nameless
// nodes, two replace the announcer's callback and count what it hears. Work that ends later is
// waited for with runUntil or actAndWait before the result is read.
mirapp::ProductState delay (const char* installed, const char* url = "https://cdn.example.com/d.zip")
{
    mirapp::ProductState state;
    state.product.id = "d";
    state.product.name = "Delay";
    state.product.version = "1.0";
    // An empty url makes the product one this system has no download for: its card then reads "not
    // available for Linux" and has no install button.
    state.product.download.url = url;
    // Compared with version 1.0, "" offers Install, "0.9" offers an update and "1.0" offers
    // neither.
    state.installedVersion = installed;
    return state;
}

// The nodes a reader could land on that have no name. Only the view itself, the named window's
// content, has none (the grid's viewport once came through as a nameless node).
juce::StringArray namelessNodesIn (mirapp::AppView& view)
{
    auto lines = mirtest::accessibilityTree (view);
    lines.remove (0);
    juce::StringArray nameless;
    // A line is indentation, role, a space and the quoted name. With the indentation trimmed, what
    // follows the first space starts with two quotes only when the name is empty, so a line such
    // as button "" is kept and button "Install Delay" is not.
    for (const auto& line : lines)
        if (line.trimStart().fromFirstOccurrenceOf (" ", false, false).startsWith ("\"\""))
            nameless.add (line);
    return nameless;
}
} // namespace

TEST (Accessibility, ACardIsAListItemNamedByItsProductWithItsStateAndButtonsThatSayWhatTheyActOn)
{
    struct Case
    {
        const char* name;
        mirapp::ProductState state;
        // The whole expected tree, one line a node, with the card's buttons indented by two spaces
        // beneath it.
        juce::StringArray tree;
    };
    auto downloading = delay ("");
    // The bytes c2 b7 are a middle dot in UTF-8. The card shows dots between the parts, but its
    // spoken value is expected with commas and a small first letter: "downloading 41 %, 12.3 of
    // 29.0 MB, 2 s left".
    downloading.operation.activity =
        juce::String::fromUTF8 ("Downloading 41 % \xc2\xb7 12.3 of 29.0 MB \xc2\xb7 2 s left");
    downloading.operation.step = mirapp::OperationStep::downloading;
    auto failed = delay ("");
    failed.operation.failure = "The download is damaged (its checksum does not match). Please try again.";
    // A button that cannot be pressed is left out, as JUCE leaves out every control that cannot be
    // used; the card's value says why.
    const Case cases[] = {
        { "not installed", delay (""),
            { R"(listItem "Delay" value="version 1.0" [focusable] {press showMenu})",
                R"(  button "Install Delay" [focusable] {press})",
                R"(  button "More for Delay" [focusable] {press})" } },
        { "an update", delay ("0.9"),
            { R"(listItem "Delay" value="version 1.0, installed 0.9, update available" [focusable] {press showMenu})",
                R"(  button "Update Delay to 1.0" [focusable] {press})",
                R"(  button "More for Delay" [focusable] {press})" } },
        { "up to date", delay ("1.0"),
            { R"(listItem "Delay" value="version 1.0, installed 1.0" [focusable] {press showMenu})",
                R"(  button "More for Delay" [focusable] {press})" } },
        { "downloading", downloading,
            {
                R"(listItem "Delay" value="downloading 41 %, 12.3 of 29.0 MB, 2 s left" [focusable] {press showMenu})",
                R"(  button "Cancel the download of Delay" [focusable] {press})",
            } },
        { "failed", failed,
            { R"(listItem "Delay" value="failed: The download is damaged (its checksum does not match). Please try again." [focusable] {press showMenu})",
                R"(  button "Try installing Delay again" [focusable] {press})",
                R"(  button "More for Delay" [focusable] {press})" } },
        { "not for this system", delay ("", ""),
            { R"(listItem "Delay" value="version 1.0, not available for Linux" [focusable] {press showMenu})",
                R"(  button "More for Delay" [focusable] {press})" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::ProductCard card;
        card.setSize (460, 200);
        // JUCE gives a component an accessibility handler only once it belongs to a native window,
        // so the card becomes a window of its own; without this there would be no tree to read.
        card.addToDesktop (0);
        card.setVisible (true);
        card.set (c.state);
        // Compared as one text, so a node too many, a missing one or a changed order fails too,
        // and the failure prints both trees.
        EXPECT_EQ (mirtest::accessibilityTree (card).joinIntoString ("\n"), c.tree.joinIntoString ("\n"));
    }
}

TEST (Accessibility, TheWindowsRegionsListsAndDialogsAreNamed)
{
    // The app's own version 9.0 is there to bring up the button that updates the app, expected
    // below.
    mirtest::ShownApp shown (juce::JSON::parse (R"({"products": [
        {"id": "a", "name": "Aurora", "version": "1.0", "downloads": {"linux": "https://cdn.example.com/a.zip"}},
        {"id": "b", "name": "Bravo", "version": "2.0", "downloads": {"linux": "https://cdn.example.com/b.zip"}}],
        "app": {"version": "9.0", "downloads": {"linux": "https://cdn.example.com/app.sh"}}})"));
    auto& view = shown.view;

    const auto tree = mirtest::accessibilityTree (view).joinIntoString ("\n");
    // These are parts of lines, not whole ones: the staticText entry stops before its closing
    // quote, so the text after "app " is left open.
    for (const auto* expected : {
             R"(list "Plug-ins" description="2 plug-ins shown")",
             R"(listItem "Aurora" value="version 1.0")",
             R"(radioButton "All" value="On" [focusable checkable checked])",
             R"(radioButton "Installed" value="Off" [focusable checkable])",
             R"(editableText "Search plug-ins")",
             R"(button "Update the Mirelund Audio app to 9.0")",
             R"(staticText "Mirelund Audio app )",
         })
        EXPECT_TRUE (tree.contains (expected)) << expected << "\n" << tree;
    EXPECT_EQ (namelessNodesIn (view).joinIntoString ("\n"), "");

    // A search that lets nothing through: the list says so.
    view.filterBar().searchField.setText ("zzz", true);
    // The list is filtered after the text changes, so the message loop runs until it is empty; a
    // tree read at once could still describe both plug-ins.
    ASSERT_TRUE (mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().isEmpty(); }));
    const auto none = mirtest::accessibilityTree (view).joinIntoString ("\n");
    EXPECT_TRUE (none.contains (R"(list "Plug-ins" description="No plug-ins match "zzz".")")) << none;

    // The sign-in sheet is a dialog with its name, its first field has the keyboard.
    view.showLogin ({});
    const auto withSheet = mirtest::accessibilityTree (view).joinIntoString ("\n");
    EXPECT_TRUE (withSheet.contains (R"(dialogWindow "Mirelund ID")")) << withSheet;
    // Asked again because the open sheet has added nodes of its own.
    EXPECT_EQ (namelessNodesIn (view).joinIntoString ("\n"), "");
    // With false, only focus on the field itself counts, not on a child of it.
    EXPECT_TRUE (view.sheet().fields[0]->hasKeyboardFocus (false));
}

TEST (Accessibility, WhatEndedIsAnnouncedOnceAndProgressNever)
{
    // The last number is the installer's exit code: 0 lets Delay succeed, 3 makes Flanger fail,
    // which gives "error 3" below.
    mirtest::AppFixture f (
        { { "d", "Delay", "1.0", "/files/d.zip", 0 }, { "f", "Flanger", "1.0", "/files/f.zip", 3 } });
    auto app = f.startApp();
    auto& view = app->view;
    juce::StringArray heard;
    view.announcer().announce = [&] (const juce::String& words) { heard.add (words); };

    juce::StringArray statusLines;
    for (const auto* id : { "d", "f" })
    {
        ASSERT_TRUE (f.actAndWait (view.model(), [&] { view.model().install (id); }));
        // Read as soon as each install ends, before the next one replaces the status.
        statusLines.add (view.model().statusText());
    }
    // Without readings on the way, the comparison below would pass without showing that progress
    // stays silent.
    EXPECT_GE (f.progress.size(), 4u); // the readings on the way were not announced
    EXPECT_EQ (heard, statusLines);
    EXPECT_EQ (heard[1], "Flanger: The installer stopped with error 3.");
}

TEST (Accessibility, AStoreOutOfReachIsAnnouncedOnceNotAtEveryRetry)
{
    mirtest::ScopedDataFolder data; // its store address leads nowhere
    juce::int64 now = 1'000'000'000;
    // Not started yet, so that the recorder and the clock are in place before the first request
    // can fail.
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    juce::StringArray heard;
    view.announcer().announce = [&] (const juce::String& words) { heard.add (words); };
    view.model().clock = [&] { return now; };
    view.model().start (false);
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.model().statusIsError(); }));

    for (int retry = 0; retry < 2; ++retry)
    {
        // Moving the clock to the very time the retry is due lets tick() act without a real wait
        // of 30 seconds.
        now = view.model().nextRetryMs();
        view.model().tick();
        ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); }));
    }
    // The first request and two retries all fail, yet one sentence is heard.
    EXPECT_EQ (heard, juce::StringArray ("Could not reach the Mirelund store; trying again in 30 s."));
}
