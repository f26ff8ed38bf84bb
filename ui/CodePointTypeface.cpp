#include "ui/CodePointTypeface.h"

namespace mirfont
{
namespace
{
/** The face's own glyph for the character and its advance; empty when it has none. */
std::optional<mirapp::platform::GlyphOfCharacter> glyphIn (juce::Typeface& face, juce::juce_wchar character)
{
    juce::Array<int> found;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (character), found, offsets);

    // 0 is the missing glyph, and GDI marks one it does not have with 0xffff.
    if (found.size() == 1 && offsets.size() >= 2 && found[0] > 0 && found[0] != 0xffff)
        return mirapp::platform::GlyphOfCharacter { found[0], offsets[1] };

    // A face that maps UTF-16 units saw only the first half of a character beyond the basic plane.
    if (character > 0xffff)
        return mirapp::platform::glyphBeyondBasicPlane (face.getName(), face.getStyle().contains ("Bold"),
            character);
    return {};
}
} // namespace

CodePointTypeface::Face CodePointTypeface::faceFromFontBytes (const void* data, size_t size)
{
    auto coverage = std::make_shared<mirapp::platform::FontCoverage> (data, size);
    if (! coverage->readsAsFont())
        return {};
    return { juce::Typeface::createSystemTypefaceFor (data, size), std::move (coverage) };
}

CodePointTypeface::CodePointTypeface (Face ownFace, FallbackFinder finder)
    : own (std::move (ownFace))
    , findFallback (std::move (finder))
{
    setCharacteristics (own.typeface->getName(), own.typeface->getStyle(), own.typeface->getAscent(), 0);
}

bool CodePointTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (copyGlyph (own, character, true))
        return true;

    for (const auto& face : fallbacks)
        if (copyGlyph (face, character, false))
            return true;

    // A text of many characters nobody has must not look through the system's fonts for each.
    while (findFallback != nullptr && lookups < maxLookups)
    {
        ++lookups;
        auto face = findFallback (character);
        if (face.typeface == nullptr)
            break;
        fallbacks.push_back (std::move (face));
        if (copyGlyph (fallbacks.back(), character, false))
            return true;
    }

    // Nobody's: an empty box, as wide as a narrow letter (the inner edge runs the other way round).
    juce::Path box;
    box.addRectangle (0.08f, -0.68f, 0.42f, 0.68f);
    box.startNewSubPath (0.13f, -0.63f);
    box.lineTo (0.13f, -0.05f);
    box.lineTo (0.45f, -0.05f);
    box.lineTo (0.45f, -0.63f);
    box.closeSubPath();
    addGlyph (character, box, 0.58f);
    return true;
}

bool CodePointTypeface::copyGlyph (const Face& source, juce::juce_wchar character, bool ownFace)
{
    if (source.coverage != nullptr && ! source.coverage->covers (character))
        return false;
    auto& face = *source.typeface;

    const auto glyph = glyphIn (face, character);
    if (! glyph)
        return false;

    // From a system font, a glyph with width but no outline is a picture (a colour emoji), which is
    // not drawn here; the app's own font knows its spaces.
    juce::Path outline;
    face.getOutlineForGlyph (glyph->index, outline);
    if (! ownFace && outline.isEmpty() && glyph->advance > 0.0f
        && ! juce::CharacterFunctions::isWhitespace (character))
        return false;
    addGlyph (character, outline, glyph->advance);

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
            kernPair (character, glyph->advance, other);
            kernPair (other, otherWidth, character);
        }
        kernPair (character, glyph->advance, character);
        ownWidths.emplace_back (character, glyph->advance);
    }
    return true;
}
} // namespace mirfont
