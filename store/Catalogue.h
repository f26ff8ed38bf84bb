#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** Every member of the store's documents that the app reads, named once. */
namespace key
{
// The catalogue document.
inline const juce::Identifier products { "products" };
inline const juce::Identifier app { "app" };
inline const juce::Identifier issued { "issued" };
inline const juce::Identifier store { "store" };
// A product entry, and the app entry where the names are shared.
inline const juce::Identifier id { "id" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier version { "version" };
inline const juce::Identifier description { "description" };
inline const juce::Identifier notes { "notes" };
inline const juce::Identifier downloads { "downloads" };
inline const juce::Identifier download { "download" };
inline const juce::Identifier sha256 { "sha256" };
// Account replies and the account file.
inline const juce::Identifier email { "email" };
inline const juce::Identifier token { "token" };
inline const juce::Identifier password { "password" };
// Any store reply.
inline const juce::Identifier error { "error" };
} // namespace key

/** A text from the store as the app shows it: empty unless it is a text; without control
    characters (line breaks kept where keepLineBreaks says so, tabs as spaces), C1 controls and
    the bidirectional overrides and isolates (U+202A to U+202E, U+2066 to U+2069) that could make
    it read as something else; cut to at most maxCharacters. */
juce::String shownText (const juce::var& value, int maxCharacters, bool keepLineBreaks = false);

/** How long each text of a product entry may be. */
namespace textLimit
{
inline constexpr int name = 200, version = 64, description = 8000, notes = 200000;
}

/** An address from the store as the app may follow it: a text of "https://" (or "http://" where
    plainHttp allows it) and a host, at most 2,048 characters, with no white space or control
    character; else empty. */
juce::String webAddress (const juce::var& value, bool plainHttp);

/** The address of this system's download in a catalogue entry ("downloads" -> system key). */
juce::String downloadAddress (const juce::var& entry);

/** An address and the SHA-256 that belongs to it (empty when none is given). */
struct DownloadSource
{
    juce::String url;
    juce::String checksum;

    bool operator== (const DownloadSource&) const = default;
};

/** The app's own installer from the catalogue's "app" entry: "download" with a text "sha256", or
    else this system's "downloads" entry with this system's "sha256" entry. */
DownloadSource appUpdateSource (const juce::var& app);

/** The SHA-256 this system's download must have ("sha256" -> system key), or empty when the entry
    gives none. */
juce::String expectedChecksum (const juce::var& entry);

/** True when the text can serve as a file name as it stands: not empty, not "." or "..", at most
    maxPlainNameBytes in UTF-8 (a record's name adds ".txt" and must stay below every file
    system's limit), no path separator, no white space at either end and no character that a file
    system rejects. */
inline constexpr size_t maxPlainNameBytes = 128;
bool isPlainFileName (const juce::String& name);

/** True when the catalogue names, in its "store", another store than the one at baseAddress (or
    names it as anything but text). Scheme and host are compared in any letter case, a "/" at the
    end ignored; a catalogue that names none belongs to any store. */
bool namesAnotherStore (const juce::var& catalogue, const juce::String& baseAddress);

} // namespace mirapp
