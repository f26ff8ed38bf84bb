/*
 * Drives the sign-in sheet and the sign-out through a real application view against a loopback
 * store, and checks what the store receives, what the user sees and what stays on disk. A
 * recording store answers the account endpoints with a status, body and delay that the test sets.
 * Requests arrive on the server's side while the test pumps messages, so the shared record and
 * reply sit behind one mutex. A typical test sets the reply, opens the form, types, chooses a
 * button, waits for the sheet to change, then reads the recorded requests. Anything the app must
 * find at start has to be saved before the app is created.
 */
#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "ui/AppView.h"

#include "TestFolders.h"
#include <gtest/gtest.h>

using mirtest::StoreFixture;

namespace
{
// One request as plain std::string copies, which outlive the server's request object. The flag
// tells a missing Authorization header from an empty one, which the text alone cannot.
struct Received
{
    std::string path, body, authorization;
    bool hasAuthorization;
};

/** A store whose account endpoints record what they receive and answer as the test says. */
struct AccountStore
{
    // Registers one handler for all three account paths before the server starts. The request is
    // recorded first, then the delay runs, then the reply is read, so a test can see that a
    // request has arrived while its answer is still held back.
    AccountStore()
    {
        for (const char* path : { "/api/account/login", "/api/account/register", "/api/account/logout" })
            store.server.on (path,
                [this] (const mirtest::HttpTestServer::Request& request,
                    mirtest::HttpTestServer::Answer& answer)
                {
                    {
                        const std::lock_guard<std::mutex> guard (lock);
                        received.push_back ({ request.path.toStdString(), request.body().toStdString(),
                            request.header ("Authorization").toStdString(),
                            request.hasHeader ("Authorization") });
                    }
                    // Slept without the lock, otherwise requests() and answer() would block the
                    // test for the whole delay.
                    std::this_thread::sleep_for (std::chrono::milliseconds (delayMs.load()));
                    std::string body;
                    int code = 200;
                    {
                        // Read after the delay, so a reply set while a request waits is the one
                        // that request gets. The copies let the lock go before anything is sent.
                        const std::lock_guard<std::mutex> guard (lock);
                        body = reply;
                        code = status;
                    }
                    answer.send (code, "application/json", body);
                });
        store.start();
    }

    void answer (int newStatus, const std::string& json)
    {
        const std::lock_guard<std::mutex> guard (lock);
        status = newStatus;
        reply = json;
    }

    // Returns a copy taken under the lock, since a handler may append at any moment. Callers that
    // use at (0) on it get an exception instead of undefined behaviour when no request came.
    std::vector<Received> requests()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return received;
    }

    /** On screen, the view has a window of its own and real keyboard focus. */
    std::unique_ptr<mirtest::TestApp> openForm (bool onScreen = false)
    {
        // Handed out as a pointer so that a test can destroy the app at a moment of its choosing,
        // for instance while a request is running.
        auto app = std::make_unique<mirtest::TestApp>();
        auto& view = app->view;
        if (onScreen)
        {
            view.addToDesktop (0);
            view.setVisible (true);
        }
        // Lets the first catalogue request finish before the form opens, so its outcome does not
        // mix with what the test then observes.
        mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); });
        view.header().accountButton.triggerClick();
        mirtest::runUntil ([&] { return view.sheet().isVisible(); });
        return app;
    }

    // Replaces the text of both fields, e-mail first, password second. It does not submit
    // anything.
    static void type (mirapp::AppView& view, const juce::String& email, const juce::String& password)
    {
        view.sheet().fields[0]->setText (email);
        view.sheet().fields[1]->setText (password);
    }

    StoreFixture store;
    std::mutex lock;
    std::vector<Received> received;
    int status = 200;
    std::atomic<int> delayMs { 0 };
    std::string reply = R"({"email": "ana@example.com", "token": "tok-1"})";
};

// Builds the path anew on each call, so it follows the data folder in force at that moment.
juce::File accountFile()
{
    return mirapp::dataFolder().getChildFile ("account.json");
}
} // namespace

// Also pins the button order the other tests index by: 0 logs in, 1 creates an account, 2 closes
// the sheet.
TEST (SignIn, AccountButtonOpensTheFormWithItsFieldsAndButtons)
{
    AccountStore s;
    auto app = s.openForm();
    auto& view = app->view;
    EXPECT_EQ (view.sheet().title, "Mirelund ID");
    EXPECT_TRUE (view.sheet().message.isNotEmpty());
    EXPECT_EQ (view.sheet().fieldLabels, juce::StringArray ({ "E-mail", "Password" }));
    ASSERT_EQ (view.sheet().buttons.size(), 3);
    EXPECT_EQ (view.sheet().buttons[1]->getButtonText(), "Create Mirelund ID");

    // Calling this while the sheet is already open must replace its message.
    view.showLogin ("Your session has ended. Please log in again.");
    EXPECT_EQ (view.sheet().message, "Your session has ended. Please log in again.");

    view.sheet().buttons[2]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));
}

// The key goes straight to the field's handler, so no window or focus is needed. Only the outer
// spaces are trimmed: " pass word  " is sent as "pass word", its inner space kept.
TEST (SignIn, ReturnInTheEmailFieldLogsInWithTheTrimmedValues)
{
    AccountStore s;
    s.answer (200, R"({"email": "Ana@Example.com", "token": "tok-1", "extra": true})");
    auto app = s.openForm();
    auto& view = app->view;
    AccountStore::type (view, "  ana@example.com ", " pass word  ");

    view.sheet().fields[0]->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));

    const auto requests = s.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/api/account/login");
    EXPECT_EQ (requests[0].body,
        "{\r\n  \"email\": \"ana@example.com\",\r\n  \"password\": \"pass word\"\r\n}");
    EXPECT_FALSE (requests[0].hasAuthorization);

    // What the store returned is what counts, not what was typed.
    EXPECT_EQ (view.model().statusText(), "Logged in as Ana@Example.com");
    EXPECT_FALSE (view.model().statusIsError());
    EXPECT_EQ (view.header().accountButton.getButtonText(), "Ana@Example.com");
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).token, "tok-1");
    EXPECT_EQ (mirapp::loadAccount (mirtest::data()).email, "Ana@Example.com");
}

TEST (SignIn, CreateUsesTheRegisterPath)
{
    AccountStore s;
    auto app = s.openForm();
    auto& view = app->view;
    AccountStore::type (view, "new@example.com", "longenough");
    view.sheet().buttons[1]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));
    EXPECT_EQ (s.requests().at (0).path, "/api/account/register");
    EXPECT_EQ (view.model().statusText(), "Account created. Logged in as ana@example.com.");
}

TEST (SignIn, EmptyFieldsAreRefusedWithoutARequest)
{
    AccountStore s;
    auto app = s.openForm();
    auto& view = app->view;

    struct Case
    {
        const char *email, *password;
        mirapp::LoginChoice choice;
        const char* note;
    };
    const char* tooShort = "A new Mirelund ID needs a password of at least 8 characters.";
    // The last case is 9 characters as typed and 7 once trimmed, one below the minimum, so
    // measuring the raw text would let it through. The blank password with create shows that the
    // check for empty fields comes before the one for length.
    for (const auto& c :
        { Case { "", "secret123", mirapp::LoginChoice::logIn, "Please type your e-mail and password." },
            Case { "ana@example.com", "   ", mirapp::LoginChoice::logIn,
                "Please type your e-mail and password." },
            Case { "ana@example.com", "   ", mirapp::LoginChoice::create,
                "Please type your e-mail and password." },
            // The rule for a new password holds only when creating one, on the trimmed password.
            Case { "ana@example.com", " 1234567 ", mirapp::LoginChoice::create, tooShort } })
    {
        SCOPED_TRACE (c.note);
        AccountStore::type (view, c.email, c.password);
        // Enters where a click on a sheet button would lead, with the choice as its number, so the
        // refusals are tested without going through the buttons.
        view.loginFormChosen ((int) c.choice);
        EXPECT_EQ (view.sheet().note, c.note);
        EXPECT_TRUE (view.sheet().isVisible());
        EXPECT_EQ (view.sheet().fields[0]->getText(), c.email);
    }
    // Once the store's queue has nothing left to do, no request can still be on its way.
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.model().storeJobsQueued() == 0; }));
    EXPECT_TRUE (s.requests().empty());
}

// Follows the keyboard through the states of the form: open, refused for empty fields, waiting for
// the store, and failed. Keys go in through the window's peer, and counters on the controls
// beneath show whether any of them leaked out of the sheet.
TEST (SignIn, TheFormHoldsTheKeyboardWhileOpenAndWhileItWorks)
{
    AccountStore s;
    s.answer (401, R"({"error": "Wrong e-mail or password."})");
    // Long enough for the key presses and the hit test below to run while the request is still
    // open.
    s.delayMs = 1500;
    auto app = s.openForm (true);
    auto& view = app->view;
    // Gives the grid a product, so that there is a card beneath the sheet whose buttons could
    // wrongly react.
    view.model().applyCatalogue (juce::JSON::parse (
        R"({"products": [{"id": "a", "name": "Alpha", "version": "1", "downloads": {"linux": "http://127.0.0.1:9/a.zip"}}]})"));
    view.layOutIfDue();
    view.showLogin ({});
    auto& sheet = view.sheet();
    ASSERT_TRUE (mirtest::runUntil ([&] { return sheet.fields[0]->hasKeyboardFocus (false); }));

    // Every control below counts what reaches it.
    int below = 0;
    // Replaces the real handlers, so a click that leaks through raises the count and does not
    // start a refresh, a download or a menu.
    for (auto* button : { &view.header().accountButton, &view.header().refreshButton,
             &view.grid().tryAgainButton, &view.updateButton(), &view.grid().cardFor (0)->mainButton,
             &view.grid().cardFor (0)->moreButton })
        button->onClick = [&below] { ++below; };

    // There is a peer only because openForm (true) put the view on the desktop. Passing keys to it
    // takes the route of real typing: the focused component first, then its parents.
    auto* peer = view.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto inSheet = []
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && focused->findParentComponentOfClass<mirapp::Sheet>() != nullptr;
    };
    const auto press = [&] (int keyCode, juce::ModifierKeys modifiers = {})
    { peer->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0)); };

    // Each round of Tab, Tab, Shift+Tab moves one step on. The furthest point, at i = 10, is five
    // steps from the e-mail field, which goes past the end of a form of two fields and three
    // buttons, so wrapping round is covered as well as both directions.
    for (int i = 0; i < 12; ++i)
    {
        press (juce::KeyPress::tabKey, i % 3 == 2 ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_TRUE (inSheet()) << i;
    }

    // Return on "Log in" with nothing typed: the note, and the keyboard back in the first empty field.
    while (juce::Component::getCurrentlyFocusedComponent() != sheet.buttons[0])
        press (juce::KeyPress::tabKey);
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (mirtest::runUntil ([&] { return sheet.note.isNotEmpty(); }));
    EXPECT_EQ (sheet.note, "Please type your e-mail and password.");
    EXPECT_TRUE (sheet.fields[0]->hasKeyboardFocus (false));

    // While the request is under way every control of the form is off, and still no key gets out.
    AccountStore::type (view, "ana@example.com", "secret123");
    // The refusal left the keyboard in the e-mail field, where Return submits the form.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (mirtest::runUntil ([&] { return sheet.note == "Please wait..."; }));
    // With its controls disabled the sheet itself may hold the focus, so the check accepts that
    // too. Escape is among the keys because it must not close the form while a request is running.
    for (int key :
        { (int) juce::KeyPress::tabKey, (int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey,
            (int) juce::KeyPress::tabKey, (int) juce::KeyPress::returnKey, (int) juce::KeyPress::escapeKey })
    {
        press (key);
        EXPECT_TRUE (juce::Component::getCurrentlyFocusedComponent() == &sheet || inSheet()) << key;
    }

    // A click anywhere lands on the sheet.
    const auto card =
        view.getLocalArea (view.grid().cardFor (0), view.grid().cardFor (0)->mainButton.getBounds())
            .getCentre();
    // Asks for the topmost component at the centre of the card's main button, in the view's
    // coordinates. If the sheet let clicks through, this would be the button.
    auto* hit = view.getComponentAt (card);
    EXPECT_TRUE (hit == &sheet || sheet.isParentOf (hit));

    // The failure puts the keyboard back in the password field, its text selected to be typed over.
    ASSERT_TRUE (mirtest::runUntil ([&] { return sheet.note == "Wrong e-mail or password."; }));
    EXPECT_TRUE (sheet.fields[1]->hasKeyboardFocus (false));
    EXPECT_EQ (sheet.fields[1]->getHighlightedText(), "secret123");
    EXPECT_TRUE (sheet.isVisible());

    mirtest::runUntil ([] { return false; }, 200); // any click that did get out would run by now
    EXPECT_EQ (below, 0);
    // The attempt with empty fields sent nothing, and the Return presses during the wait did not
    // submit a second time.
    EXPECT_EQ (s.requests().size(), 1u);
}

// The store's own words go into the note, and the form stays as typed and usable, so the user can
// correct it. Nothing may be saved, neither in the model nor on disk.
TEST (SignIn, StoreErrorShowsInTheNoteAndKeepsTheForm)
{
    AccountStore s;
    s.answer (400, R"({"error": "This e-mail already has a Mirelund ID."})");
    auto app = s.openForm();
    auto& view = app->view;
    AccountStore::type (view, "ana@example.com", "short");
    view.loginFormChosen (0); // a short password may still log in: only a new one must be long
    // Counts on loginFormChosen having set the waiting note before it returns. Otherwise this
    // would end at once, before the answer.
    ASSERT_TRUE (mirtest::runUntil ([&] { return view.sheet().note != "Please wait..."; }));
    EXPECT_EQ (s.requests().at (0).path, "/api/account/login");

    EXPECT_EQ (view.sheet().note, "This e-mail already has a Mirelund ID.");
    EXPECT_TRUE (view.sheet().isVisible());
    EXPECT_TRUE (view.sheet().buttons[0]->isEnabled());
    EXPECT_EQ (view.sheet().fields[0]->getText(), "ana@example.com");
    EXPECT_EQ (view.sheet().fields[1]->getText(), "short");
    EXPECT_FALSE (accountFile().exists());
    EXPECT_EQ (view.model().account().token, "");
}

// A 200 alone does not sign in: the answer must be an object whose e-mail and token are both text
// and not empty. Each reply breaks that in one way, and each gets a new store and app so that no
// state carries over.
TEST (SignIn, SuccessWithoutATextTokenAndEmailSignsNobodyIn)
{
    const char* replies[] = {
        R"({"token": "tok-2"})",
        R"({"email": "ana@example.com"})",
        R"({"email": "ana@example.com", "token": ""})",
        R"({"email": "ana@example.com", "token": 42})",
        R"({"email": ["ana@example.com"], "token": "tok-2"})",
        "<html>a captive portal</html>",
    };

    for (const auto* answer : replies)
    {
        SCOPED_TRACE (answer);
        AccountStore s;
        s.answer (200, answer);
        auto app = s.openForm();
        auto& view = app->view;
        const auto earlier = R"({"email": "old@example.com", "token": "old"})";
        // Written after the app has started, so the model still has no account. The file must come
        // through unchanged, which shows that a failed sign-in neither overwrites nor deletes it.
        accountFile().replaceWithText (earlier); // from an earlier sign-in
        AccountStore::type (view, "ana@example.com", "password1");
        view.loginFormChosen (0);
        ASSERT_TRUE (mirtest::runUntil (
            [&] { return view.sheet().note.isNotEmpty() && view.sheet().note != "Please wait..."; }));
        EXPECT_EQ (view.sheet().note, "The Mirelund store sent an answer that could not be read.");
        EXPECT_TRUE (view.sheet().isVisible());
        EXPECT_TRUE (view.model().account().token.isEmpty());
        EXPECT_EQ (accountFile().loadFileAsString(), earlier);
        EXPECT_NE (view.model().statusText(), "Logged in as ");
    }
}

// The account is saved before the app starts, as the view reads it then. The checks straight after
// signOut() run without pumping messages, so the local part has to be done when that call returns.
// Only the request to the store is waited for.
TEST (SignOut, LogoutCarriesTheTokenAndTheLocalSignOutIsImmediate)
{
    AccountStore s;
    mirapp::saveAccount ({ "ana@example.com", "tok-9" }, mirtest::data());
    auto app = std::make_unique<mirtest::TestApp>();
    auto& view = app->view;
    mirtest::runUntil ([&] { return view.model().statusText().isEmpty(); });
    EXPECT_EQ (view.header().accountButton.getButtonText(), "ana@example.com");

    std::vector<juce::String> items;
    const auto menu = view.accountMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem().text);
    EXPECT_EQ (items, (std::vector<juce::String> { "Mirelund ID: ana@example.com", "", "Log out" }));

    view.model().signOut();
    EXPECT_EQ (view.model().account().token, "");
    EXPECT_FALSE (accountFile().exists());
    EXPECT_EQ (view.model().statusText(), "Logged out.");
    EXPECT_EQ (view.header().accountButton.getButtonText(), "Log in  /  Mirelund ID");

    ASSERT_TRUE (mirtest::runUntil ([&] { return s.requests().size() == 1; }));
    EXPECT_EQ (s.requests()[0].path, "/api/account/logout");
    EXPECT_EQ (s.requests()[0].authorization, "Bearer tok-9");
    EXPECT_EQ (s.requests()[0].body, "{\r\n}");
}

// No messages are pumped between signing out and closing, so the request has to be delivered
// although the view is going away, and closing may not hang on it.
TEST (SignOut, ALogoutAskedForJustBeforeClosingIsStillSent)
{
    AccountStore s;
    mirapp::saveAccount ({ "ana@example.com", "tok-7" }, mirtest::data());
    auto app = std::make_unique<mirtest::TestApp>();
    auto& view = app->view; // its first catalogue request is still on its way

    view.model().signOut();
    // The counter is an unsigned 32-bit value, so the difference below stays right even if it
    // wraps round in between.
    const auto closing = juce::Time::getMillisecondCounter();
    app.reset();
    EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - closing), 5000);

    ASSERT_TRUE (mirtest::runUntil ([&] { return s.requests().size() == 1; }));
    EXPECT_EQ (s.requests()[0].path, "/api/account/logout");
    EXPECT_EQ (s.requests()[0].authorization, "Bearer tok-7");
}

TEST (SignOut, WorksAtOnceWhenTheStoreCannotBeReached)
{
    mirtest::ScopedDataFolder data; // its store address leads nowhere
    mirapp::saveAccount ({ "ana@example.com", "tok-9" }, mirtest::data());
    mirtest::TestApp app;
    auto& view = app.view;
    // Waits for the first catalogue request to fail, so there is an error in the status line for
    // signing out to replace.
    mirtest::runUntil ([&] { return view.model().statusIsError(); });

    view.model().signOut();
    EXPECT_FALSE (accountFile().exists());
    EXPECT_EQ (view.model().statusText(), "Logged out.");
    EXPECT_FALSE (view.model().statusIsError());
    mirtest::runUntil ([&] { return view.model().storeJobsQueued() == 0; });
    EXPECT_EQ (view.model().statusText(), "Logged out."); // the failed request is not reported
}

// The store records a request before it sleeps, so seeing one here means that its answer is still
// up to 300 ms away when the app is destroyed. An answer that then arrives must not save an
// account.
TEST (SignIn, ReplyAfterTheViewHasClosedIsDropped)
{
    AccountStore s;
    s.delayMs = 300;
    auto app = s.openForm();
    auto& view = app->view;
    AccountStore::type (view, "ana@example.com", "password1");
    view.loginFormChosen (0);
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.requests().size() == 1; }));
    app.reset(); // closes while the request runs: the destructor waits, the posted reply finds no view
    mirtest::pumpMessages (200);
    EXPECT_EQ (s.requests().size(), 1u);
    EXPECT_FALSE (accountFile().exists());
}

// In the raw string \r\n is a JSON escape, so parsing yields a token with a real line break, which
// would split the Authorization header in two. Such a token is dropped at start, and the message
// about it must still stand once the catalogue has loaded.
TEST (SignOut, APlantedTokenIsNotUsedSentNowhereAndSaidInTheStatusLine)
{
    AccountStore s;
    ASSERT_TRUE (mirapp::makeFolder (accountFile().getParentDirectory()));
    ASSERT_TRUE (
        accountFile().replaceWithText (R"({"email": "ana@example.com", "token": "tok\r\nX-Evil: 1"})"));

    mirtest::TestApp app;
    auto& view = app.view;
    EXPECT_EQ (view.model().account().token, "");
    EXPECT_EQ (view.header().accountButton.getButtonText(), "Log in  /  Mirelund ID");
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); }));
    EXPECT_EQ (view.model().statusText(),
        "The saved sign-in could not be used, so you are logged out. Log in again to use your Mirelund ID.");
    EXPECT_TRUE (view.model().statusIsError());

    EXPECT_TRUE (s.requests().empty()); // the token went nowhere, not even to log it out
}

TEST (SignIn, ItsAnswerIsAnnouncedOnceInTheWordsShown)
{
    AccountStore s;
    auto app = s.openForm();
    auto& view = app->view;
    juce::StringArray heard;
    // Collects the announcements in place of speaking them. The whole list is compared at the end,
    // so a repeated or additional one, such as the waiting note, fails the test.
    view.announcer().announce = [&] (const juce::String& words) { heard.add (words); };

    s.answer (401, R"({"error": "Wrong e-mail or password."})");
    AccountStore::type (view, "ana@example.com", "wrong-one");
    view.sheet().buttons[0]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return heard.size() == 1; }));
    EXPECT_EQ (heard[0], view.sheet().note);

    // The form still holds what was typed, and "wrong-one" has 9 characters, enough for creating
    // an account with the second button.
    s.answer (200, R"({"email": "ana@example.com", "token": "tok-1"})");
    view.sheet().buttons[1]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.sheet().isVisible(); }));
    EXPECT_EQ (heard, juce::StringArray (
                          { "Wrong e-mail or password.", "Account created. Logged in as ana@example.com." }));
}
