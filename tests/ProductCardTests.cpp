/*
 * Builds product states by hand, gives them to a card and reads back what a user would meet:
 * button texts, bounds, colours, tooltips, clicks and the spoken state. A test takes a state from
 * product(), changes the operation where it needs another step, and calls set(), after which the
 * card answers from that state. Layout and drawing also need a size first. Clicks arrive through
 * the message loop, so a test has to pump it before it counts them. Where drawing matters, the
 * card is rendered to an image and its pixels are counted; some rules are asked of mainActionOf
 * directly, without a card.
 */
#include "TestSupport.h"
#include "model/ProductRules.h"
#include "model/QueueProgress.h"
#include "ui/Palette.h"
#include "ui/ProductCard.h"
#include "ui/ProductDetails.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

namespace
{
// An empty installed version means not installed, and without a download the address stays empty.
// Any activity text also sets the step to installing, so a test that needs a step where Cancel
// still works must set it after this call.
mirapp::ProductState product (const char* version, const char* installed, const char* activity,
    bool hasDownload)
{
    mirapp::ProductState state;
    state.product.id = "alpha";
    state.product.name = "Alpha Reverb";
    state.product.version = version;
    state.product.description = "A lush hall.";
    if (hasDownload)
        state.product.download.url = "https://cdn.example.com/alpha.zip";
    state.installedVersion = installed;
    state.operation.activity = activity;
    if (state.operation.activity.isNotEmpty()) // busy, past where Cancel can stop it
        state.operation.step = mirapp::OperationStep::installing;
    return state;
}
} // namespace

TEST (ProductCard, MainButtonForEachSituation)
{
    struct Case
    {
        const char* name;
        mirapp::ProductState state;
        juce::String text;
        bool primary, enabled;
        const char* tooltip;
        bool moreEnabled;
    };
    // Built from the platform's own word for the system, so the expected text follows the machine
    // the test runs on.
    const auto notHere = "Not available for " + mirapp::platform::systemWord();
    // Being busy switches the buttons off but leaves the text and the primary look as they were.
    // An installed 1.2 against an offered 1.1 counts as up to date, so an older version is not
    // offered as an update.
    const Case cases[] = {
        { "not installed, idle, with a download", product ("1.1", "", "", true), "Install", true, true, "",
            true },
        { "not installed, idle, no download", product ("1.1", "", "", false), notHere, false, false,
            "No download for this system yet.", true },
        { "update, idle, with a download", product ("1.1", "1.0", "", true), "Update to 1.1", true, true, "",
            true },
        { "update, idle, no download", product ("1.1", "1.0", "", false), notHere, false, false,
            "No download for this system yet.", true },
        { "up to date, idle", product ("1.1", "1.1", "", true), "Up to date", false, false,
            "Up to date. Reinstall from the ... menu.", true },
        { "up to date, busy", product ("1.1", "1.1", "Installing...", true), "Up to date", false, false,
            "Up to date. Reinstall from the ... menu.", false },
        { "installed newer than offered", product ("1.1", "1.2", "", true), "Up to date", false, false,
            "Up to date. Reinstall from the ... menu.", true },
        { "busy, not installed", product ("1.1", "", "Downloading...", true), "Install", true, false, "",
            false },
        { "busy, update", product ("1.1", "1.0", "Downloading 40 %", true), "Update to 1.1", true, false, "",
            false },
    };

    mirapp::ProductCard card;
    card.setSize (469, 200);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        card.set (c.state); // the same card, re-set: every flag follows the latest record
        EXPECT_EQ (card.mainButton.getButtonText(), c.text);
        // The primary look is kept as a property on the button; one that was not set reads as
        // false.
        EXPECT_EQ ((bool) card.mainButton.getProperties()["primary"], c.primary);
        EXPECT_EQ (card.mainButton.isEnabled(), c.enabled);
        EXPECT_EQ (card.mainButton.getTooltip(), c.tooltip);
        EXPECT_EQ (card.moreButton.isEnabled(), c.moreEnabled);
        EXPECT_EQ (card.moreButton.getButtonText(), "...");
    }
}

TEST (ProductCard, VersionLineTextAndColour)
{
    struct Case
    {
        mirapp::ProductState state;
        const char* line;
        juce::Colour colour;
    };
    // Amber marks only the row with an update to get. In the last row the catalogue gives no
    // version, and an installed 1.1 then counts as up to date.
    const Case cases[] = {
        { product ("1.1", "", "", true), "Version 1.1", mirapp::col::textDim },
        { product ("1.1", "1.0", "", true), "Installed 1.0  -  new: 1.1", mirapp::col::amber },
        { product ("1.1", "1.1", "", true), "Installed 1.1  -  up to date", mirapp::col::textDim },
        { product ("", "1.1", "", true), "Installed 1.1  -  up to date", mirapp::col::textDim },
    };

    mirapp::ProductCard card;
    for (const auto& c : cases)
    {
        card.set (c.state);
        EXPECT_EQ (card.versionLine(), c.line);
        EXPECT_EQ (card.versionColour(), c.colour) << c.line;
    }
}

TEST (ProductCard, GridCardLayout)
{
    mirapp::ProductCard card;
    card.setSize (469, 200);
    card.set (product ("1.1", "", "Downloading...", true));

    // With margins of 20 at the sides and 16 below, a card of 469 by 200 has its right edge at 449
    // and its lower edge at 184. The 40 by 36 button therefore starts at 409, 148.
    EXPECT_EQ (card.moreButton.getBounds(), Rect (409, 148, 40, 36));
    EXPECT_EQ (card.mainButton.getBounds(), Rect (291, 148, 110, 36)); // ends 8 pixels before "..."

    // Busy: the activity takes a line of its own above the buttons, across the card. The picture's
    // square spans the name and the version at the top right, 12 pixels from them.
    const auto rows = card.rows();
    // The picture runs from 16 to 66, the same height as the name (16 to 46) and the version (48
    // to 66) together. The name ends at 387, which is 12 before the picture's left edge at 399.
    EXPECT_EQ (rows.picture, Rect (399, 16, 50, 50));
    EXPECT_EQ (rows.name, Rect (20, 16, 367, 30));
    EXPECT_EQ (rows.version, Rect (20, 48, 367, 18));
    EXPECT_EQ (rows.description, Rect (20, 74, 429, 40));
    EXPECT_EQ (rows.activity, Rect (20, 116, 429, 22));

    // Idle: three lines of description and no activity line.
    card.set (product ("1.1", "", "", true));
    // The description grows from 40 to 64 and ends at 138, where the activity line ended when
    // busy. So the buttons stay put when an operation starts or ends.
    EXPECT_EQ (card.rows().description, Rect (20, 74, 429, 64));
    EXPECT_TRUE (card.rows().activity.isEmpty());

    // A long label widens the main button to its text plus 32.
    card.set (product ("1.123456789.123456789", "1.0", "", true));
    // The font must be the one the card measures with, and the width is cut to a whole number
    // before the 32 is added. The right edge stays at 401, so the button grows to the left.
    const int wide =
        (int) mirapp::uiFont (15.0f, true).getStringWidthFloat (card.mainButton.getButtonText()) + 32;
    EXPECT_EQ (card.mainButton.getBounds(), Rect (401 - wide, 148, wide, 36));
}

TEST (ProductCard, NarrowCardShrinksTheMainButtonBeforeItOverlaps)
{
    mirapp::ProductCard card;
    card.setSize (150, 120);
    card.set (product ("1.1", "", "", true));

    EXPECT_EQ (card.moreButton.getBounds(), Rect (90, 68, 40, 36));
    // From the margin at 20 to 8 before the other button at 90 leaves 62, less than the usual 110.
    // The main button gives way and the "..." button keeps its 40.
    EXPECT_EQ (card.mainButton.getBounds(), Rect (20, 68, 62, 36));
    EXPECT_LE (card.mainButton.getRight(), card.moreButton.getX() - 8);

    // Two margins of 20 are more than the width of 30, so the space between them would be -10 if
    // it were not held at zero.
    card.setSize (30, 20); // nothing goes negative
    EXPECT_EQ (card.moreButton.getWidth(), 0);
    EXPECT_EQ (card.mainButton.getWidth(), 0);
    EXPECT_EQ (card.rows().description.getHeight(), 0);
}

TEST (ProductCard, WhileADownloadCanBeStoppedTheMainButtonIsCancel)
{
    struct Case
    {
        const char* name;
        mirapp::OperationStep phase;
        const char* text;
        bool enabled, cancels;
    };
    // The activity text is the same in the three rows, so the step alone decides whether the
    // button is Cancel. Once the installer runs, the button shows its usual label again, switched
    // off.
    const Case cases[] = {
        { "waiting", mirapp::OperationStep::queued, "Cancel", true, true },
        { "downloading", mirapp::OperationStep::downloading, "Cancel", true, true },
        { "installer running", mirapp::OperationStep::installing, "Install", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::ProductCard card;
        card.setSize (469, 200);
        auto state = product ("1.1", "", "Downloading 10 %", true);
        // Set after product(), which had put the step at installing because of the activity text.
        state.operation.step = c.phase;
        card.set (state);

        EXPECT_EQ (card.mainButton.getButtonText(), c.text);
        EXPECT_EQ (card.mainButton.isEnabled(), c.enabled);
        EXPECT_EQ ((bool) card.mainButton.getProperties()["primary"], ! c.cancels);
        EXPECT_FALSE (card.moreButton.isEnabled());

        int clicks = 0;
        card.onMain = [&] { ++clicks; };
        card.mainButton.triggerClick();
        // triggerClick only posts the click, so the loop has to run before it is counted. A
        // disabled button drops it; that case waits out the whole time and must end with zero.
        mirtest::runUntil ([&] { return clicks > 0; }, 300);
        EXPECT_EQ (clicks, c.enabled ? 1 : 0);
        // The card's own rights are passed, so the rule is asked with the same input the card
        // used.
        EXPECT_EQ (mirapp::mainActionOf (state, card.rights).kind == mirapp::MainAction::Kind::cancel,
            c.cancels);
    }
}

TEST (ProductCard, ButtonsCallTheirCallbacksOnlyWhenSet)
{
    mirapp::ProductCard card;
    card.setSize (469, 200);
    card.set (product ("1.1", "", "", true));

    // Calling an empty std::function would throw, so the card has to look before it calls.
    card.mainButton.triggerClick(); // nothing set: nothing happens
    card.moreButton.triggerClick();
    // The first clicks must be delivered while no callback is set. Left in the queue, they would
    // be counted below, giving 2 and 3 in place of 1 and 2.
    mirtest::pumpMessages();

    int installs = 0, mores = 0;
    card.onMain = [&] { ++installs; };
    card.onMore = [&] { ++mores; };
    card.mainButton.triggerClick();
    // Two quick clicks on "..." both count; the guard against double-clicks belongs to the main
    // button.
    card.moreButton.triggerClick();
    card.moreButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return installs == 1 && mores == 2; }));
}

TEST (ProductCard, LongNameEndsInAnEllipsisAndTheActivityIsAmber)
{
    mirapp::ProductCard card;
    // At a width of 300 the content ends at 280, so the columns 281 to 298 scanned below are the
    // right margin.
    card.setSize (300, 200);
    auto state = product ("1.1", "", "Downloading...", true);
    state.product.name = juce::String::repeatedString ("Very long name ", 10);
    card.set (state);

    const auto image = card.createComponentSnapshot (card.getLocalBounds(), false);
    const auto activityRow = image.getClippedImage (card.rows().activity);
    // Letters have soft edges, so a pixel counts when it is within 12 of the amber, and more than
    // 20 of them show that text was drawn and not a stray dot.
    EXPECT_GT (mirtest::countPixels (activityRow, mirapp::col::amber, 12), 20);

    // The name stays inside its row: nothing white is drawn past the right margin.
    for (int y = 16; y < 46; ++y)
        for (int x = 281; x < 299; ++x)
            EXPECT_FALSE (mirtest::near (image.getPixelAt (x, y), juce::Colours::white, 40)) << x << "," << y;
}

TEST (ProductCard, ACutNameOrDescriptionCanBeReadWholeInTheTooltip)
{
    const auto longDescription = juce::String::repeatedString ("A warm plate with a long tail. ", 12).trim();
    const auto pageLong = juce::String::repeatedString ("Plate ", 1300).trim();
    const auto ellipsis = juce::String::charToString (0x2026);
    struct Case
    {
        const char* name;
        juce::String productName, description;
        bool cut;
        // Left empty in the rows where the tooltip gives the description whole.
        juce::String tooltipDescription = {}; // when it is not the whole description
    };
    // "Plate " has six characters, so the first 600 are a hundred words and a last space. With the
    // space trimmed and the ellipsis added, the expected text is 600 characters long.
    const Case cases[] = {
        { "everything fits", "Alpha Reverb", "A lush hall.", false },
        { "long name", juce::String::repeatedString ("Very long name ", 6).trim(), "A lush hall.", true },
        { "long description", "Alpha Reverb", longDescription, true },
        // A tooltip is cut to a paragraph's worth.
        { "a description of pages", "Alpha Reverb", pageLong, true,
            pageLong.substring (0, 600).trimEnd() + ellipsis },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::ProductCard card;
        card.setSize (420, 200);
        auto state = product ("1.1", "", "", true);
        state.product.name = c.productName;
        state.product.description = c.description;
        card.set (state);

        const auto shown = c.tooltipDescription.isNotEmpty() ? c.tooltipDescription : c.description;
        // When either the name or the description is cut, the tooltip gives both, the name on a
        // line of its own. When everything fits there is no tooltip.
        EXPECT_EQ (card.getTooltip(), c.cut ? c.productName + "\n" + shown : juce::String());

        // The description is at most three lines, broken between words, each inside the card.
        const auto lines = card.descriptionLines().lines;
        EXPECT_LE (lines.size(), 3);
        // Must match the font the card draws its description in, or the widths below would measure
        // something else.
        const auto font = mirapp::uiFont (14.0f, false);
        for (const auto& line : lines)
        {
            EXPECT_LE (font.getStringWidthFloat (line), (float) card.rows().description.getWidth()) << line;
            // A line's first word has to begin the description or follow a space in it. A line
            // broken inside "Plate" would begin with "late", which does neither.
            const auto word = line.upToFirstOccurrenceOf (" ", false, false);
            EXPECT_TRUE (c.description.startsWith (word) || c.description.contains (" " + word)) << line;
        }
        if (c.description == longDescription || c.description == pageLong)
        {
            // Both long texts need more than three lines, so the third exists and carries the mark
            // of the cut.
            EXPECT_TRUE (lines[2].endsWithChar ((juce::juce_wchar) 0x2026));
        }

        // Wider, the name fits again beside the picture and the tooltip goes.
        if (c.productName != "Alpha Reverb")
        {
            // Only the long name is tried wider. Its description is short and fits, so the name is
            // the sole reason for its tooltip.
            card.setSize (1000, 200);
            EXPECT_EQ (card.getTooltip(), "");
        }
    }
}

TEST (ProductCard, ItsMainButtonAndTheDetailsOneTakeADoubleClickAsOneClick)
{
    mirapp::ProductCard card;
    card.setSize (469, 200);
    mirapp::ProductDetails details;
    details.setSize (900, 600);
    int cardClicks = 0, detailsClicks = 0;
    card.onMain = [&] { ++cardClicks; };
    details.onMain = [&] { ++detailsClicks; };

    // The members are references to the card's and the details view's own parts, so one run of
    // steps checks that both keep the same rule.
    struct Target
    {
        const char* name;
        std::function<void (const mirapp::ProductState&)> show;
        juce::Button& button;
        mirapp::DoubleClickGuard& guard;
        int& clicks;
    };
    const Target targets[] = {
        { "the card", [&] (const mirapp::ProductState& s) { card.set (s); }, card.mainButton,
            card.mainButtonGuard, cardClicks },
        { "the details", [&] (const mirapp::ProductState& s) { details.show (s); }, details.mainButton,
            details.mainButtonGuard, detailsClicks },
    };
    const auto idle = product ("1.1", "", "", true);
    auto downloading = product ("1.1", "", "Downloading 10 %", true);
    downloading.operation.step = mirapp::OperationStep::downloading;

    for (const auto& t : targets)
    {
        SCOPED_TRACE (t.name);
        const auto press = [&]
        {
            // triggerClick comes without a mouse press, so the time of the press is written into
            // the guard by hand. Pumping for 100 stays well below the double-click time, so a
            // second press still falls within it.
            t.guard.pressedAt = juce::Time::getCurrentTime();
            t.button.triggerClick();
            mirtest::pumpMessages (100);
        };

        // A double-click on Install: the first click installs, Cancel takes its place, the second
        // press lands on it and is not a click.
        t.show (idle);
        press();
        EXPECT_EQ (t.clicks, 1);
        t.show (downloading);
        // The label must have changed by now, or the ignored press below would not show that
        // Cancel is spared.
        ASSERT_EQ (t.button.getButtonText(), "Cancel");
        press();
        EXPECT_EQ (t.clicks, 1);

        // Past the double-click time a press is a click of its own; so is one from the keyboard.
        juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 50);
        // The sleep before this outlasts the double-click time by 50 milliseconds, so this press
        // counts and the total becomes 2.
        press();
        EXPECT_EQ (t.clicks, 2);
        t.show (idle);
        t.show (downloading);
        // No press is stamped here, which is how a click from the keyboard looks to the guard. It
        // counts although Cancel has only just taken the place of Install.
        t.button.triggerClick();
        EXPECT_TRUE (mirtest::runUntil ([&] { return t.clicks == 3; }));
    }
}

TEST (ProductCard, TryAgainSaysWhatItWillDoNow)
{
    // The failure text is the same for each state; only the installed version and the kind of
    // operation differ.
    const auto failed = [] (const juce::String& installed, bool removal)
    {
        mirapp::ProductState state;
        state.product.id = "p";
        state.product.name = "P";
        state.product.version = "2.0";
        state.product.download.url = "https://example.com/p.zip";
        state.installedVersion = installed;
        state.operation.step = mirapp::OperationStep::failed;
        state.operation.kind = removal ? mirapp::OperationKind::removal : mirapp::OperationKind::install;
        state.operation.failure = "Download failed (404).";
        return state;
    };
    // The tooltip is worked out from the versions as they are now: nothing installed gives an
    // install, 1.0 against 2.0 an update, 2.0 against 2.0 a reinstall. A failed removal is told as
    // a removal even though an update is on offer.
    const std::pair<mirapp::ProductState, juce::String> cases[] = {
        { failed ({}, false), "Try installing it again" },
        { failed ("1.0", false), "Try the update to 2.0 again" },
        { failed ("2.0", false), "Try reinstalling it again" },
        { failed ("1.0", true), "Try removing it again" },
    };
    for (const auto& [state, tooltip] : cases)
    {
        // The rights are fixed and not read from the machine, so the result does not depend on who
        // runs the tests.
        const auto action = mirapp::mainActionOf (state, mirapp::platform::UserRights::root);
        EXPECT_EQ (action.kind, mirapp::MainAction::Kind::retry);
        EXPECT_EQ (action.label, "Try again");
        EXPECT_EQ (action.tooltip, tooltip);
    }
}

TEST (ProductCard, WhatIsLeftToFinishAndWhatChangedOutsideTheAppAreSaidOnTheCardInAmber)
{
    struct Case
    {
        const char *installed, *line, *shot, *mainButton;
    };
    // The note does not change what the button offers: with 1.1 installed the card is up to date,
    // with nothing installed it offers Install.
    const Case cases[] = {
        { "1.1", "Restart the computer to finish installing Alpha Reverb.", "card-restart-to-finish.png",
            "Up to date" },
        { "", "Removed outside the app.", "card-removed-outside.png", "Install" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        mirapp::ProductCard card;
        card.setSize (360, 200);
        auto state = product ("1.1", c.installed, "", true);
        // The state has no activity, so the note takes the activity line while the buttons stay
        // those of an idle card.
        state.toFinish = c.line;
        card.set (state);

        EXPECT_EQ (card.activityLine(), c.line);
        EXPECT_EQ (card.mainButton.getButtonText(), c.mainButton);
        const auto image = card.createComponentSnapshot (card.getLocalBounds(), false);
        EXPECT_GT (
            mirtest::countPixels (image.getClippedImage (card.rows().activity), mirapp::col::amber, 12), 20);
        mirtest::keepScreenshot (card, c.shot);
    }
}

// Each step of an operation, as the card, the shared bar and a screen reader tell it: the card's
// line and buttons, the bar's verb and share, and the card's accessibility value, all read from the
// one operation the product holds.
TEST (ProductCard, EachStepOfAnOperationAsTheCardTheBarAndAScreenReaderTellIt)
{
    using Step = mirapp::OperationStep;
    using Kind = mirapp::OperationKind;
    // Each row holds the input first (step, kind, versions, texts, share) and then what the card,
    // the screen reader and the bar must say.
    struct Case
    {
        const char* name;
        Step step;
        Kind kind;
        const char* installed; // the version the record has; the catalogue offers 1.1
        const char* activity;
        const char* failure;
        double fraction;
        const char *line, *button;
        bool buttonEnabled, moreEnabled;
        const char *tooltip, *spoken, *barVerb;
    };
    // The two escaped bytes are the UTF-8 form of a middle dot, which is why these texts go
    // through fromUTF8 and not through the plain constructor.
    const auto* meter = "Downloading 42 % \xc2\xb7 4.2 of 10.0 MB";
    // A fraction of -1 means that no share is known. The main button is Cancel while queued,
    // downloading or unpacking, and the "..." button comes back once nothing is under way. In the
    // spoken text the dot becomes a comma, so the meter reads "downloading 42 %, 4.2 of 10.0 MB".
    const Case cases[] = {
        { "none", Step::none, Kind::install, "", "", "", -1.0, "", "Install", true, true, "", "version 1.1",
            "" },
        { "queued", Step::queued, Kind::install, "", "Waiting...", "", -1.0, "Waiting...", "Cancel", true,
            false, "Stop this download", "waiting...", "Installing" },
        { "downloading", Step::downloading, Kind::update, "1.0", meter, "", 0.42, meter, "Cancel", true,
            false, "Stop this download", "downloading 42 %, 4.2 of 10.0 MB", "Updating" },
        { "unpacking", Step::unpacking, Kind::install, "", "Unpacking...", "", -1.0, "Unpacking...", "Cancel",
            true, false, "Stop it before it is installed", "unpacking...", "Installing" },
        { "installing", Step::installing, Kind::install, "", "Installing...", "", -1.0, "Installing...",
            "Install", false, false, "", "installing...", "Installing" },
        { "removing", Step::removing, Kind::removal, "1.1", "Removing...", "", -1.0, "Removing...",
            "Up to date", false, false, "Up to date. Reinstall from the ... menu.", "removing...",
            "Removing" },
        { "done", Step::done, Kind::update, "1.1", "", "", -1.0, "", "Up to date", false, true,
            "Up to date. Reinstall from the ... menu.", "version 1.1, installed 1.1", "" },
        { "failed", Step::failed, Kind::install, "", "", "Download failed (404).", -1.0,
            "Download failed (404).", "Try again", true, true, "Try installing it again",
            "failed: Download failed (404).", "" },
        { "failed removal", Step::failed, Kind::removal, "1.1", "", "The uninstaller stopped with error 2.",
            -1.0, "The uninstaller stopped with error 2.", "Try again", true, true, "Try removing it again",
            "failed: The uninstaller stopped with error 2.", "" },
        { "cancelled", Step::cancelled, Kind::install, "", "", "", -1.0, "", "Install", true, true, "",
            "version 1.1", "" },
    };

    // One card goes through the rows in turn, so a label or tooltip left over from the step before
    // would fail the next.
    mirapp::ProductCard card;
    card.setSize (469, 200);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto state = product ("1.1", c.installed, "", true);
        // product() is given no activity here, so the step is set from the table, and the other
        // fields of the operation follow.
        state.operation.step = c.step;
        state.operation.kind = c.kind;
        state.operation.activity = juce::String::fromUTF8 (c.activity);
        state.operation.failure = c.failure;
        state.operation.fraction = c.fraction;
        card.set (state);

        EXPECT_EQ (card.activityLine(), juce::String::fromUTF8 (c.line));
        EXPECT_EQ (card.mainButton.getButtonText(), c.button);
        EXPECT_EQ (card.mainButton.isEnabled(), c.buttonEnabled);
        EXPECT_EQ (card.mainButton.getTooltip(), c.tooltip);
        EXPECT_EQ (card.moreButton.isEnabled(), c.moreEnabled);
        // What the card's accessibility value gives (the window-bound handler in AccessibilityTests).
        EXPECT_EQ (mirapp::spokenStateOf (card.state), juce::String::fromUTF8 (c.spoken));

        // The shared bar names what is under way, with its share where one is known.
        mirapp::QueueProgress progress;
        progress.queued (true);
        const auto bar = progress.bar (state.operation.verb(), state.product.name, state.operation.fraction);
        if (state.operation.underway())
        {
            // The verb comes from the kind of operation and not from its step: a download for an
            // update reads "Updating". An unknown share is passed on as -1.
            EXPECT_EQ (bar.verb, c.barVerb);
            EXPECT_EQ (bar.fraction, c.fraction);
        }
        else
        {
            // Here the table itself is checked. A row that expects a verb must be under way, so a
            // change in underway() cannot quietly skip the checks of the bar.
            EXPECT_STREQ (c.barVerb, "") << "no bar for an operation that has ended";
        }
    }
}
