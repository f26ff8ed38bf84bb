#include "store/Catalogue.h"

#include "platform/Platform.h"
#include "store/DataFolder.h"

#include <juce_cryptography/juce_cryptography.h>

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

juce::String downloadAddress (const juce::var& entry)
{
    return entry[key::downloads][systemKey()].toString();
}

juce::String expectedChecksum (const juce::var& entry)
{
    return entry["sha256"][systemKey()].toString().trim();
}

DownloadSource appUpdateSource (const juce::var& app)
{
    // The checksum follows the address it was given for.
    if (const auto url = app["download"].toString(); url.isNotEmpty())
        return { url, app["sha256"].isString() ? app["sha256"].toString().trim() : juce::String() };

    return { downloadAddress (app), expectedChecksum (app) };
}

juce::String checkDownload (const juce::File& file, const juce::String& expectedSha256)
{
    if (juce::SHA256 (file).toHexString().equalsIgnoreCase (expectedSha256))
        return {};

    return "The download is damaged (its checksum does not match). Please try again.";
}

juce::String downloadFileName (const juce::String& url, const juce::String& fallback)
{
    const juce::URL address (url);
    const auto escaped = address.getFileName();

    // A decoded %00 would end the text early, so escaped control characters are caught before decoding.
    for (int at = escaped.indexOfChar ('%'); at >= 0; at = escaped.indexOfChar (at + 1, '%'))
    {
        const auto digits = escaped.substring (at + 1, at + 3);
        const auto code = digits.getHexValue32();
        if (digits.length() == 2 && digits.containsOnly ("0123456789abcdefABCDEF")
            && (code < 0x20 || code == 0x7f))
            return fallback;
    }

    // Without a path JUCE hands back the host name, which is no file name.
    const auto name =
        address.getSubPath().isEmpty() ? juce::String() : juce::URL::removeEscapeChars (escaped);

    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
        return fallback;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return fallback;

    return name;
}

bool isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.trim() != name)
        return false;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f || juce::String ("/\\<>:\"|?*").containsChar (c))
            return false;

    return true;
}

juce::File catalogueCacheFile()
{
    return dataFolder().getChildFile ("Cache").getChildFile ("catalog.json");
}

juce::File installRecordsFolder()
{
    return dataFolder().getChildFile ("Installed");
}

juce::File installRecordFile (const juce::String& id, const juce::File& recordsFolder)
{
    return recordsFolder.getChildFile (id + ".txt");
}

void writeTextFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, "\r\n");
}
} // namespace mirapp
