#include "ui/FontLnF.h"

#include "platform/Platform.h"
#include "platform/SystemFonts.h"
#include "ui/CodePointTypeface.h"

#include <BinaryData.h>

namespace mirfont
{
namespace
{
// What a face asks for when it lacks a character: JUCE's own fallback would come back through this
// look-and-feel to the app's font, which then asks the face again. The fallbacks are the app's own.
const char* const noFallback = "Mirelund no fallback";
} // namespace

juce::Typeface::Ptr FontLnF::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == noFallback)
    {
        static juce::Typeface::Ptr empty = new juce::CustomTypeface();
        return empty;
    }

    if (auto face = typeface (font.isBold()))
        return face;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

void install()
{
    mirapp::platform::useOnlyEmbeddedFonts();
    juce::Font::setFallbackFontName (noFallback);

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
// The largest CJK collections are about 20 MiB.
constexpr size_t maxFontFileBytes = (size_t) 64 << 20;

juce::Typeface::Ptr embedded (const void* data, size_t size, bool bold)
{
    using Face = CodePointTypeface::Face;
    auto own = CodePointTypeface::faceFromFontBytes (data, size);
    if (own.typeface == nullptr)
        return nullptr;

    return new CodePointTypeface (std::move (own),
        [bold, tried = 0, readFiles = juce::StringArray()] (juce::juce_wchar character) mutable
        {
            const auto font = mirapp::platform::systemFontFor (character, bold, tried++);
            if (font.family.isNotEmpty())
                return Face { juce::Typeface::createSystemTypefaceFor (juce::Font (font.family, 10.0f,
                                  bold ? juce::Font::bold : juce::Font::plain)),
                    nullptr };

            // A file already read lacks it after all (a colour emoji font has pictures, no outlines)
            // or is no font.
            juce::MemoryBlock bytes;
            if (font.file == juce::File() || readFiles.contains (font.file.getFullPathName()))
                return Face {};
            readFiles.add (font.file.getFullPathName());
            if (! mirapp::platform::readSmallFile (font.file, maxFontFileBytes, bytes))
                return Face {};
            return CodePointTypeface::faceFromFontBytes (bytes.getData(), bytes.getSize());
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
