#include "ui/FontLnF.h"

#include "platform/Platform.h"
#include "ui/CodePointTypeface.h"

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

namespace
{
juce::Typeface::Ptr embedded (const void* data, size_t size, bool bold)
{
    auto own = juce::Typeface::createSystemTypefaceFor (data, size);
    if (own == nullptr)
        return nullptr;

    return new CodePointTypeface (own,
        [bold]
        {
            juce::Array<juce::Typeface::Ptr> faces;
            for (const auto& name : mirapp::platform::fallbackFontNames())
                faces.add (juce::Typeface::createSystemTypefaceFor (
                    juce::Font (name, 10.0f, bold ? juce::Font::bold : juce::Font::plain)));
            return faces;
        });
}
} // namespace

juce::Typeface::Ptr typeface (bool bold)
{
    static juce::Typeface::Ptr regular =
        embedded (BinaryData::InterRegular_otf, (size_t) BinaryData::InterRegular_otfSize, false);
    static juce::Typeface::Ptr heavy =
        embedded (BinaryData::InterBold_otf, (size_t) BinaryData::InterBold_otfSize, true);

    return bold ? heavy : regular;
}
} // namespace mirfont
