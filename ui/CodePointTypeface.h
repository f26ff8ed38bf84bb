#pragma once

#include "platform/SystemFonts.h"
#include <functional>

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace mirfont
{
/** A typeface that takes each character's glyph from the first of its faces that has it, one whole
    character at a time: the app's own font first, then the system's fonts for what it lacks (CJK,
    symbols). A character no face has is drawn as an empty box of its own width, so that its
    neighbours stay as they are. Windows' GDI faces map text in UTF-16 units, which splits a
    character outside the basic plane (an emoji) in two and shifts every glyph after it; asked one
    character at a time, such a character is looked up in the face's font as a whole. */
class CodePointTypeface : public juce::CustomTypeface
{
public:
    /** A typeface and, where it came from bytes, what its character map covers. */
    struct Face
    {
        juce::Typeface::Ptr typeface;
        std::shared_ptr<mirapp::platform::FontCoverage> coverage;
    };

    /** A face from a font file's bytes with what its character map covers; one without a typeface
        when the bytes are not a font (cut, damaged, no Unicode map), which JUCE would not survive. */
    static Face faceFromFontBytes (const void* data, size_t size);

    /** Asked, when no face so far has the character, for one more system face that may have it;
        a face without a typeface when there is none left to try. */
    using FallbackFinder = std::function<Face (juce::juce_wchar)>;

    /** How often a typeface asks for another face, at most. */
    static constexpr int maxLookups = 64;

    CodePointTypeface (Face own, FallbackFinder findFallback);

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    bool copyGlyph (const Face& face, juce::juce_wchar character, bool ownFace);

    Face own;
    FallbackFinder findFallback;
    std::vector<Face> fallbacks; // found so far, in the order found
    int lookups = 0;
    std::vector<std::pair<juce::juce_wchar, float>>
        ownWidths; // the own face's characters so far, for kerning
};
} // namespace mirfont
