/*
 * Puts a Sheet into a real desktop window and checks its layout, drawing, keyboard handling and
 * results. Each test opens it with fields and buttons through open, or with a long text through
 * openText, then acts on its controls by key, click or text. A choice comes back through onResult
 * as a button's index and is collected in results. Because results, focus and text changes arrive
 * by way of the message loop, the tests run that loop before they compare.
 */
#include "TestSupport.h"
#include "ui/AppLnF.h"
#include "ui/Palette.h"
#include "ui/Sheet.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

namespace
{
/** A sheet on the desktop in a 1000 x 680 window, as the view holds it. */
struct ShownSheet
{
    // The sheet fills the host from (0, 0), so every rectangle in these tests is also a position
    // in the 1000 x 680 window. It is added hidden, since showing it is the job of open. The host
    // needs a window of its own because keyboard focus works only for components that are on
    // screen.
    ShownSheet()
    {
        host.setLookAndFeel (&lnf);
        host.setBounds (50, 50, 1000, 680);
        host.addChildComponent (sheet);
        sheet.setBounds (host.getLocalBounds());
        host.addToDesktop (0);
        host.setVisible (true);
        sheet.onResult = [this] (int i) { results.push_back (i); };
    }

    // The look-and-feel has to be detached before it is destroyed. It is declared first, so it
    // also outlives the host and the sheet that draw with it.
    ~ShownSheet()
    {
        host.removeFromDesktop();
        host.setLookAndFeel (nullptr);
    }

    // Goes straight to the field, whoever has the focus. Tests about where keys end up use the
    // window's peer instead.
    void press (juce::TextEditor& field, const juce::KeyPress& key) { field.keyPressed (key); }

    // The edges of letters blend into the background, so callers ask for more than a small number
    // of matching pixels and not for an exact count.
    int countPixels (Rect area, juce::Colour colour)
    {
        return mirtest::countPixels (sheet.createComponentSnapshot (area, false), colour, 14);
    }

    mirapp::AppLnF lnf;
    juce::Component host;
    mirapp::Sheet sheet;
    std::vector<int> results;
};
} // namespace

TEST (Sheet, TwoFieldPanelGeometry)
{
    ShownSheet s;
    s.sheet.open ("Mirelund ID", "Explain.", { "Email", "Password (8+ characters)" },
        { "Log in", "Create Mirelund ID", "Cancel" });

    // The panel is centred: (680 - 350) / 2 = 165 down and (1000 - 480) / 2 = 260 across. With 28
    // pixels kept free on both sides, the fields run from 288 to 712. They start 70 apart, 42 for
    // a field and 28 for the gap that holds the next label.
    const int top = (680 - 350) / 2;
    EXPECT_EQ (s.sheet.box, Rect (260, top, 480, 350));
    EXPECT_EQ (s.sheet.fields[0]->getBounds(), Rect (288, top + 124, 424, 42));
    EXPECT_EQ (s.sheet.fields[1]->getBounds(), Rect (288, top + 194, 424, 42));

    // Buttons from the right edge leftwards, 8 pixels apart, all on the row 290 to 326.
    const auto width = [] (const char* label)
    { return (int) mirapp::uiFont (15.0f, true).getStringWidthFloat (label) + 34; };
    // 712 is the right end of the fields, 260 + 480 - 28. The widths are measured with the font at
    // run time, so the expected places follow whatever font the machine has.
    const int cancel = 712 - width ("Cancel");
    const int create = cancel - 8 - width ("Create Mirelund ID");
    const int login = create - 8 - width ("Log in");
    EXPECT_EQ (s.sheet.buttons[2]->getBounds(), Rect (cancel, top + 290, width ("Cancel"), 36));
    EXPECT_EQ (s.sheet.buttons[1]->getBounds(), Rect (create, top + 290, width ("Create Mirelund ID"), 36));
    EXPECT_EQ (s.sheet.buttons[0]->getBounds(), Rect (login, top + 290, width ("Log in"), 36));
    EXPECT_TRUE ((bool) s.sheet.buttons[0]->getProperties()["primary"]);
    EXPECT_FALSE ((bool) s.sheet.buttons[1]->getProperties()["primary"]);

    EXPECT_TRUE (s.sheet.isVisible());
    EXPECT_TRUE (mirtest::runUntil ([&] { return s.sheet.fields[0]->hasKeyboardFocus (false); }));
}

TEST (Sheet, NoFieldsMakesAPanelWithItsButtonsBelowItsWordsAndEscapePassesMinusOneWithoutButtons)
{
    ShownSheet s;
    // That adds up to 24 + 82 + 18 + 36 + 24 = 184, which puts the top at 248.
    s.sheet.open ("Title", "Message", {}, { "OK" });
    // Margins of 24, the words' 82, a gap of 18 and the buttons' 36.
    EXPECT_EQ (s.sheet.box, Rect (260, (680 - 184) / 2, 480, 184));
    EXPECT_EQ (s.sheet.fields.size(), 0);

    s.sheet.open ("Title", "Message", { "Name" }, {});
    // Escape stands for the last button, and with no buttons its index is 0 - 1 = -1. Return still
    // gives 0, so whoever handles onResult must not take the number for a valid button index
    // without looking.
    s.press (*s.sheet.fields[0], juce::KeyPress (juce::KeyPress::escapeKey));
    s.press (*s.sheet.fields[0], juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.results.size() == 2; }));
    EXPECT_EQ (s.results, (std::vector<int> { -1, 0 }));
}

TEST (Sheet, PasswordFieldsAreMaskedWhateverTheLetterCase)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password (8+ characters)", "PASSWORD again", "Your passWord" },
        { "OK" });
    // A password character of 0 means the text is shown as typed; otherwise that character is
    // drawn in place of each letter. The labels alone decide which fields are masked.
    EXPECT_EQ (s.sheet.fields[0]->getPasswordCharacter(), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (s.sheet.fields[i]->getPasswordCharacter(), (juce::juce_wchar) 0x2022) << i;
    EXPECT_EQ (s.sheet.fields[1]->getTitle(), "Password (8+ characters)");

    // Each password field has its own Show button inside its right end; the text stops before it.
    EXPECT_EQ (s.sheet.revealButtons[0], nullptr);
    // revealButtons runs parallel to fields, with nullptr for a field that is not a password, so
    // one index serves both.
    auto& field = *s.sheet.fields[1];
    auto& reveal = *s.sheet.revealButtons[1];
    EXPECT_TRUE (field.getBounds().contains (reveal.getBounds()));
    EXPECT_EQ (reveal.getRight(), field.getRight() - 6);
    EXPECT_GE (field.getBorder().getRight(), reveal.getWidth());
    field.setText ("secret123");
    // The label names what the next click will do: after the first click the text is shown and the
    // button reads "Hide", after the second it is masked and reads "Show".
    for (const auto& [shown, label] : { std::pair { true, "Hide" }, std::pair { false, "Show" } })
    {
        reveal.triggerClick();
        ASSERT_TRUE (mirtest::runUntil ([&] { return reveal.getButtonText() == juce::String (label); }));
        EXPECT_EQ (field.getPasswordCharacter(), shown ? 0 : (juce::juce_wchar) 0x2022);
        EXPECT_EQ (field.getText(), "secret123");
        EXPECT_EQ (s.sheet.fields[2]->getPasswordCharacter(), (juce::juce_wchar) 0x2022); // its own only
    }

    s.sheet.setWorking (true);
    EXPECT_FALSE (reveal.isEnabled());
    // field and reveal belong to the form before this one, so the checks that follow go through
    // the sheet's arrays again.
    s.sheet.open ("T", "M", { "Password" }, { "OK" }); // a new form starts hidden again
    EXPECT_EQ (s.sheet.fields[0]->getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_EQ (s.sheet.revealButtons[0]->getButtonText(), "Show");
}

TEST (Sheet, EachFieldKeepsItsLabelAboveItWhateverItHolds)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password" }, { "OK" });
    // The strip of 18 pixels directly above a field. For the first field, at y = 165 + 124 = 289,
    // that is 271 to 289.
    const auto labelArea = [&] (int i)
    { return s.sheet.fields[i]->getBounds().withHeight (18).translated (0, -18); };

    // The field with the keyboard has its label in text, the other in textDim; typing changes neither.
    for (const auto* typed : { "", "ana@example.com" })
    {
        s.sheet.fields[0]->setText (typed);
        ASSERT_TRUE (mirtest::runUntil ([&] { return s.sheet.fields[0]->hasKeyboardFocus (true); }));
        EXPECT_GT (s.countPixels (labelArea (0), mirapp::col::text), 15) << typed;
        EXPECT_GT (s.countPixels (labelArea (1), mirapp::col::textDim), 15) << typed;
    }
}

TEST (Sheet, ReturnActsAsTheFirstButtonAndEscapeAsTheLast)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password" }, { "Log in", "Create", "Cancel" });

    s.press (*s.sheet.fields[0], juce::KeyPress (juce::KeyPress::returnKey));
    s.press (*s.sheet.fields[1], juce::KeyPress (juce::KeyPress::returnKey));
    s.press (*s.sheet.fields[1], juce::KeyPress (juce::KeyPress::escapeKey));
    s.sheet.buttons[1]->triggerClick();
    // The order counts too: Return in either field gives 0, Escape gives 2 as the last of three,
    // and the click gives its own 1.
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.results.size() == 4; }));
    EXPECT_EQ (s.results, (std::vector<int> { 0, 0, 2, 1 }));
}

TEST (Sheet, WorkingDisablesEverythingAndNotesTurnAmberOrRed)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password" }, { "Log in", "Cancel" });
    // The note lies between the second field, which ends at 165 + 194 + 42 = 401, and the buttons
    // at 455: it takes 411 to 451.
    const Rect noteArea (288, (680 - 350) / 2 + 246, 424, 40);
    const auto controls = [&]
    {
        juce::Array<juce::Component*> all;
        all.addArray (s.sheet.fields);
        all.addArray (s.sheet.buttons);
        return all;
    };

    // setWorking writes the waiting note itself, and while it is on the note is drawn in amber.
    s.sheet.setWorking (true);
    EXPECT_EQ (s.sheet.note, "Please wait...");
    for (auto* c : controls())
        EXPECT_FALSE (c->isEnabled());
    EXPECT_GT (s.countPixels (noteArea, mirapp::col::amber), 20);
    EXPECT_EQ (s.countPixels (noteArea, mirapp::col::red), 0);

    s.sheet.setWorking (false);
    EXPECT_EQ (s.sheet.note, "Please wait..."); // turning work off leaves the note to the owner
    for (auto* c : controls())
        EXPECT_TRUE (c->isEnabled());

    // The owner assigns the note directly. With no work under way it is drawn in red, as an error.
    s.sheet.note = "Wrong e-mail or password.";
    EXPECT_GT (s.countPixels (noteArea, mirapp::col::red), 20);
    EXPECT_EQ (s.countPixels (noteArea, mirapp::col::amber), 0);
}

TEST (Sheet, ReopeningClearsTheNoteAndTheFields)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password" }, { "Log in", "Cancel" });
    s.sheet.fields[0]->setText ("ana@example.com");
    s.sheet.note = "Some error.";
    s.sheet.setWorking (true);

    // Opened straight over a form that is still working, without setWorking (false) first: open
    // has to reset that state as well, or the new fields would stay disabled.
    s.sheet.open ("Again", "M2", { "Email", "Password" }, { "Log in", "Cancel" });
    EXPECT_EQ (s.sheet.title, "Again");
    EXPECT_EQ (s.sheet.note, "");
    EXPECT_EQ (s.sheet.fields[0]->getText(), "");
    EXPECT_TRUE (s.sheet.fields[0]->isEnabled());
    // Two fields, one Show button, two buttons and the text box make 6. A higher number would mean
    // that controls of the first form were left behind.
    EXPECT_EQ (s.sheet.getNumChildComponents(), 6); // the password's Show button; the text box stays, hidden
    EXPECT_FALSE (s.sheet.body.isVisible());
}

TEST (Sheet, EditingAFieldClearsWhatWasSaidAboutItButNotTheWorkingNote)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "E-mail", "Password" }, { "Log in", "Cancel" });
    s.sheet.note = "The password is wrong.";
    // The key carries its character, so the editor inserts it as if typed. The editor reports the
    // change later, through the message loop, which is why messages are pumped before the note is
    // checked.
    s.sheet.fields[1]->keyPressed (juce::KeyPress ('x', {}, 'x'));
    mirtest::pumpMessages();
    EXPECT_EQ (s.sheet.fields[1]->getText(), "x");
    EXPECT_EQ (s.sheet.note, "");

    // Nothing can be typed while the form works, and its note stays.
    s.sheet.setWorking (true);
    const auto working = s.sheet.note;
    EXPECT_FALSE (working.isEmpty());
    // The second argument asks for the same change report that typing causes, so this proves that
    // the report itself leaves the working note alone.
    s.sheet.fields[0]->setText ("ana@example.com", true);
    mirtest::pumpMessages();
    EXPECT_EQ (s.sheet.note, working);
}

TEST (Sheet, TabCyclesThroughItsOwnControlsInBothDirections)
{
    ShownSheet s;
    // Gives Tab somewhere to escape to. Without another focusable control in the window, staying
    // inside the sheet would prove little.
    juce::TextButton outside ("Outside");
    s.host.addAndMakeVisible (outside, 0); // below the sheet, as the view's controls are
    outside.setBounds (10, 10, 100, 30);
    s.sheet.open ("T", "M", { "Email", "Password" }, { "Log in", "Create", "Cancel" });
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.sheet.fields[0]->hasKeyboardFocus (false); }));

    // Keys given to the peer take the real route, to the focused component and then up through its
    // parents, so the sheet's own focus order is what gets tested.
    auto* peer = s.host.getPeer();
    // The password's Show button follows its field.
    const juce::Component* forwards[] = { s.sheet.fields[1], s.sheet.revealButtons[1], s.sheet.buttons[0],
        s.sheet.buttons[1], s.sheet.buttons[2], s.sheet.fields[0], s.sheet.fields[1] };
    // The walk starts from the first field and goes once round: the sixth Tab wraps from the last
    // button back to that field.
    for (auto* expected : forwards)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected);
    }

    // From the second field backwards, wrapping from the first field to the last button. It ends
    // on buttons[1], which is why the Return below gives 1.
    const juce::Component* backwards[] = { s.sheet.fields[0], s.sheet.buttons[2], s.sheet.buttons[1] };
    for (auto* expected : backwards)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected);
    }

    // Return on a focused button chooses it; Escape anywhere chooses the last button.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.results.size() == 1; }));
    // The sheet stays open after a result, so a second choice can follow; hiding it is left to its
    // owner.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.results.size() == 2; }));
    EXPECT_EQ (s.results, (std::vector<int> { 1, 2 }));
}

TEST (Sheet, TextIsShownLeftAlignedInATallerPanelThatScrolls)
{
    ShownSheet s;
    juce::String text;
    for (int i = 1; i <= 80; ++i)
        text << "- Change number " << i << "\n";
    s.sheet.openText ("What's new in Alpha 1.5", text, { "Close" });

    // Centred like the form: (1000 - 600) / 2 = 200 and (680 - 520) / 2 = 80. The short text's
    // panel is 260 high, so its top is at 210.
    EXPECT_EQ (s.sheet.box, Rect (200, 80, 600, 520));
    EXPECT_TRUE (s.sheet.body.isVisible());
    EXPECT_TRUE (s.sheet.box.contains (s.sheet.body.getBounds()));
    EXPECT_LT (s.sheet.body.getBottom(), s.sheet.buttons[0]->getY());
    EXPECT_TRUE (s.sheet.body.getJustificationType().testFlags (juce::Justification::left));
    EXPECT_GT (s.sheet.body.getTextHeight(), s.sheet.body.getHeight()); // so it scrolls
    // With no fields to type in, the keyboard goes to the button, so the arrow keys below have to
    // be passed on to the text.
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.sheet.buttons[0]->hasKeyboardFocus (false); }));

    // The arrow keys scroll the text from wherever the keyboard is in the sheet.
    auto* peer = s.host.getPeer();
    // The editor offers no scroll position of its own, so it is read from the viewport among its
    // children. If there were none, -1 would stay -1 and the check below would fail.
    const auto topmost = [&]
    {
        for (auto* child : s.sheet.body.getChildren())
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                return viewport->getViewPositionY();
        return -1;
    };
    mirtest::runUntil ([] { return false; }, 100); // the scroll bar reports moves asynchronously
    const auto before = topmost();
    for (int i = 0; i < 5; ++i)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (mirtest::runUntil ([&] { return topmost() > before; }));

    // A short text gets a shorter panel.
    s.sheet.openText ("Short", "One line.", { "Close" });
    EXPECT_EQ (s.sheet.box, Rect (200, 210, 600, 260));
    EXPECT_GT (s.sheet.body.getHeight(), s.sheet.body.getTextHeight());
    // Close is the only button and so also the last one: Escape gives 0.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.results.size() == 1; }));
    EXPECT_EQ (s.results, (std::vector<int> { 0 }));
}
