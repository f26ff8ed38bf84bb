#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** The system's fonts, for characters the app's own fonts lack. Each system has one source file
    that implements it. */
namespace mirapp::platform
{
/** A system font that may draw a character the app's own font lacks: a font file, or where the
    system finds fonts by name, a family. */
struct SystemFont
{
    juce::File file;
    juce::String family;
};

/** The next system font to try for the character, after alreadyTried others were tried for this
    typeface: on Linux the file fontconfig finds for it (empty when none has it), on Windows the next
    of a fixed list of families for symbols, CJK and other scripts, whatever the character (empty
    once the list is done). */
SystemFont systemFontFor (juce::juce_wchar character, bool bold, int alreadyTried);

/** A glyph of a system font and how far it moves the pen, in heights of the font. */
struct GlyphOfCharacter
{
    int index = 0;
    float advance = 0.0f;
};

/** Where a system's typefaces map text in UTF-16 units (Windows' GDI), a character outside the basic
    plane (an emoji) reaches them as two halves of nothing; this finds its glyph in the family's font
    as the system's own text shaping does. Empty when the font lacks it, and always on Linux, where
    typefaces map whole characters. */
std::optional<GlyphOfCharacter> glyphBeyondBasicPlane (const juce::String& family, bool bold,
    juce::juce_wchar character);

/** Which characters the font in these bytes (a font file as it lies on disk) has a glyph of its own
    for. Where typefaces mark a missing glyph themselves (Windows), every character counts as
    covered; on Linux JUCE gives a missing character the font's box glyph, so its character map is
    read here. */
class FontCoverage
{
public:
    FontCoverage (const void* data, size_t size);
    ~FontCoverage();

    bool covers (juce::juce_wchar character) const;

    /** Whether the bytes are a font this system reads with a Unicode character map; a cut or
        damaged file is not, and must not reach the system's own font code, which trusts it. */
    bool readsAsFont() const;

private:
    struct Reader;
    std::unique_ptr<Reader> reader;
};
} // namespace mirapp::platform
