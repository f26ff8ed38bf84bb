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

DataFolder DataFolder::ofThisUser()
{
    const auto& placed = placedParent();
    return DataFolder ((placed != juce::File() ? placed : platform::applicationDataDirectory())
                           .getChildFile ("Mirelund Audio"));
}

juce::File dataFolder()
{
    return DataFolder::ofThisUser().folder();
}

void placeDataFolderIn (const juce::File& parent)
{
    placedParent() = parent;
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
