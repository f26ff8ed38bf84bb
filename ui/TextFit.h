#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** Text broken into lines between words, with an ellipsis ending the last line when the text did not
    fit. */
struct WrappedText
{
    juce::StringArray lines;
    bool cut = false;
};

/** Breaks text between words into lines no wider than width, breaking inside a word only when the
    word alone is wider than a line. Line breaks in the text are kept. At most maxLines lines; when
    the text needs more, the last one ends with an ellipsis and cut is set. */
WrappedText wrapText (const juce::String& text, const juce::Font& font, float width, int maxLines);

/** The text itself when it fits in width; otherwise its start and end around an ellipsis, which keeps
    both the name and the domain of an e-mail address readable. */
juce::String shortenMiddle (const juce::String& text, const juce::Font& font, float width);

/** The text itself when it fits in width; otherwise as much of its start as fits, then an ellipsis. */
juce::String shortenEnd (const juce::String& text, const juce::Font& font, float width);
} // namespace mirapp
