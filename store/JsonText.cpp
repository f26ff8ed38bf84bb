#include "store/JsonText.h"

#include "data/DataFolder.h"

namespace mirapp
{
namespace
{
/** One pass over the text, counting brackets outside strings (JUCE reads both quote marks). */
bool nestsDeeperThan (const juce::String& text, int limit)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    bool escaped = false;

    for (auto c : text)
    {
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return false;
}

/** The text without the escape "\u0000" in its strings: JUCE's parser takes that character for the
    text's end and refuses the whole document, where one product's name is all it touches. */
juce::String withoutNulEscapes (const juce::String& text)
{
    if (! text.contains ("\\u0000"))
        return text;

    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0 && c == '\\')
        {
            if (juce::CharPointer_UTF8 (p).compareUpTo (juce::CharPointer_ASCII ("u0000"), 5) == 0)
            {
                p += 5;
                continue;
            }
            kept << c;
            if (! p.isEmpty())
                kept << p.getAndAdvance(); // the escaped character, a backslash or quote among them
            continue;
        }
        if (quote != 0 ? c == quote : (c == '"' || c == '\''))
            quote = quote != 0 ? 0 : c;
        kept << c;
    }
    return kept;
}
} // namespace

juce::var parseOutsideJson (const juce::String& text)
{
    if (nestsDeeperThan (text, maxJsonDepth))
        return {};

    juce::var result;
    if (juce::JSON::parse (withoutNulEscapes (text), result).failed())
        return {};

    return result;
}

juce::var parseOutsideJson (const juce::File& file, size_t maxBytes)
{
    return parseOutsideJson (readTextFile (file, maxBytes));
}
} // namespace mirapp
