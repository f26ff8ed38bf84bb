#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The app's one modal form: a dimmed layer over the whole view with a centred panel holding a title,
    a message, single-line fields, a one-line note and a row of buttons. The owner fills it with
    open(), hears the chosen button through onResult and hides it when done. */
class Sheet : public juce::Component
{
public:
    Sheet();

    /** Fills the sheet anew (fields start empty, the note is cleared) and shows it on top, giving the
        first field the keyboard focus. onResult is left as it is. */
    void open (const juce::String& newTitle, const juce::String& newMessage,
        const juce::StringArray& newFieldLabels, const juce::StringArray& buttonLabels);

    /** Disables every field and button while working, and says "Please wait..." in the note. */
    void setWorking (bool working);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (int)> onResult;
    juce::String title;
    juce::String message;
    juce::String note;
    juce::OwnedArray<juce::TextEditor> fields;
    juce::StringArray fieldLabels;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Rectangle<int> box;

private:
    void choose (int index);
    juce::Rectangle<int> innerArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sheet)
};
} // namespace mirapp
