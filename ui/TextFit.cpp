#include "ui/TextFit.h"

namespace mirapp
{
namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

bool fits (const juce::String& text, const juce::Font& font, float width)
{
    return font.getStringWidthFloat (text) <= width;
}

/** How many characters from the start of text fit in width (at least one, so a line always moves on). */
int fittingPrefix (const juce::String& text, const juce::Font& font, float width)
{
    int low = 1, high = text.length();
    while (low < high)
    {
        const int middle = (low + high + 1) / 2;
        if (fits (text.substring (0, middle), font, width))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}
} // namespace

juce::String shortenEnd (const juce::String& text, const juce::Font& font, float width)
{
    if (fits (text, font, width))
        return text;

    auto kept = text;
    while (kept.isNotEmpty() && ! fits (kept.trimEnd() + ellipsis, font, width))
        kept = kept.dropLastCharacters (juce::jmax (1, kept.length() / 16));

    return kept.trimEnd() + ellipsis;
}

juce::String shortenMiddle (const juce::String& text, const juce::Font& font, float width)
{
    if (fits (text, font, width))
        return text;

    for (int kept = text.length() - 1; kept > 0; --kept)
    {
        const auto candidate =
            text.substring (0, (kept + 1) / 2) + ellipsis + text.substring (text.length() - kept / 2);
        if (fits (candidate, font, width))
            return candidate;
    }

    return ellipsis;
}

WrappedText wrapText (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    WrappedText result;
    juce::StringArray lines;

    if (maxLines <= 0)
    {
        result.cut = text.trim().isNotEmpty();
        return result;
    }

    // One line past the last shown is enough to know the text is cut: the rest is never measured,
    // so a long text costs no more than a short one.
    const auto enough = [&] { return lines.size() > maxLines; };

    for (const auto& paragraph : juce::StringArray::fromLines (text.trim()))
    {
        if (enough())
            break;

        juce::String line;
        // Words are taken one at a time, so a long paragraph is never split up beyond what shows.
        for (auto p = paragraph.getCharPointer(); ! enough();)
        {
            while (*p == ' ' || *p == '\t')
                ++p;
            if (p.isEmpty())
                break;
            const auto start = p;
            while (! p.isEmpty() && *p != ' ' && *p != '\t')
                ++p;
            juce::String word (start, p);

            const auto joined = line.isEmpty() ? word : line + " " + word;
            if (fits (joined, font, width))
            {
                line = joined;
                continue;
            }

            if (line.isNotEmpty())
                lines.add (line);

            // Only a word wider than a whole line is broken, where the line ends.
            while (! enough() && ! fits (word, font, width) && word.length() > 1)
            {
                const int count = fittingPrefix (word, font, width);
                lines.add (word.substring (0, count));
                word = word.substring (count);
            }
            line = word;
        }
        lines.add (line);
    }

    if (lines.size() > maxLines)
    {
        result.cut = true;
        const auto rest = lines[maxLines - 1] + " " + lines[maxLines];
        lines.removeRange (maxLines - 1, lines.size());
        lines.add (shortenEnd (rest + ellipsis, font, width));
    }

    result.lines = lines;
    return result;
}
} // namespace mirapp
