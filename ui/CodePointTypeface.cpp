#include "ui/CodePointTypeface.h"

namespace mirfont
{
CodePointTypeface::CodePointTypeface (juce::Typeface::Ptr ownFace,
    std::function<juce::Array<juce::Typeface::Ptr>()> fallbackMaker)
    : own (std::move (ownFace))
    , makeFallbacks (std::move (fallbackMaker))
{
    setCharacteristics (own->getName(), own->getStyle(), own->getAscent(), 0);
}

bool CodePointTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (copyGlyph (*own, character, true))
        return true;

    if (! fallbacks.has_value())
        fallbacks = makeFallbacks != nullptr ? makeFallbacks() : juce::Array<juce::Typeface::Ptr>();
    for (auto& face : *fallbacks)
        if (face != nullptr && copyGlyph (*face, character, false))
            return true;

    // Nobody's: an empty box, as wide as a narrow letter.
    juce::Path box;
    box.setUsingNonZeroWinding (false);
    box.addRectangle (0.08f, -0.68f, 0.42f, 0.68f);
    box.addRectangle (0.13f, -0.63f, 0.32f, 0.58f);
    addGlyph (character, box, 0.58f);
    return true;
}

bool CodePointTypeface::copyGlyph (juce::Typeface& face, juce::juce_wchar character, bool ownFace)
{
    juce::Array<int> found;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (character), found, offsets);

    // One glyph for the one character, and a real one: 0 is the missing glyph, and GDI marks one it
    // does not have with 0xffff.
    if (found.size() != 1 || offsets.size() < 2 || found[0] <= 0 || found[0] == 0xffff)
        return false;

    // From a system font, a glyph with width but no outline is a picture (a colour emoji), which is
    // not drawn here; the app's own font knows its spaces.
    juce::Path outline;
    face.getOutlineForGlyph (found[0], outline);
    if (! ownFace && outline.isEmpty() && offsets[1] > 0.0f
        && ! juce::CharacterFunctions::isWhitespace (character))
        return false;
    addGlyph (character, outline, offsets[1]);

    // Pairs of the app's own font keep its kerning, as it would set them itself.
    if (ownFace)
    {
        const auto kernPair = [&] (juce::juce_wchar first, float firstWidth, juce::juce_wchar second)
        {
            juce::Array<int> pairGlyphs;
            juce::Array<float> pairOffsets;
            face.getGlyphPositions (juce::String::charToString (first) + juce::String::charToString (second),
                pairGlyphs, pairOffsets);
            if (pairGlyphs.size() == 2 && pairOffsets.size() > 1)
                addKerningPair (first, second, pairOffsets[1] - firstWidth);
        };
        for (const auto& [other, otherWidth] : ownWidths)
        {
            kernPair (character, offsets[1], other);
            kernPair (other, otherWidth, character);
        }
        kernPair (character, offsets[1], character);
        ownWidths.emplace_back (character, offsets[1]);
    }
    return true;
}
} // namespace mirfont
