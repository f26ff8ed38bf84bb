#include "platform/SystemFonts.h"

#include <windows.h>

#include <usp10.h>

namespace mirapp::platform
{
SystemFont systemFontFor (juce::juce_wchar, bool, int alreadyTried)
{
    // Windows' own families for symbols, CJK and the scripts of India, then wide families that Wine
    // and older systems have; GDI maps a family it lacks to another, which is then asked in turn.
    static const juce::StringArray families { "Segoe UI Symbol", "Segoe UI Emoji", "Segoe UI",
        "Microsoft YaHei", "Yu Gothic", "Malgun Gothic", "Nirmala UI", "Noto Sans CJK JP",
        "WenQuanYi Zen Hei", "Droid Sans Fallback", "DejaVu Sans", "Arial Unicode MS", "Tahoma" };
    return { {}, families[alreadyTried] };
}

namespace
{
/** A memory device context with the family's font selected, made as JUCE makes its own typeface of
    it (at the size of its em square), so that glyph numbers and sizes match the typeface's. */
class FontContext
{
public:
    FontContext (const juce::String& family, bool bold)
    {
        LOGFONTW description {};
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        description.lfOutPrecision = OUT_OUTLINE_PRECIS;
        description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        description.lfQuality = PROOF_QUALITY;
        description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        description.lfHeight = -256;
        family.copyToUTF16 (description.lfFaceName, sizeof (description.lfFaceName));

        if (dc == nullptr || ! select (description))
            return;
        OUTLINETEXTMETRICW metrics {};
        metrics.otmSize = sizeof (metrics);
        if (GetOutlineTextMetricsW (dc, sizeof (metrics), &metrics) != 0)
        {
            description.lfHeight = -(LONG) metrics.otmEMSquare;
            select (description);
        }
        valid = GetTextMetricsW (dc, &textMetrics) != 0 && textMetrics.tmHeight > 0;
    }

    ~FontContext()
    {
        if (dc != nullptr)
        {
            if (previous != nullptr)
                SelectObject (dc, previous);
            DeleteDC (dc);
        }
        if (font != nullptr)
            DeleteObject (font);
    }

    FontContext (const FontContext&) = delete;
    FontContext& operator= (const FontContext&) = delete;

    HDC dc { CreateCompatibleDC (nullptr) };
    TEXTMETRICW textMetrics {};
    bool valid = false;

private:
    bool select (const LOGFONTW& description)
    {
        auto* made = CreateFontIndirectW (&description);
        if (made == nullptr)
            return false;
        auto* before = SelectObject (dc, made);
        if (previous == nullptr)
            previous = before;
        if (font != nullptr)
            DeleteObject (font);
        font = made;
        return true;
    }

    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
};
} // namespace

std::optional<GlyphOfCharacter> glyphBeyondBasicPlane (const juce::String& family, bool bold,
    juce::juce_wchar character)
{
    if (character <= 0xffff || character > 0x10ffff)
        return {};
    FontContext context (family, bold);
    if (! context.valid)
        return {};

    // GDI maps UTF-16 units one at a time; Uniscribe's shaping reads the pair as one character.
    const auto offset = (juce::uint32) character - 0x10000;
    const WCHAR text[] = { (WCHAR) (0xd800 + (offset >> 10)), (WCHAR) (0xdc00 + (offset & 0x3ff)) };
    SCRIPT_ITEM items[3] {};
    int itemCount = 0;
    if (ScriptItemize (text, 2, 2, nullptr, nullptr, items, &itemCount) != S_OK || itemCount < 1)
        return {};

    SCRIPT_CACHE cache = nullptr;
    WORD glyphs[4] {}, clusters[2] {};
    SCRIPT_VISATTR attributes[4] {};
    int glyphCount = 0;
    const auto shaped =
        ScriptShape (context.dc, &cache, text, 2, 4, &items[0].a, glyphs, clusters, attributes, &glyphCount);
    SCRIPT_FONTPROPERTIES properties {};
    properties.cBytes = sizeof (properties);
    const auto described = ScriptGetFontProperties (context.dc, &cache, &properties);
    ScriptFreeCache (&cache);

    // A character the font lacks comes back as its default glyph.
    if (shaped != S_OK || described != S_OK || glyphCount != 1 || glyphs[0] == properties.wgDefault)
        return {};

    static const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
    GLYPHMETRICS metrics {};
    if (GetGlyphOutlineW (context.dc, glyphs[0], GGO_METRICS | GGO_GLYPH_INDEX, &metrics, 0, nullptr,
            &identity)
        == GDI_ERROR)
        return {};
    return GlyphOfCharacter { (int) glyphs[0],
        (float) metrics.gmCellIncX / (float) context.textMetrics.tmHeight };
}

struct FontCoverage::Reader
{
};

FontCoverage::FontCoverage (const void*, size_t) {}

FontCoverage::~FontCoverage() = default;

bool FontCoverage::readsAsFont() const
{
    return true; // font files are never read here: the system's families are asked by name
}

bool FontCoverage::covers (juce::juce_wchar) const
{
    return true; // GDI marks a glyph it does not have, which the typeface passes on
}
} // namespace mirapp::platform
