#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirfont
{
/** The default look-and-feel: resolves every font to the embedded Inter Regular or Inter Bold. */
class FontLnF : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

/** Makes FontLnF the process-wide default look-and-feel; calling it again is harmless. */
void install();

/** The embedded Inter Bold when bold is true, else Inter Regular; null if a font failed to load. */
juce::Typeface::Ptr typeface (bool bold);
} // namespace mirfont
