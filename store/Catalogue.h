#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The catalogue members that the app reads on every pass over its products, named once. */
namespace key
{
inline const juce::Identifier id { "id" };
inline const juce::Identifier version { "version" };
inline const juce::Identifier downloads { "downloads" };
} // namespace key

/** The address of this system's download in a catalogue entry ("downloads" -> system key). */
juce::String downloadAddress (const juce::var& entry);

/** An address and the SHA-256 that belongs to it (empty when none is given). */
struct DownloadSource
{
    juce::String url;
    juce::String checksum;
};

/** The app's own installer from the catalogue's "app" entry: "download" with a text "sha256", or
    else this system's "downloads" entry with this system's "sha256" entry. */
DownloadSource appUpdateSource (const juce::var& app);

/** The SHA-256 this system's download must have ("sha256" -> system key), or empty when the entry
    gives none. */
juce::String expectedChecksum (const juce::var& entry);

/** Empty when the file's SHA-256 equals the expected 64 hexadecimal digits (any letter case),
    otherwise the sentence that tells the user the download is damaged. */
juce::String checkDownload (const juce::File& file, const juce::String& expectedSha256);

/** The name a download is saved under: the address's last path segment with its escapes decoded,
    or fallback when that is empty, "." or "..", or holds a path separator or a control character. */
juce::String downloadFileName (const juce::String& url, const juce::String& fallback);

/** True when the text can serve as a file name as it stands: not empty, not "." or "..", no path
    separator, no white space at either end and no character that a file system rejects. */
bool isPlainFileName (const juce::String& name);

/** "Cache"/"catalog.json" in the data folder: the last catalogue the store delivered. */
juce::File catalogueCacheFile();

/** "Installed" in the data folder, which holds one record per installed product. */
juce::File installRecordsFolder();

/** id".txt" in the records folder: the version recorded when the product was installed. A pass
    over many products works the folder out once and hands it in. */
juce::File installRecordFile (const juce::String& id,
    const juce::File& recordsFolder = installRecordsFolder());

/** Writes a small text file the way every small file of the app is written: UTF-8 without a
    byte-order mark, "\r\n" line ends, the parent folder created first. Failures are silent. */
void writeTextFile (const juce::File& file, const juce::String& text);
} // namespace mirapp
