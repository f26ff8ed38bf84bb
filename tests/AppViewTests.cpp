#include "TestApp.h"
#include "TestFolders.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "ui/AppView.h"
#include "ui/Palette.h"

#include <atomic>
#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

namespace
{
/** A catalogue of count products, p0, p1, ..., each with a download for this system. */
juce::var catalogueOf (int count)
{
    juce::String products;
    for (int i = 0; i < count; ++i)
        products << (i > 0 ? "," : "") << "{\"id\": \"p" << i << "\", \"name\": \"P" << i
                 << "\", \"version\": \"1\", \"downloads\": {\"linux\": \"http://127.0.0.1:9/p.zip\"}}";
    return juce::JSON::parse ("{\"products\": [" + products + "]}");
}

struct LayoutCase
{
    const char* name;
    int width, height;
    bool banner;
    juce::String email;
    Rect header, refresh, account, bannerArea, update, viewport, status, progress;
};
/** A view of count products on the desktop, in front and laid out, with a data folder of its own:
    where the keyboard tests start. */
/** count products on the desktop, in a data folder of their own. */
struct ShownView
{
    explicit ShownView (int count, mirtest::TestApp::Start start = mirtest::TestApp::Start::no)
        : shown (catalogueOf (count), start)
    {
    }

    mirtest::ScopedDataFolder data;
    mirtest::ShownApp shown;
    mirapp::AppView& view = shown.view;
};
} // namespace

TEST (AppViewLayout, StripsAndButtonsAtEachSize)
{
    const LayoutCase cases[] = {
        { "1000x680 with banner", 1000, 680, true, "", { 0, 0, 1000, 68 }, { 880, 16, 96, 36 },
            { 680, 16, 190, 36 }, { 0, 124, 1000, 48 }, { 786, 132, 190, 32 }, { 0, 172, 1000, 464 },
            { 0, 636, 1000, 44 }, { 646, 642, 330, 32 } },
        { "1000x680 without banner", 1000, 680, false, "", { 0, 0, 1000, 68 }, { 880, 16, 96, 36 },
            { 680, 16, 190, 36 }, {}, {}, { 0, 124, 1000, 512 }, { 0, 636, 1000, 44 },
            { 646, 642, 330, 32 } },
        { "minimum 720x520 with banner", 720, 520, true, "", { 0, 0, 720, 68 }, { 600, 16, 96, 36 },
            { 400, 16, 190, 36 }, { 0, 124, 720, 48 }, { 506, 132, 190, 32 }, { 0, 172, 720, 304 },
            { 0, 476, 720, 44 }, { 366, 482, 330, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirtest::TestApp app;
        auto& view = app.view;
        if (c.banner)
            view.model().applyCatalogue (juce::JSON::parse (R"({"app": {"version": "1.0.1"}})"));
        view.header().accountLabel = c.email;
        view.setSize (c.width, c.height);
        view.resized();
        view.header().resized(); // the label's width, at any window size

        EXPECT_EQ (view.header().getBounds(), c.header);
        EXPECT_EQ (view.header().refreshButton.getBounds(), c.refresh);
        EXPECT_EQ (view.header().accountButton.getBounds(), c.account);
        // the header's second row
        EXPECT_EQ (view.filterBar().getBounds(),
            Rect (0, 68, c.width, 56).reduced (mirapp::GridShape::sideMargin, 0));
        EXPECT_EQ (view.bannerArea(), c.bannerArea);
        if (c.banner)
        {
            EXPECT_EQ (view.updateButton().getBounds(), c.update);
        }
        EXPECT_EQ (view.grid().getBounds(), c.viewport);
        EXPECT_EQ (view.grid().viewport.getBounds(), c.viewport.withZeroOrigin());
        EXPECT_EQ (view.statusStrip().getBounds(), c.status);
        EXPECT_EQ (view.statusStrip().progressBar.getBounds(), c.progress.translated (0, -c.status.getY()));
        EXPECT_EQ (view.sheet().getBounds(), Rect (0, 0, c.width, c.height));
    }
}

TEST (AppViewLayout, TheAccountButtonGrowsWithItsLabelAndStopsShortOfTheBrand)
{
    const juce::String longEmail =
        "a.very.long.address.for.someone@an-unusually-long-domain-name.example.com";
    const int longWidth = mirapp::buttonLabelWidth (longEmail) + 36;

    mirtest::TestApp app;

    auto& view = app.view;
    view.header().accountLabel = "ana@example.com";
    view.header().resized();
    const int brandRight = view.header().brandArea.getRight();
    EXPECT_GT (brandRight, 24 + 36 + 100); // the logo and "MIRELUND AUDIO"
    EXPECT_EQ (view.header().accountButton.getBounds(), Rect (680, 16, 190, 36));
    EXPECT_EQ (view.header().accountButton.getButtonText(), "ana@example.com");
    EXPECT_EQ (view.header().accountButton.getTooltip(), "");

    struct Case
    {
        int width;
        bool cut;
    };
    view.header().accountLabel = longEmail;
    for (const auto c :
        { Case { 1600, false }, Case { 1000, false }, Case { 800, true }, Case { 720, true } })
    {
        SCOPED_TRACE (c.width);
        view.setSize (c.width, 680);
        view.resized();
        view.header().resized();
        const int right = c.width - 24 - 96 - 10;
        const auto bounds = view.header().accountButton.getBounds();
        EXPECT_EQ (bounds.getRight(), right);
        EXPECT_EQ (bounds.getWidth(), juce::jmin (longWidth, right - brandRight - 16));
        EXPECT_GE (bounds.getX(), brandRight + 16);

        // Cut in the middle, so both the name and the domain stay; the whole address is the tooltip.
        const auto shown = view.header().accountButton.getButtonText();
        if (c.cut)
        {
            EXPECT_TRUE (shown.startsWith ("a.very"));
            EXPECT_TRUE (shown.endsWith ("example.com"));
            EXPECT_TRUE (shown.containsChar ((juce::juce_wchar) 0x2026));
            EXPECT_LE (mirapp::buttonLabelWidth (shown), bounds.getWidth() - 36);
            EXPECT_EQ (view.header().accountButton.getTooltip(), longEmail);
        }
        else
        {
            EXPECT_EQ (shown, longEmail);
            EXPECT_EQ (view.header().accountButton.getTooltip(), "");
        }
    }
}

TEST (AppViewLayout, TinySizesNeverGoNegative)
{
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (R"({"app": {"version": "1.0.1"}})"));
    view.layOutIfDue();
    view.setSize (30, 50);

    for (auto* c : view.getChildren())
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
    EXPECT_EQ (view.header().getBounds(), Rect (0, 0, 30, 50));
    EXPECT_TRUE (view.statusStrip().getBounds().isEmpty());
}

TEST (AppViewTooltips, TheTooltipWindowComesWithThePointerAndGoesWithIt)
{
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    auto& tooltips = view.tooltips();
    EXPECT_EQ (tooltips.window(), nullptr); // nobody has pointed at the view yet

    // Onto a control: the tips lie above every other child, the sheet too, and let clicks through.
    tooltips.pointerMovedTo (&view.header().refreshButton);
    auto* const tips = tooltips.window();
    ASSERT_NE (tips, nullptr);
    EXPECT_EQ (view.getChildComponent (view.getNumChildComponents() - 1), tips);
    EXPECT_FALSE (tips->isOpaque());
    bool clicks = true, childClicks = true;
    tips->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // Within the view (a card in the grid, the view itself) they stay as they are.
    juce::Component* const within[] = { &view.grid().cardList, &view.filterBar().searchField, &view };
    for (auto* place : within)
    {
        tooltips.pointerMovedTo (place);
        EXPECT_EQ (tooltips.window(), tips);
    }

    // Out of it, to nothing of ours or another window, they go; and come back with the pointer.
    juce::Component elsewhere;
    juce::Component* const outside[] = { nullptr, &elsewhere };
    for (auto* place : outside)
    {
        tooltips.pointerMovedTo (place);
        EXPECT_EQ (tooltips.window(), nullptr);
        EXPECT_EQ (view.getIndexOfChildComponent (tips), -1);
        tooltips.pointerMovedTo (&view.sheet());
        ASSERT_NE (tooltips.window(), nullptr);
        EXPECT_EQ (view.getChildComponent (view.getNumChildComponents() - 1), tooltips.window());
    }
}

TEST (AppViewLayout, WhatLiesOverWhatAndTheInitialState)
{
    mirtest::TestApp app;
    auto& view = app.view;
    EXPECT_EQ (view.getWidth(), 1000);
    EXPECT_EQ (view.getHeight(), 680);
    EXPECT_NE (dynamic_cast<mirapp::AppLnF*> (&view.getLookAndFeel()), nullptr);
    EXPECT_EQ (&view.header().refreshButton.getLookAndFeel(), &view.getLookAndFeel());

    // What lies over what: the details over the grid, the sheet over everything (the tooltips come
    // with the pointer), and over it, hidden, what takes the rest of a double-click on its buttons.
    const auto depth = [&] (const juce::Component& c) { return view.getIndexOfChildComponent (&c); };
    const juce::Component* belowTheSheet[] = { &view.header(), &view.filterBar(), &view.grid(),
        &view.statusStrip(), &view.details() };
    for (const auto* below : belowTheSheet)
    {
        ASSERT_GE (depth (*below), 0);
        EXPECT_LT (depth (*below), depth (view.sheet()));
    }
    EXPECT_LT (depth (view.grid()), depth (view.details()));
    EXPECT_EQ (depth (view.shield()), view.getNumChildComponents() - 1);
    EXPECT_FALSE (view.shield().isVisible());
    // What the grid shows in its frame's place lies over the frame.
    const juce::Component* overTheFrame[] = { &view.grid().tryAgainButton, &view.grid().loadingBar };
    for (const auto* over : overTheFrame)
        EXPECT_GT (view.grid().getIndexOfChildComponent (over),
            view.grid().getIndexOfChildComponent (&view.grid().viewport));

    EXPECT_FALSE (view.statusStrip().progressBar.isVisible());
    EXPECT_FALSE (view.statusStrip().clockRunning()); // nothing under way, nothing wakes
    EXPECT_FALSE (view.sheet().isVisible());
    EXPECT_TRUE ((bool) view.updateButton().getProperties()["primary"]);
    EXPECT_EQ (view.header().refreshButton.getButtonText(), "Refresh");
    EXPECT_EQ (view.header().refreshButton.getTooltip(), "Look for new plug-ins and updates");
    EXPECT_EQ (view.grid().viewport.getViewedComponent(), &view.grid().cardList);
    EXPECT_FALSE (view.grid().viewport.isHorizontalScrollBarShown());
    EXPECT_EQ (view.statusStrip().progress, -1.0);
    EXPECT_TRUE (view.model().isTicking());
    EXPECT_TRUE (view.header().logo.isValid());
}

TEST (AppViewGrid, ColumnsFollowTheWidthWithCardsOf380To560PixelsCentredOrOneColumnAlongTheHeader)
{
    struct Case
    {
        int width, cards, columns, cardWidth, left, gridHeight;
    };
    const Case cases[] = {
        { 720, 2, 1, 672, 6, 18 + 2 * 218 }, // one column lines up with the header: 24 to 696
        { 880, 0, 2, 413, 0, 18 },
        { 1000, 3, 2, 473, 0, 18 + 2 * 218 },
        { 1600, 4, 3, 509, 0, 18 + 2 * 218 },
        { 4000, 8, 7, 550, 3, 18 + 2 * 218 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " wide, " + juce::String (c.cards) + " cards");
        mirtest::ScopedDataFolder data;
        mirtest::TestApp app (mirtest::TestApp::Start::no);
        auto& view = app.view;
        view.setSize (c.width, 1200); // tall enough that no scroll bar takes width
        view.model().applyCatalogue (catalogueOf (c.cards));
        view.layOutIfDue();

        EXPECT_EQ (view.grid().viewport.getMaximumVisibleWidth(), c.width);
        EXPECT_EQ (view.grid().cardList.getHeight(), c.gridHeight);
        EXPECT_EQ (view.grid().cardList.getWidth(), c.width);
        for (int i = 0; i < c.cards; ++i)
        {
            const int column = i % c.columns, row = i / c.columns;
            EXPECT_EQ (view.grid().cardFor (i)->getBounds(),
                Rect (c.left + 18 + column * (c.cardWidth + 18), 18 + row * 218, c.cardWidth, 200))
                << i;
        }
        // The cards sit in the middle: as much room on the right as on the left, give or take a pixel.
        if (c.cards > 0)
        {
            const int right = c.width - view.grid().cardFor (juce::jmin (c.cards, c.columns) - 1)->getRight();
            EXPECT_NEAR (right, view.grid().cardFor (0)->getX(), 1);
        }
    }
}

TEST (AppViewGrid, TheLayoutMakesRoomForTheScrollBarAtOnceAndTakesItBackAtOnce)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view; // 1000 x 680: the grid is 512 pixels tall
    view.model().applyCatalogue (catalogueOf (5));
    view.layOutIfDue();

    // Three rows need the scroll bar; the cards already stand beside it.
    const int thickness = view.grid().viewport.getScrollBarThickness();
    EXPECT_TRUE (view.grid().viewport.isVerticalScrollBarShown());
    EXPECT_EQ (view.grid().cardList.getWidth(), 1000 - thickness);
    EXPECT_EQ (view.grid().viewport.getMaximumVisibleWidth(), 1000 - thickness);
    EXPECT_EQ (view.grid().cardList.getHeight(), 18 + 3 * 218);
    const int cardWidth = (1000 - thickness - 18) / 2 - 18;
    EXPECT_EQ (view.grid().cardFor (4)->getBounds(), Rect (18, 18 + 2 * 218, cardWidth, 200));
    EXPECT_EQ (view.grid().cardFor (3)->getBounds(), Rect (36 + cardWidth, 18 + 218, cardWidth, 200));

    // Two cards fit: the scroll bar goes and the cards take its width back in the same pass.
    view.filterBar().searchField.setText ("p1", false); // P1 alone, as the field tells it
    view.filterBar().searchField.onTextChange();
    view.layOutIfDue();
    EXPECT_EQ (view.grid().cardList.getWidth(), 1000);
    EXPECT_EQ (view.grid().viewport.getMaximumVisibleWidth(), 1000);
    EXPECT_EQ (view.grid().cardFor (1)->getBounds(), Rect (18, 18, 473, 200));
    view.model().applyCatalogue (catalogueOf (2));
    view.layOutIfDue();
    view.filterBar().searchField.setText ({}, false);
    view.filterBar().searchField.onTextChange();
    view.layOutIfDue();
    EXPECT_EQ (view.grid().cardList.getWidth(), 1000);
    EXPECT_EQ (view.grid().viewport.getMaximumVisibleWidth(), 1000);
    EXPECT_EQ (view.grid().cardFor (1)->getBounds(), Rect (36 + 473, 18, 473, 200));
}

TEST (AppViewGrid, OnlyTheCardsInSightAreBuiltAndAScrollHandsThemToTheProductsThatComeIntoSight)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view; // 1000 x 680: two columns, a little more than two rows in sight
    view.model().applyCatalogue (catalogueOf (1000));
    view.layOutIfDue();
    EXPECT_EQ (view.grid().list.shown().size(), 1000);
    EXPECT_EQ (view.grid().cardList.getHeight(), 18 + 500 * 218);
    const auto built = view.grid().builtCards().size();
    EXPECT_LE (built, 10);

    // Each product in sight has a card where its place is, showing it.
    const auto checkSight = [&]
    {
        const auto sight = view.grid().viewport.getViewArea();
        for (int slot = 0; slot < view.grid().list.shown().size(); ++slot)
        {
            const int top = 18 + (slot / 2) * 218;
            if (top >= sight.getBottom() || top + 200 <= sight.getY())
                continue;
            auto* card = view.grid().cardFor (view.grid().list.shown()[slot]);
            ASSERT_NE (card, nullptr) << slot;
            EXPECT_TRUE (card->isVisible()) << slot;
            EXPECT_EQ (card->getY(), top) << slot;
            EXPECT_EQ (card->state.product.id, "p" + juce::String (view.grid().list.shown()[slot]));
        }
    };
    checkSight();

    // Far down and back: the same few cards serve, and the first products' cards are given up.
    view.grid().viewport.setViewPosition (0, 400 * 218);
    checkSight();
    EXPECT_EQ (view.grid().cardFor (0), nullptr);
    view.grid().viewport.setViewPosition (0, view.grid().cardList.getHeight());
    checkSight();
    EXPECT_NE (view.grid().cardFor (999), nullptr);
    view.grid().viewport.setViewPosition (0, 0);
    checkSight();
    EXPECT_LE (view.grid().builtCards().size(), 12); // at most four rows in sight, and one more on each side

    // A search shows what it finds from the top, and the cards of the rest are hidden.
    view.grid().viewport.setViewPosition (0, 100 * 218);
    view.filterBar().searchField.setText ("p99", true);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 11; }));
    EXPECT_EQ (view.grid().viewport.getViewPositionY(), 0);
    EXPECT_EQ (view.grid().list.shown(),
        juce::Array<int> ({ 99, 990, 991, 992, 993, 994, 995, 996, 997, 998, 999 }));
    checkSight();
    int visible = 0;
    for (auto* card : view.grid().builtCards())
        visible += card->isVisible() ? 1 : 0;
    EXPECT_EQ (visible, 8); // four rows of two: those in sight and the next
}

TEST (AppViewStatus, DefaultLineNamesTheVersionAndAnyTextReplacesIt)
{
    mirtest::TestApp app;
    auto& view = app.view;
    EXPECT_EQ (view.statusStrip().statusLine(),
        "Looking for plug-ins and updates..."); // the first request is under way
    view.model().report ({}, false);
    EXPECT_EQ (view.statusStrip().statusLine(),
        "Mirelund Audio app 1.0.0  -  plug-ins in your DAW: VST3, CLAP, LV2");
    view.model().report ("Something happened.", false);
    EXPECT_EQ (view.statusStrip().statusLine(), "Something happened.");
    view.model().report ({}, false);
    EXPECT_TRUE (view.statusStrip().statusLine().startsWith ("Mirelund Audio app 1.0.0"));
}

TEST (AppViewStatus, TextBoxEndsBeforeAVisibleProgressBar)
{
    mirtest::TestApp app;
    auto& view = app.view;
    auto& strip = view.statusStrip();
    EXPECT_EQ (strip.getBounds(), Rect (0, 636, 1000, 44));
    EXPECT_EQ (strip.statusTextArea(), Rect (24, 0, 952, 44));

    strip.progressBar.setVisible (true);
    view.resized();
    EXPECT_EQ (strip.statusTextArea(), Rect (24, 0, 952 - 346, 44)); // the bar and its gap

    view.setSize (200, 680); // narrow: the bar takes at most half, and the text keeps the rest
    view.resized();
    EXPECT_EQ (strip.progressBar.getWidth(), 76);
    EXPECT_EQ (strip.statusTextArea().getWidth(), 152 - 76 - 16);
}

TEST (AppViewStatus, ErrorTextIsDrawnRedAndOtherTextDim)
{
    mirtest::TestApp app;
    auto& view = app.view;
    const auto statusPixels = [&] (bool error)
    {
        view.model().report ("WWWWWWWWWWWWWWWWWWWWWWWWWW", error);
        const auto image = view.statusStrip().createComponentSnapshot (
            view.statusStrip().statusTextArea().withWidth (300), false);
        return std::pair { mirtest::countPixels (image, mirapp::col::red, 10),
            mirtest::countPixels (image, mirapp::col::textDim, 10) };
    };

    const auto [redWhenError, dimWhenError] = statusPixels (true);
    EXPECT_GT (redWhenError, 20);
    EXPECT_EQ (dimWhenError, 0);

    const auto [redWhenPlain, dimWhenPlain] = statusPixels (false);
    EXPECT_EQ (redWhenPlain, 0);
    EXPECT_GT (dimWhenPlain, 20);
}

TEST (AppViewPaint, EmptyGridShowsItsStateAndTheBannerOnlyWhenOffered)
{
    mirtest::TestApp app;
    auto& view = app.view;
    const auto textPixels = [&] (Rect area, juce::Colour colour)
    { return mirtest::countPixels (view.createComponentSnapshot (area, false), colour, 12); };

    // The grid's state line sits in the middle of the grid area, above its button or bar.
    const auto middle = view.grid().getBounds().withTrimmedBottom (40).withSizeKeepingCentre (400, 30);
    EXPECT_GT (textPixels (middle, mirapp::col::textDim), 20);

    const auto bannerColour = mirapp::col::bg.overlaidWith (mirapp::col::accent.withAlpha (0.12f));
    const Rect bannerCorner (0, 126, 20, 40); // under the header's two rows
    EXPECT_EQ (textPixels (bannerCorner, bannerColour), 0);
    view.model().applyCatalogue (juce::JSON::parse (R"({"app": {"version": "1.0.1"}})"));
    view.layOutIfDue();
    view.resized();
    EXPECT_EQ (textPixels (bannerCorner, bannerColour), 20 * 40);
}

TEST (AppViewJobs, DestructorWaitsForTheRunningJobAndDropsQueuedOnes)
{
    std::atomic<bool> started { false }, finished { false }, queuedRan { false };

    {
        mirtest::TestApp app;
        auto& view = app.view;
        view.model().runInstallJob (
            [&]
            {
                started = true;
                juce::Thread::sleep (400);
                finished = true;
            });
        view.model().runInstallJob ([&] { queuedRan = true; });
        ASSERT_TRUE (mirtest::runUntil ([&] { return started.load(); }));
        EXPECT_TRUE (view.model().isTicking());
    }

    EXPECT_TRUE (finished);
    EXPECT_FALSE (queuedRan);
}

TEST (AppViewJobs, JobsRunOneAfterAnotherInOrder)
{
    mirtest::TestApp app;
    auto& view = app.view;
    juce::StringArray order;
    std::atomic<int> done { 0 };

    for (int i = 0; i < 5; ++i)
        view.model().runInstallJob (
            [&, i]
            {
                juce::Thread::sleep (5 - i); // a later job is quicker, yet must not overtake
                juce::MessageManager::callAsync (
                    [&, i]
                    {
                        order.add (juce::String (i));
                        ++done;
                    });
            });

    ASSERT_TRUE (mirtest::runUntil ([&] { return done == 5; }));
    EXPECT_EQ (order.joinIntoString (","), "0,1,2,3,4");
}

TEST (AppViewKeys, TabEntersTheViewAndACardThatTakesTheKeyboardScrollsIntoSight)
{
    ShownView shown (30, mirtest::TestApp::Start::withTimer);
    auto& view = shown.view;
    view.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.hasKeyboardFocus (false); }));

    auto* peer = view.getPeer();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &view.header().accountButton);

    // Onwards, key after key with no pause, to the last card's main button, far below the visible
    // part of the grid, where no card is built until the keyboard comes near.
    EXPECT_EQ (view.grid().cardFor (29), nullptr);
    const auto onLast = [&]
    {
        auto* card = view.grid().cardFor (29);
        return card != nullptr && juce::Component::getCurrentlyFocusedComponent() == &card->mainButton;
    };
    for (int i = 0; i < 150 && ! onLast(); ++i)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE (onLast());
    auto& last = view.grid().cardFor (29)->mainButton;
    EXPECT_TRUE (view.grid().viewport.getViewArea().contains (
        view.grid().cardList.getLocalArea (&last, last.getLocalBounds())));
    EXPECT_LE (view.grid().builtCards().size(), 12); // what the window shows and a row on each side

    // Tab never leaves the view: it wraps around to the first control.
    for (int i = 0; i < 3 && juce::Component::getCurrentlyFocusedComponent() != &view.header().accountButton;
         ++i)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &view.header().accountButton);
}

TEST (AppViewKeys,
    TheCardWithTheKeyboardKeepsItsProductWhenScrolledAwayAndASearchThatHidesItLeavesTheKeysInTheView)
{
    ShownView shown (30);
    auto& view = shown.view;
    auto* card = view.grid().cardFor (5);
    ASSERT_NE (card, nullptr);
    card->mainButton.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return card->mainButton.hasKeyboardFocus (false); }));

    // Scrolled far away, as a wheel does: the card stays with its product and keeps the keyboard.
    view.grid().viewport.setViewPosition (0, 12 * 218);
    EXPECT_EQ (view.grid().cardFor (5), card);
    EXPECT_TRUE (card->mainButton.hasKeyboardFocus (false));
    EXPECT_NE (view.grid().cardFor (28), nullptr);

    // A search that leaves it out hides it; the keys stay in the view.
    view.filterBar().searchField.setText ("p2", true); // P2, P20 to P29
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 11; }));
    EXPECT_EQ (view.grid().cardFor (5), nullptr);
    EXPECT_TRUE (mirtest::runUntil (
        [&]
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused != nullptr && (focused == &view || view.isParentOf (focused));
        }));
    for (const auto index : view.grid().list.shown())
    {
        if (auto* other = view.grid().cardFor (index); other != nullptr && other->isVisible())
        {
            EXPECT_EQ (other->state.product.id, "p" + juce::String (index));
        }
    }
}

TEST (AppViewKeys, AKeyThatReachesTheViewWhileASheetIsOpenIsTheSheets)
{
    ShownView shown (3);
    auto& view = shown.view;

    // A closing menu hands the keyboard to the window after the sheet its item opened took it; the
    // sheet takes it back only when the focus change is told. A key between the two is its own.
    for (const auto& key :
        { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey) })
    {
        SCOPED_TRACE (key.getTextDescription());
        view.sheet().open ("What's new in Alpha 2.0", "Notes", {}, { "Close" });
        int chosen = -1;
        view.sheet().onResult = [&] (int choice)
        {
            chosen = choice;
            view.sheet().setVisible (false);
        };
        ASSERT_TRUE (mirtest::runUntil (
            [&] { return view.sheet().isParentOf (juce::Component::getCurrentlyFocusedComponent()); }));
        view.grabKeyboardFocus();
        ASSERT_TRUE (view.hasKeyboardFocus (false));
        view.getPeer()->handleKeyPress (key);
        EXPECT_TRUE (mirtest::runUntil ([&] { return chosen == 0 && ! view.sheet().isVisible(); }));
    }
}

TEST (AppViewKeys, ASheetGivesTheKeyboardBackToItsOpenerOrToTheFirstControlWhenTheOpenerIsGone)
{
    ShownView shown (3);
    auto& view = shown.view;

    // Opened from the account button with the keyboard, closed with Escape: back on the button.
    view.header().accountButton.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.header().accountButton.hasKeyboardFocus (false); }));
    view.header().accountButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.sheet().isVisible(); }));
    EXPECT_TRUE (view.sheet().isParentOf (juce::Component::getCurrentlyFocusedComponent()));
    view.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));
    EXPECT_TRUE (mirtest::runUntil ([&] { return view.header().accountButton.hasKeyboardFocus (false); }));

    // Opened from a card's button whose card a new catalogue took away: the keyboard goes to the
    // view's first control, not nowhere.
    auto* card = view.grid().cardFor (2);
    ASSERT_NE (card, nullptr);
    card->moreButton.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return card->moreButton.hasKeyboardFocus (false); }));
    view.sheet().open ("What's new", "Notes", {}, { "Close" });
    view.model().applyCatalogue (catalogueOf (1));
    view.layOutIfDue();
    view.sheet().setVisible (false);
    const auto first = view.createKeyboardFocusTraverser()->getAllComponents (&view).front();
    EXPECT_TRUE (mirtest::runUntil ([&] { return first->hasKeyboardFocus (false); }));
}

TEST (AppViewLayout, TheBannerTextEndsBeforeItsButtonWhichFitsItsLabel)
{
    mirtest::TestApp app;
    auto& view = app.view;
    view.model().applyCatalogue (
        juce::JSON::parse (R"({"app": {"version": "1.1.0-beta.2+build.20261213.very.long.suffix"}})"));
    view.layOutIfDue();
    view.updateButton().setVisible (true);
    view.updateButton().setButtonText ("Update app to " + view.model().appUpdateVersion());

    for (int width : { 1000, 720 })
    {
        SCOPED_TRACE (width);
        view.setSize (width, 680);
        view.resized();
        const auto button = view.updateButton().getBounds();
        EXPECT_EQ (button.getRight(), width - 24);
        EXPECT_GE (button.getWidth(),
            juce::jmin (mirapp::buttonLabelWidth (view.updateButton().getButtonText()) + 36, width - 48));
        EXPECT_LE (view.bannerTextArea().getRight(), button.getX() - 16);
        EXPECT_GE (view.bannerTextArea().getWidth(), 0);

        // Nothing of the banner's text is drawn over the button's row left of it, or under it.
        const auto image = view.createComponentSnapshot (view.bannerArea(), false);
        const auto gap = juce::Rectangle<int> (button.getX() - 14, 0, 12, view.bannerArea().getHeight());
        EXPECT_EQ (mirtest::countPixels (image.getClippedImage (gap), mirapp::col::text, 40), 0);
    }
}

TEST (AppViewSearch, TheFieldHasAMagnifierAndAClearButtonWhileItHoldsText)
{
    mirtest::ScopedDataFolder data;
    mirtest::TestApp app (mirtest::TestApp::Start::no);
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (
        R"({"products": [{"id": "a", "name": "Aurora Reverb"}, {"id": "b", "name": "Bravo Delay"}]})"));
    view.layOutIfDue();
    const auto shown = [&]
    {
        int n = 0;
        for (auto* card : view.grid().builtCards())
            n += card->isVisible() ? 1 : 0;
        return n;
    };

    // The magnifier is drawn in the field's left indent, where no text goes.
    const auto field = view.getLocalArea (&view.filterBar(), view.filterBar().searchField.getBounds());
    const auto icon =
        view.createComponentSnapshot (field.withWidth (mirapp::FilterBar::searchIconWidth), false);
    EXPECT_GT (mirtest::countPixels (icon, mirapp::col::textDim, 40), 15);
    EXPECT_GE (view.filterBar().searchField.getLeftIndent(), mirapp::FilterBar::searchIconWidth);
    EXPECT_FALSE (view.filterBar().clearSearchButton.isVisible());

    view.filterBar().searchField.setText ("aurora", true);
    ASSERT_TRUE (mirtest::runUntil ([&] { return shown() == 1; }));
    EXPECT_TRUE (view.filterBar().clearSearchButton.isVisible());
    EXPECT_TRUE (view.filterBar().searchField.getBounds().contains (
        view.filterBar().clearSearchButton.getBounds())); // inside the field's right end
    EXPECT_EQ (view.filterBar().clearSearchButton.getRight(), view.filterBar().searchField.getRight() - 5);
    EXPECT_GE (view.filterBar().searchField.getBorder().getRight(),
        view.filterBar().clearSearchButton.getWidth());

    view.filterBar().clearSearchButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return shown() == 2; }));
    EXPECT_TRUE (view.filterBar().searchField.isEmpty());
    EXPECT_FALSE (view.filterBar().clearSearchButton.isVisible());
}

TEST (AppViewSort, TheCardsFollowTheChosenOrderWhichIsKeptForTheNextStart)
{
    mirtest::ScopedDataFolder data;
    const auto catalogue = juce::JSON::parse (R"({"products": [
        {"id": "b", "name": "Bravo", "version": "2.0", "released": "2026-01-05"},
        {"id": "c", "name": "Charlie", "version": "1.0", "released": "2026-06-01"},
        {"id": "a", "name": "Alpha", "version": "1.0"}]})");
    mirapp::writeTextFile (mirtest::data().installRecordFile ("b"), "1.0"); // Bravo has an update
    // The names of the cards from the top left, row by row.
    const auto shownOrder = [] (mirapp::AppView& view)
    {
        juce::Array<mirapp::ProductCard*> cards;
        for (auto* card : view.grid().builtCards())
            if (card->isVisible())
                cards.add (card);
        std::sort (cards.begin(), cards.end(),
            [] (auto* x, auto* y)
            { return x->getY() != y->getY() ? x->getY() < y->getY() : x->getX() < y->getX(); });
        juce::StringArray names;
        for (auto* card : cards)
            names.add (card->state.product.name);
        return names.joinIntoString (",");
    };

    {
        mirtest::TestApp app (mirtest::TestApp::Start::no);
        auto& view = app.view;
        view.model().applyCatalogue (catalogue);
        view.layOutIfDue();
        EXPECT_EQ (shownOrder (view), "Charlie,Bravo,Alpha"); // newest first, the undated after
        EXPECT_EQ (view.filterBar().sortButton.getButtonText(), "Sort: Recent");

        // The menu names each order and ticks the one in use.
        juce::StringArray items;
        const auto menu = view.filterBar().sortMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text + (it.getItem().isTicked ? " *" : ""));
        EXPECT_EQ (items.joinIntoString (","), "Name,Recently updated *,Updates first");

        view.model().setProductSort (mirapp::ProductSort::name);
        view.layOutIfDue();
        EXPECT_EQ (shownOrder (view), "Alpha,Bravo,Charlie");
        EXPECT_EQ (view.filterBar().sortButton.getButtonText(), "Sort: Name");
        view.model().setProductSort (mirapp::ProductSort::updatesFirst);
        view.layOutIfDue();
        EXPECT_EQ (shownOrder (view), "Bravo,Charlie,Alpha");

        // Tab follows the order on screen.
        view.addToDesktop (0);
        view.setVisible (true);
        view.grabKeyboardFocus();
        ASSERT_TRUE (mirtest::runUntil ([&] { return view.hasKeyboardFocus (false); }));
        juce::StringArray tabbed;
        for (int i = 0; i < 40 && tabbed.size() < 3; ++i)
        {
            view.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
            for (auto* card : view.grid().builtCards())
                if (card->isParentOf (juce::Component::getCurrentlyFocusedComponent())
                    && ! tabbed.contains (card->state.product.name))
                    tabbed.add (card->state.product.name);
        }
        EXPECT_EQ (tabbed.joinIntoString (","), "Bravo,Charlie,Alpha");
        view.removeFromDesktop();
    }
    EXPECT_EQ (mirapp::readTextFile (mirtest::data().sortChoiceFile(), 100), "updates");

    mirtest::TestApp next;
    next.model.applyCatalogue (catalogue);
    next.view.layOutIfDue();
    EXPECT_EQ (next.model.productSort(), mirapp::ProductSort::updatesFirst);
    EXPECT_EQ (shownOrder (next.view), "Bravo,Charlie,Alpha");
}

TEST (AppViewDetails, ACardOpensItsProductInTheGridsPlaceAndEscapeReturnsWithTheKeyboard)
{
    mirtest::ScopedDataFolder data;
    mirtest::ShownApp shown (juce::JSON::parse (R"({"products": [
        {"id": "a", "name": "Aurora Reverb", "version": "1.4.2", "description": "Halls and plates.",
         "notes": "Shimmer mode.", "downloads": {"linux": "http://127.0.0.1:9/a.zip"}},
        {"id": "b", "name": "Bravo", "version": "2.0"}]})"));
    auto& view = shown.view;
    mirapp::writeTextFile (mirtest::data().installRecordFile ("a"), "1.3.0");
    view.model().rereadInstallRecords();

    // The keyboard is on Aurora's card; Return on it opens the details.
    auto& card = *view.grid().cardFor (0);
    card.grabKeyboardFocus();
    ASSERT_TRUE (mirtest::runUntil ([&] { return card.hasKeyboardFocus (false); }));
    view.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (view.details().isVisible());
    EXPECT_FALSE (view.grid().isVisible());
    EXPECT_EQ (view.details().getBounds(), view.grid().getBounds());
    EXPECT_EQ (view.details().versionLine(),
        juce::String::fromUTF8 ("Version 1.4.2 \xc2\xb7 Installed 1.3.0"));
    EXPECT_EQ (view.details().text.getText(), "Halls and plates.\n\nWhat's new in 1.4.2\nShimmer mode.");
    EXPECT_EQ (view.details().mainButton.getButtonText(), "Update to 1.4.2"); // as on the card
    EXPECT_TRUE (view.details().mainButton.hasKeyboardFocus (false));
    EXPECT_EQ (mirapp::ProductDetails::initialsOf ("Aurora Reverb"), "AR");
    EXPECT_EQ (mirapp::ProductDetails::initialsOf (" zeta"), "ZE");

    // It follows its product: a failed update shows there with Try again.
    view.details().mainButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil (
        [&] {
            return ! view.model().operationsUnderway()
                   && view.model().products()[0].operation.failure.isNotEmpty();
        },
        20000));
    EXPECT_EQ (view.details().mainButton.getButtonText(), "Try again");
    EXPECT_EQ (view.details().state.operation.failure, view.model().products()[0].operation.failure);

    // A failure is read whole there, wrapped between the head and the text, in red.
    auto failed = view.model().products()[0];
    failed.operation.failure =
        "The installer ended with exit code 3 after it had copied part of the plug-in: "
        "run the update again, or remove the plug-in from the ... menu and install it anew. "
        "Its log is in the data folder's Logs folder, named after the product and the time "
        "it ran, for the vendor's support to read.";
    view.details().show (failed);
    EXPECT_GT (view.details().failureLines.size(), 1)
        << view.details().failureLines.joinIntoString ("|") << " " << view.details().getWidth();
    EXPECT_EQ (view.details().failureLines.joinIntoString (" "), failed.operation.failure);
    EXPECT_LE (view.details().failureArea.getBottom(), view.details().text.getY());
    EXPECT_GT (
        mirtest::countPixels (view.details().createComponentSnapshot (view.details().failureArea, false),
            mirapp::col::red, 40),
        50);
    mirtest::keepScreenshot (view.details(), "details-failure.png");

    // Progress leaves the text and the reader's place in it alone; a new entry of the product shows.
    view.details().text.setCaretPosition (10);
    auto progressing = view.model().products()[0];
    progressing.operation.activity = "Downloading 40 %";
    view.details().show (progressing);
    EXPECT_EQ (view.details().text.getCaretPosition(), 10);
    progressing.product.notes = "Shimmer mode and a freeze.";
    view.details().show (progressing);
    EXPECT_EQ (view.details().text.getText(),
        "Halls and plates.\n\nWhat's new in 1.4.2\nShimmer mode and a freeze.");

    // Escape goes back to the grid, the keyboard on the card it left.
    view.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (view.details().isVisible());
    EXPECT_TRUE (view.grid().isVisible());
    EXPECT_TRUE (card.hasKeyboardFocus (false));

    // Opened by a click on the card; a catalogue without the product closes it.
    card.onOpen();
    ASSERT_TRUE (view.details().isVisible());
    view.details().backButton.triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.details().isVisible(); }));
    view.grid().cardFor (1)->onOpen();
    EXPECT_EQ (view.details().mainButton.getButtonText(), "Not available for Linux");
    EXPECT_FALSE (view.details().mainButton.isEnabled());
    EXPECT_TRUE (view.details().backButton.hasKeyboardFocus (false)); // the only thing to press
    view.model().applyCatalogue (
        juce::JSON::parse (R"({"products": [{"id": "a", "name": "Aurora Reverb"}]})"));
    view.layOutIfDue();
    EXPECT_FALSE (view.details().isVisible());
}
