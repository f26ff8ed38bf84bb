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

    ~ShownSheet()
    {
        host.removeFromDesktop();
        host.setLookAndFeel (nullptr);
    }

    void press (juce::TextEditor& field, const juce::KeyPress& key) { field.keyPressed (key); }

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

    const int top = (680 - 314) / 2;
    EXPECT_EQ (s.sheet.box, Rect (260, top, 480, 314));
    EXPECT_EQ (s.sheet.fields[0]->getBounds(), Rect (288, top + 106, 424, 42));
    EXPECT_EQ (s.sheet.fields[1]->getBounds(), Rect (288, top + 158, 424, 42));

    // Buttons from the right edge leftwards, 8 pixels apart, all on the row 254 to 290.
    const auto width = [] (const char* label)
    { return (int) mirapp::uiFont (15.0f, true).getStringWidthFloat (label) + 34; };
    const int cancel = 712 - width ("Cancel");
    const int create = cancel - 8 - width ("Create Mirelund ID");
    const int login = create - 8 - width ("Log in");
    EXPECT_EQ (s.sheet.buttons[2]->getBounds(), Rect (cancel, top + 254, width ("Cancel"), 36));
    EXPECT_EQ (s.sheet.buttons[1]->getBounds(), Rect (create, top + 254, width ("Create Mirelund ID"), 36));
    EXPECT_EQ (s.sheet.buttons[0]->getBounds(), Rect (login, top + 254, width ("Log in"), 36));
    EXPECT_TRUE ((bool) s.sheet.buttons[0]->getProperties()["primary"]);
    EXPECT_FALSE ((bool) s.sheet.buttons[1]->getProperties()["primary"]);

    EXPECT_TRUE (s.sheet.isVisible());
    EXPECT_TRUE (mirtest::runUntil ([&] { return s.sheet.fields[0]->hasKeyboardFocus (false); }));
}

TEST (Sheet, NoFieldsMakesA210PixelPanelAndEscapePassesMinusOneWithoutButtons)
{
    ShownSheet s;
    s.sheet.open ("Title", "Message", {}, { "OK" });
    EXPECT_EQ (s.sheet.box, Rect (260, (680 - 210) / 2, 480, 210));
    EXPECT_EQ (s.sheet.fields.size(), 0);

    s.sheet.open ("Title", "Message", { "Name" }, {});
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
    EXPECT_EQ (s.sheet.fields[0]->getPasswordCharacter(), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (s.sheet.fields[i]->getPasswordCharacter(), (juce::juce_wchar) 0x2022) << i;
    EXPECT_EQ (s.sheet.fields[1]->getTextToShowWhenEmpty(), "Password (8+ characters)");
}

TEST (Sheet, ReturnActsAsTheFirstButtonAndEscapeAsTheLast)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password" }, { "Log in", "Create", "Cancel" });

    s.press (*s.sheet.fields[0], juce::KeyPress (juce::KeyPress::returnKey));
    s.press (*s.sheet.fields[1], juce::KeyPress (juce::KeyPress::returnKey));
    s.press (*s.sheet.fields[1], juce::KeyPress (juce::KeyPress::escapeKey));
    s.sheet.buttons[1]->triggerClick();
    ASSERT_TRUE (mirtest::runUntil ([&] { return s.results.size() == 4; }));
    EXPECT_EQ (s.results, (std::vector<int> { 0, 0, 2, 1 }));
}

TEST (Sheet, WorkingDisablesEverythingAndNotesTurnAmberOrRed)
{
    ShownSheet s;
    s.sheet.open ("T", "M", { "Email", "Password" }, { "Log in", "Cancel" });
    const Rect noteArea (288, (680 - 314) / 2 + 210, 424, 40);

    s.sheet.setWorking (true);
    EXPECT_EQ (s.sheet.note, "Please wait...");
    for (auto* c : s.sheet.getChildren())
        EXPECT_FALSE (c->isEnabled());
    EXPECT_GT (s.countPixels (noteArea, mirapp::col::amber), 20);
    EXPECT_EQ (s.countPixels (noteArea, mirapp::col::red), 0);

    s.sheet.setWorking (false);
    EXPECT_EQ (s.sheet.note, "Please wait..."); // turning work off leaves the note to the owner
    for (auto* c : s.sheet.getChildren())
        EXPECT_TRUE (c->isEnabled());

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

    s.sheet.open ("Again", "M2", { "Email", "Password" }, { "Log in", "Cancel" });
    EXPECT_EQ (s.sheet.title, "Again");
    EXPECT_EQ (s.sheet.note, "");
    EXPECT_EQ (s.sheet.fields[0]->getText(), "");
    EXPECT_TRUE (s.sheet.fields[0]->isEnabled());
    EXPECT_EQ (s.sheet.getNumChildComponents(), 4);
}
