/*
 * Finds, through fontconfig, an installed font file that has a given character, and tells with
 * FreeType which characters a font held in memory has glyphs for. The lookup shares one fontconfig
 * configuration between calls, while each FontCoverage owns a FreeType library, a face and a copy
 * of the bytes. A null face marks bytes that cannot be used, and both coverage queries then answer
 * false.
 */
#include "platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace mirapp::platform
{
SystemFont systemFontFor (juce::juce_wchar character, bool bold, int)
{
    // Asked only for a character the app's fonts lack, so fontconfig is loaded only when one comes.
    static FcConfig* const config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return {};

    auto* pattern = FcPatternCreate();
    auto* wanted = FcCharSetCreate();
    FcCharSetAddChar (wanted, (FcChar32) character);
    FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
    FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
    FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions must come before FcFontMatch, which expects the user's rules and the
    // default values to be filled in.
    FcConfigSubstitute (config, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    SystemFont found;
    FcResult result = FcResultNoMatch;
    if (auto* match = FcFontMatch (config, pattern, &result))
    {
        // The best match need not have the character at all.
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetCharSet (match, FC_CHARSET, 0, &has) == FcResultMatch
            && FcCharSetHasChar (has, (FcChar32) character)
            && FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr
            && path[0] == '/')
            found.file = juce::File (juce::String::fromUTF8 (reinterpret_cast<const char*> (path)));
        // The charset and path belong to match, so the path is copied into found before this frees
        // them.
        FcPatternDestroy (match);
    }
    // The pattern holds its own reference to the set, so ours is released separately.
    FcCharSetDestroy (wanted);
    FcPatternDestroy (pattern);
    return found;
}

std::optional<GlyphOfCharacter> glyphBeyondBasicPlane (const juce::String&, bool, juce::juce_wchar)
{
    return {}; // FreeType faces map whole characters themselves
}

struct FontCoverage::Reader
{
    juce::MemoryBlock bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FontCoverage::FontCoverage (const void* data, size_t size)
    : reader (std::make_unique<Reader>())
{
    // FreeType reads the face from these bytes for as long as it lives.
    reader->bytes.append (data, size);
    if (FT_Init_FreeType (&reader->library) != 0)
        return;
    if (FT_New_Memory_Face (reader->library, static_cast<const FT_Byte*> (reader->bytes.getData()),
            (FT_Long) reader->bytes.getSize(), 0, &reader->face)
        != 0)
        reader->face = nullptr;
    else if (FT_Select_Charmap (reader->face, FT_ENCODING_UNICODE) != 0)
    {
        // Without a Unicode map, character codes would not select the right glyphs, so the font
        // counts as unreadable.
        FT_Done_Face (reader->face);
        reader->face = nullptr;
    }
}

FontCoverage::~FontCoverage()
{
    // The face goes before its library, and the bytes outlive both because reader is destroyed
    // after this body.
    if (reader->face != nullptr)
        FT_Done_Face (reader->face);
    if (reader->library != nullptr)
        FT_Done_FreeType (reader->library);
}

bool FontCoverage::readsAsFont() const
{
    return reader->face != nullptr;
}

bool FontCoverage::covers (juce::juce_wchar character) const
{
    // FreeType returns index 0, the missing glyph, for a character that is not in the map.
    return reader->face != nullptr && FT_Get_Char_Index (reader->face, (FT_ULong) character) != 0;
}
} // namespace mirapp::platform
