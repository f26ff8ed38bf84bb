#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>
#include <vector>

namespace mirfont
{
/** A typeface that takes each character's glyph from the first of its faces that has it, one whole
    character at a time: the app's own font first, then the system's fonts for what it lacks (CJK,
    symbols). A character no face has is drawn as an empty box of its own width, so that its
    neighbours stay as they are. Windows' GDI faces map text in UTF-16 units, which splits a
    character outside the basic plane (an emoji) in two and shifts every glyph after it; asked one
    character at a time, a face that cannot map such a character simply lacks it. */
class CodePointTypeface : public juce::CustomTypeface
{
public:
    CodePointTypeface (juce::Typeface::Ptr own,
        std::function<juce::Array<juce::Typeface::Ptr>()> makeFallbacks);

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    bool copyGlyph (juce::Typeface& face, juce::juce_wchar character, bool ownFace);

    juce::Typeface::Ptr own;
    std::function<juce::Array<juce::Typeface::Ptr>()> makeFallbacks;
    std::optional<juce::Array<juce::Typeface::Ptr>> fallbacks; // made when a character first needs them
    std::vector<std::pair<juce::juce_wchar, float>>
        ownWidths; // the own face's characters so far, for kerning
};
} // namespace mirfont
