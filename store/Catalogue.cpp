/*
 * Picks single values out of the store's JSON and narrows them to what the app may follow, show,
 * compare or use as a file name. A missing member reads as a void var, so an absent entry ends as
 * an empty text rather than an error. The functions keep no state between calls except the system
 * key, which is made once and shared by the download and checksum lookups.
 */
#include "store/Catalogue.h"

#include "platform/Platform.h"
#include "store/TextBuilder.h"

namespace mirapp
{
namespace
{
const juce::Identifier& systemKey()
{
    static const juce::Identifier key (platform::downloadKey());
    return key;
}
} // namespace

juce::String webAddress (const juce::var& value, bool plainHttp)
{
    if (! value.isString())
        return {};

    const auto url = value.toString();
    // Without "://" this returns the whole text, which then matches neither scheme and is refused.
    const auto scheme = url.upToFirstOccurrenceOf ("://", true, true);
    if ((! scheme.equalsIgnoreCase ("https://") && ! (plainHttp && scheme.equalsIgnoreCase ("http://")))
        || url.length() > 2048)
        return {};

    const auto host = url.substring (scheme.length()).upToFirstOccurrenceOf ("/", false, false);
    if (host.isEmpty() || host.startsWithChar ('?') || host.startsWithChar ('#'))
        return {};

    for (auto c : url)
        if (c <= ' ' || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return {};
    return url;
}

juce::String downloadAddress (const juce::var& entry)
{
    return entry[key::downloads][systemKey()].toString();
}

juce::String expectedChecksum (const juce::var& entry)
{
    return entry[key::sha256][systemKey()].toString().trim();
}

// The two sources are never mixed: when "download" is used and "sha256" is not a text, the
// checksum stays empty instead of coming from this system's entry.
DownloadSource appUpdateSource (const juce::var& app)
{
    // The checksum follows the address it was given for.
    if (const auto url = app[key::download].toString(); url.isNotEmpty())
        return { url, app[key::sha256].isString() ? app[key::sha256].toString().trim() : juce::String() };

    return { downloadAddress (app), expectedChecksum (app) };
}

juce::String shownText (const juce::var& value, int maxCharacters, bool keepLineBreaks)
{
    if (! value.isString())
        return {};

    const auto text = value.toString();
    const auto dropped = [keepLineBreaks] (juce::juce_wchar c)
    {
        // A tab counts as a control character here, so a text with one fails the first pass; the
        // copying loop turns it into a space before asking again.
        const bool control = (c < 0x20 && ! (keepLineBreaks && c == '\n')) || (c >= 0x7f && c <= 0x9f);
        const bool bidi = (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
        return control || bidi;
    };

    // A text that needs nothing changed is kept as it is, shared rather than copied.
    int length = 0;
    bool clean = true;
    // With a limit of 3, "abc" passes at lengths 0, 1 and 2, while the fourth character of "abcd"
    // fails 3 < 3 and sends the text to the copying loop.
    for (auto p = text.getCharPointer(); clean && ! p.isEmpty(); ++length)
        clean = length < maxCharacters && ! dropped (p.getAndAdvance());
    if (clean)
        return text;

    TextBuilder shown ((size_t) juce::jmin (text.length(), maxCharacters));
    // The limit is held against what was kept, not what was read, so dropped characters use up
    // none of it.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && (int) shown.length() < maxCharacters;)
    {
        auto c = p.getAndAdvance();
        if (c == '\t')
            c = ' ';
        if (! dropped (c))
            shown.add (c);
    }
    return shown.toString();
}

bool isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.trim() != name
        || name.getNumBytesAsUTF8() > maxPlainNameBytes)
        return false;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f || juce::String ("/\\<>:\"|?*").containsChar (c))
            return false;

    return true;
}

namespace
{
juce::String comparableAddress (const juce::String& address)
{
    // Host "Shop" with path "/Path/" becomes "shop/Path": the path keeps its letter case. A text
    // without "://" is taken whole as the scheme and lowercased, so it cannot equal an address
    // that has one.
    const auto trimmed = address.trim().trimCharactersAtEnd ("/");
    const auto scheme = trimmed.upToFirstOccurrenceOf ("://", true, false);
    const auto rest = trimmed.fromFirstOccurrenceOf ("://", false, false);
    const auto host = rest.upToFirstOccurrenceOf ("/", false, false);
    return scheme.toLowerCase() + host.toLowerCase() + rest.substring (host.length());
}
} // namespace

bool namesAnotherStore (const juce::var& catalogue, const juce::String& baseAddress)
{
    const auto& named = catalogue[key::store];
    if (named.isVoid())
        return false;
    return ! named.isString() || comparableAddress (named.toString()) != comparableAddress (baseAddress);
}
} // namespace mirapp
