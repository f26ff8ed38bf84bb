#include "store/Version.h"

namespace mirapp
{
namespace
{
/** One part read the way String::getIntValue reads it (white space, an optional minus sign, the
    digits up to the first other character), but of any length: a sign and the digits without
    leading zeros. */
struct Part
{
    bool negative = false;
    juce::String digits;
};

Part readPart (const juce::String& text)
{
    Part part;
    auto s = text.getCharPointer().findEndOfWhitespace();

    if (*s == '-')
    {
        part.negative = true;
        ++s;
    }

    while (*s == '0')
        ++s;

    while (*s >= '0' && *s <= '9')
        part.digits += s.getAndAdvance();

    if (part.digits.isEmpty())
        part.negative = false; // -0 is 0

    return part;
}

/** -1, 0 or 1 as a is below, equal to or above b. */
int compare (const Part& a, const Part& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;

    int magnitude = a.digits.length() != b.digits.length() ? (a.digits.length() < b.digits.length() ? -1 : 1)
                                                           : a.digits.compare (b.digits);
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return a.negative ? -magnitude : magnitude;
}
} // namespace

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto a = juce::StringArray::fromTokens (candidate, ".", "");
    const auto b = juce::StringArray::fromTokens (current, ".", "");

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (const auto order = compare (readPart (a[i]), readPart (b[i])); order != 0)
            return order > 0;

    return false;
}

bool sameRelease (const juce::String& installedVersion, const juce::String& catalogueVersion)
{
    auto upstream = installedVersion.containsChar (':')
                        ? installedVersion.fromFirstOccurrenceOf (":", false, false)
                        : installedVersion;
    if (upstream.containsChar ('-'))
        upstream = upstream.upToLastOccurrenceOf ("-", false, false);
    return upstream.isNotEmpty() && ! isNewerVersion (upstream, catalogueVersion)
           && ! isNewerVersion (catalogueVersion, upstream);
}
} // namespace mirapp
