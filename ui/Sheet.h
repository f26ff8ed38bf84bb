#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The app's one modal form: a dimmed layer over the whole view with a centred panel holding a title,
    a message, labelled single-line fields or a scrolling text, a one-line note and a row of buttons.
    The owner fills it with open() or openText(), hears the chosen button through onResult and hides
    it when done.

    While it is shown it holds the keyboard: Tab and Shift+Tab cycle through its own controls, Escape
    chooses the last button, and no key reaches anything below it. */
class Sheet : public juce::Component
{
public:
    Sheet();

    /** Fills the sheet anew (fields start empty, the note is cleared) and shows it on top, giving the
        first field the keyboard focus. onResult is left as it is. */
    void open (const juce::String& newTitle, const juce::String& newMessage,
        const juce::StringArray& newFieldLabels, const juce::StringArray& buttonLabels);

    /** Shows a longer text, left-aligned and scrolling, in a taller panel; the last button has the
        focus. */
    void openText (const juce::String& newTitle, const juce::String& text,
        const juce::StringArray& buttonLabels);

    /** Marks the button as one that destroys something: drawn in red, and never the one the keyboard
        starts on. */
    void markDestructive (int buttonIndex);

    /** Disables every field and button while working, and says "Please wait..." in the note. */
    void setWorking (bool working);

    /** Gives the keyboard focus to this field, its text selected so that typing replaces it. */
    void focusField (int index);

    /** Gives the keyboard to the first field, else the last button, else the sheet itself. */
    void takeKeyboard();

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    /** A dialog a screen reader names by the sheet's title. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }

    std::function<void (int)> onResult;
    juce::String title;
    juce::String message;
    juce::String note;
    juce::OwnedArray<juce::TextEditor> fields;
    juce::StringArray fieldLabels;
    // "Show" / "Hide" at the right end of each password field (null for other fields): it shows
    // the typed password, or hides it again.
    juce::OwnedArray<juce::TextButton> revealButtons;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::TextEditor body; // the text of openText()
    juce::Rectangle<int> box;

    static constexpr const char* workingNote = "Please wait...";

private:
    void fill (const juce::String& newTitle, const juce::String& newMessage,
        const juce::StringArray& newFieldLabels, const juce::StringArray& buttonLabels);
    void choose (int index);
    /** The sheet's controls that take the keyboard now, in Tab order. */
    juce::Array<juce::Component*> focusOrder();
    void moveFocus (bool forwards);
    juce::Rectangle<int> innerArea() const;
    bool showsText() const { return body.isVisible(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sheet)
};
} // namespace mirapp
