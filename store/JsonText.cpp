#include "store/JsonText.h"

#include "store/DataFolder.h"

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
} // namespace

juce::var parseOutsideJson (const juce::String& text)
{
    if (nestsDeeperThan (text, maxJsonDepth))
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};

    return result;
}

juce::var parseOutsideJson (const juce::File& file, size_t maxBytes)
{
    return parseOutsideJson (readTextFile (file, maxBytes));
}
} // namespace mirapp
