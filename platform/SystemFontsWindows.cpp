#include "platform/SystemFonts.h"

namespace mirapp::platform
{
SystemFont systemFontFor (juce::juce_wchar, bool, int alreadyTried)
{
    // Windows' own families for symbols, CJK and the scripts of India, then wide families that Wine
    // and older systems have; GDI maps a family it lacks to another, which is then asked in turn.
    static const juce::StringArray families { "Segoe UI Symbol", "Segoe UI", "Microsoft YaHei", "Yu Gothic",
        "Malgun Gothic", "Nirmala UI", "Noto Sans CJK JP", "WenQuanYi Zen Hei", "Droid Sans Fallback",
        "DejaVu Sans", "Arial Unicode MS", "Tahoma" };
    return { {}, families[alreadyTried] };
}

struct FontCoverage::Reader
{
};

FontCoverage::FontCoverage (const void*, size_t) {}

FontCoverage::~FontCoverage() = default;

bool FontCoverage::covers (juce::juce_wchar) const
{
    return true; // GDI marks a glyph it does not have, which the typeface passes on
}
} // namespace mirapp::platform
