#include "platform/Platform.h"
#include "platform/SystemFonts.h"
#include "ui/CodePointTypeface.h"
#include "ui/FontLnF.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The bytes of the image inside the area, for comparing two drawings. */
juce::MemoryBlock pixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::MemoryBlock bytes;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto argb = data.getPixelColour (x, y).getARGB();
            bytes.append (&argb, sizeof (argb));
        }
    return bytes;
}

int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int ink = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += data.getPixelColour (x, y).getAlpha() > 0 ? 1 : 0;
    return ink;
}

juce::Image drawn (const juce::GlyphArrangement& glyphs)
{
    juce::Image image (juce::Image::ARGB, 900, 60, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    glyphs.draw (g);
    return image;
}
} // namespace

// Names, descriptions and notes in any script: each character is one glyph, drawn from the app's font
// or a system font that has it, else as a box; the words after it are drawn exactly as they are alone.
TEST (TextInEveryScript, EachCharacterIsOneGlyphAndTheWordsAfterItStayWhereTheyAre)
{
    mirfont::install();
    struct Case
    {
        const char* name;
        juce::String text; // the last word comes after a space and is what is checked
    };
    const Case cases[] = {
        { "an emoji in a name", juce::CharPointer_UTF8 ("Glyph \xf0\x9f\x8e\x9b name") },
        { "emoji through a sentence",
            juce::CharPointer_UTF8 ("i \xf0\x9f\x98\x80 description that is also \xf0\x9f\x98\x80 long") },
        { "Japanese", juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae plug-in") },
        { "combining accents",
            juce::CharPointer_UTF8 ("Cafe\xcc\x81 mu\xcc\x88sic re\xcc\x81sume\xcc\x81 end") },
        { "right to left", juce::CharPointer_UTF8 (
                               "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 done") },
        { "a character outside every font",
            juce::CharPointer_UTF8 ("a \xf3\xa0\x80\x81\xf0\x9f\x84\x80 tail") },
    };

    // The table as drawn, kept for a person to look at when the tests keep their pictures.
    juce::Image table (juce::Image::RGB, 900, 40 * (int) std::size (cases) * 2, true,
        juce::SoftwareImageType());
    juce::Graphics tableGraphics (table);
    int row = 0;

    for (const auto bold : { false, true })
    {
        const juce::Font font (mirfont::typeface (bold));
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (bold ? ", bold" : ""));
            const auto size = font.withHeight (24.0f);
            juce::GlyphArrangement whole;
            whole.addLineOfText (size, c.text, 10.0f, 40.0f);
            ASSERT_EQ (whole.getNumGlyphs(), c.text.length());

            // Every character has a glyph of its own, in order.
            for (int i = 0; i < whole.getNumGlyphs(); ++i)
            {
                EXPECT_EQ (whole.getGlyph (i).getCharacter(), c.text[i]) << i;
                if (i > 0)
                {
                    EXPECT_GE (whole.getGlyph (i).getLeft(), whole.getGlyph (i - 1).getLeft() - 0.01f) << i;
                }
                if (! juce::CharacterFunctions::isWhitespace (c.text[i]))
                {
                    juce::Path outline;
                    whole.getGlyph (i).createPath (outline);
                    EXPECT_FALSE (outline.isEmpty()) << "nothing drawn for character " << i;
                }
            }

            // The last word, drawn where the line puts it, is the same picture as drawn alone there.
            const auto lastWordAt = c.text.lastIndexOfChar (' ') + 1;
            const auto word = c.text.substring (lastWordAt);
            juce::GlyphArrangement alone;
            alone.addLineOfText (size, word, whole.getGlyph (lastWordAt).getLeft(), 40.0f);
            const auto area = alone.getBoundingBox (0, -1, true).getSmallestIntegerContainer().expanded (1);
            const auto wholeImage = drawn (whole), aloneImage = drawn (alone);
            EXPECT_GT (inkIn (aloneImage, area), 20);
            EXPECT_EQ (pixelsIn (wholeImage, area), pixelsIn (aloneImage, area));
            tableGraphics.drawImageAt (wholeImage, 0, 40 * row++ - 14);
        }
    }

    if (const auto artefacts = juce::SystemStats::getEnvironmentVariable ("TEST_ARTIFACTS", {});
        artefacts.isNotEmpty())
    {
        juce::File (artefacts).createDirectory();
        juce::FileOutputStream out (juce::File (artefacts).getChildFile ("text-in-every-script.png"));
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
            juce::PNGImageFormat().writeImageToStream (table, out);
    }
}

namespace
{
/** Whether a system font here has the character, asked the way the system's own lookup asks. */
bool aSystemFontHas (juce::juce_wchar c)
{
#if JUCE_WINDOWS
    // Windows names families whatever the character; only whole characters beyond the basic plane
    // can be asked of them here.
    for (int tried = 0;; ++tried)
    {
        const auto family = mirapp::platform::systemFontFor (c, false, tried).family;
        if (family.isEmpty())
            return false;
        if (mirapp::platform::glyphBeyondBasicPlane (family, false, c))
            return true;
    }
#else
    return mirapp::platform::systemFontFor (c, false, 0).file != juce::File();
#endif
}
} // namespace

// A character the app's font lacks but a system font has is drawn from that font, not as a box.
TEST (TextInEveryScript, ACharacterASystemFontHasIsDrawnFromIt)
{
    mirfont::install();
    const juce::Font font (mirfont::typeface (false));
    const auto boxOf = [&] (juce::juce_wchar c)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font.withHeight (24.0f), juce::String::charToString (c), 0.0f, 0.0f);
        juce::Path outline;
        glyphs.getGlyph (0).createPath (outline);
        return outline.getBounds();
    };
    // The last private use character of the last plane: no font has it, so it is the box.
    const auto box = boxOf (0x10fffd);
    int fromSystem = 0;
    const juce::juce_wchar characters[] = { 0x5d0, 0x627, 0x65e5, 0x2603, 0x10330, 0x1f600 };
    for (const auto c : characters)
    {
        if (! aSystemFontHas (c))
            continue; // this machine has no font for it
        ++fromSystem;
        EXPECT_NE (boxOf (c), box) << "U+" << juce::String::toHexString ((int) c);
    }
    if (fromSystem == 0)
        GTEST_SKIP() << "no system font here has any of the characters";
}

#if JUCE_LINUX
// A system font file that is cut or is no font at all gives no glyphs: the character is the box and
// nothing breaks. The whole file, read the same way, gives its own glyph.
TEST (TextInEveryScript, ADamagedFontFileGivesNoGlyphs)
{
    const auto file = mirapp::platform::systemFontFor (0x1f600, false, 0).file;
    juce::MemoryBlock whole;
    if (file == juce::File() || ! file.loadFileAsData (whole))
        GTEST_SKIP() << "no system font here has U+1F600";

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool drawn;
    };
    const Case cases[] = {
        { "the whole file", whole, true },
        { "cut in half", juce::MemoryBlock (whole.getData(), whole.getSize() / 2), false },
        { "cut after its table directory", juce::MemoryBlock (whole.getData(), 200), false },
        { "empty", {}, false },
        { "not a font", juce::MemoryBlock (std::string (4096, 'x').data(), 4096), false },
    };
    using Face = mirfont::CodePointTypeface::Face;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto face =
            mirfont::CodePointTypeface::faceFromFontBytes (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (face.typeface != nullptr, c.drawn);
        juce::Typeface::Ptr typeface = new mirfont::CodePointTypeface (
            mirfont::CodePointTypeface::faceFromFontBytes (BinaryData::InterRegular_otf,
                (size_t) BinaryData::InterRegular_otfSize),
            [&face, asked = false] (juce::juce_wchar) mutable
            { return std::exchange (asked, true) ? Face {} : face; });
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (0x1f600), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        juce::Path outline;
        typeface->getOutlineForGlyph (glyphs[0], outline);
        // The box is 0.42 of the height wide; the smiley is wider.
        const auto bounds = outline.getBounds();
        EXPECT_EQ (juce::approximatelyEqual (bounds.getWidth(), 0.42f), ! c.drawn) << bounds.toString();
    }
}
#endif

#if JUCE_WINDOWS
// GDI maps UTF-16 units; a character beyond the basic plane is found as a whole in a font that has
// it, with the width that font gives it, and nowhere else.
TEST (TextInEveryScript, ACharacterBeyondTheBasicPlaneIsFoundWholeInAFontThatHasIt)
{
    if (! juce::Font::findAllTypefaceNames().contains ("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans, which has U+1F600, is not installed";

    struct Case
    {
        const char* family;
        bool bold;
        juce::juce_wchar character;
        bool found;
    };
    const Case cases[] = {
        { "DejaVu Sans", false, 0x1f600, true }, { "DejaVu Sans", true, 0x1f600, true },
        { "DejaVu Sans", false, 0x10fffd, false }, // private use: nobody's
        { "DejaVu Sans", false, 0x1f39b, false },  // an emoji it lacks
        { "DejaVu Sans", false, 'A', false },      // the basic plane is the typeface's own business
        { "DejaVu Sans", false, 0x110000, false }, // not a character
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + (c.bold ? " bold U+" : " U+")
                      + juce::String::toHexString ((int) c.character));
        const auto glyph = mirapp::platform::glyphBeyondBasicPlane (c.family, c.bold, c.character);
        ASSERT_EQ (glyph.has_value(), c.found);
        if (! glyph)
            continue;

        // The glyph is the face's own: JUCE's typeface of the same family draws it with ink, and it
        // is about as wide as a letter of that font.
        auto face = juce::Typeface::createSystemTypefaceFor (
            juce::Font (c.family, 10.0f, c.bold ? juce::Font::bold : juce::Font::plain));
        juce::Path outline;
        face->getOutlineForGlyph (glyph->index, outline);
        EXPECT_FALSE (outline.isEmpty());
        EXPECT_GT (glyph->advance, 0.4f);
        EXPECT_LT (glyph->advance, 1.5f);
        EXPECT_LT (outline.getBounds().getWidth(), glyph->advance * 1.2f);
    }
}
#endif
