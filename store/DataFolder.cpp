#include "store/DataFolder.h"

#include "platform/Platform.h"

namespace mirapp
{
namespace
{
juce::File& placedParent()
{
    static juce::File parent;
    return parent;
}
} // namespace

juce::File dataFolder()
{
    const auto& placed = placedParent();
    return (placed != juce::File() ? placed : platform::applicationDataDirectory())
        .getChildFile ("Mirelund Audio");
}

void placeDataFolderIn (const juce::File& parent)
{
    placedParent() = parent;
}

juce::File accountFile()
{
    return dataFolder().getChildFile ("account.json");
}

juce::File serverFile()
{
    return dataFolder().getChildFile ("server.txt");
}

juce::File trustedKeysFile()
{
    return dataFolder().getChildFile ("trusted-keys.txt");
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

juce::File sortChoiceFile()
{
    return dataFolder().getChildFile ("sort.txt");
}

juce::File windowStateFile()
{
    return dataFolder().getChildFile ("window.txt");
}

juce::File downloadsFolder()
{
    return dataFolder().getChildFile ("Downloads");
}

juce::File appUpdateFolder()
{
    return downloadsFolder().getChildFile ("app-update");
}

juce::String readTextFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;
    if (! platform::readSmallFile (file, maxBytes, bytes))
        return {};
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

bool makeFolder (const juce::File& folder)
{
    const auto data = dataFolder();
    const bool inData = folder == data || folder.isAChildOf (data);

    // A folder elsewhere that is there already was chosen by someone else; it is left as it is.
    if (! inData && folder.isDirectory())
        return true;

    // From the data folder down every folder is made owner-only (or narrowed to it); above it,
    // missing folders are made as they come.
    const auto parent = folder.getParentDirectory();
    const bool parentThere =
        inData && folder != data ? makeFolder (parent) : parent.createDirectory().wasOk();
    return parentThere && platform::makePrivateFolder (folder);
}

bool writeTextFile (const juce::File& file, const juce::String& text)
{
    // The same bytes that File::replaceWithText would write: UTF-8, no byte-order mark, "\r\n".
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");
    return makeFolder (file.getParentDirectory())
           && platform::writePrivateFile (file, bytes.getMemoryBlock());
}
} // namespace mirapp
