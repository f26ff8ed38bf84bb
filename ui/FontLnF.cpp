#include "ui/FontLnF.h"

#include "platform/Platform.h"

#include <BinaryData.h>

namespace mirfont
{
juce::Typeface::Ptr FontLnF::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = typeface (font.isBold()))
        return face;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

void install()
{
    mirapp::platform::useOnlyEmbeddedFonts();

    // Outlives the window: released by the runtime's exit handlers after the application object.
    static FontLnF lnf;

    if (&juce::LookAndFeel::getDefaultLookAndFeel() != &lnf)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
        // Fonts made before this point must resolve their typeface again through the new default.
        juce::Typeface::clearTypefaceCache();
    }
}

juce::Typeface::Ptr typeface (bool bold)
{
    static juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
        BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize);
    static juce::Typeface::Ptr heavy =
        juce::Typeface::createSystemTypefaceFor (BinaryData::InterBold_otf, BinaryData::InterBold_otfSize);

    return bold ? heavy : regular;
}
} // namespace mirfont
