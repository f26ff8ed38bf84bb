#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mirapp
{
/** Builds a text a character at a time in time linear in its length. (Adding to a juce::String
    measures the whole string on every addition, which makes a long text cost its length squared.) */
class TextBuilder
{
public:
    explicit TextBuilder (size_t expectedLength = 0) { characters.reserve (expectedLength + 1); }

    void add (juce::juce_wchar c) { characters.push_back (c); }

    void add (const char* ascii)
    {
        while (*ascii != 0)
            characters.push_back ((juce::juce_wchar) (unsigned char) *ascii++);
    }

    size_t length() const { return characters.size(); }

    juce::String toString()
    {
        characters.push_back (0);
        juce::String text (juce::CharPointer_UTF32 (characters.data()));
        characters.pop_back();
        return text;
    }

private:
    std::vector<juce::juce_wchar> characters;
};
} // namespace mirapp
