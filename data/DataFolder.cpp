#include "data/DataFolder.h"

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

bool readDataFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
{
    // Whoever made the file or its folder wrote what it says.
    content.reset();
    return platform::ownedByThisUser (file) && platform::ownedByThisUser (file.getParentDirectory())
           && platform::readSmallFile (file, maxBytes, content);
}

juce::String readTextFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;
    if (! readDataFile (file, maxBytes, bytes))
        return {};
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

juce::File firstForeignPart (const DataFolder& data)
{
    juce::Array<juce::File> parts { data.folder() };
    for (const auto& folder :
        { data.folder(), data.installRecordsFolder(), data.cacheFolder(), data.downloadsFolder() })
        if (platform::ownedByThisUser (folder))
            parts.addArray (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                juce::File::FollowSymlinks::no));

    for (const auto& part : parts)
        if (! platform::ownedByThisUser (part))
            return part;
    return {};
}

namespace
{
/** Makes the folder owner-only when it is missing, with its missing parents; one that is there
    already was chosen by someone else and is left as it is. */
bool makeMissingFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    return (parent == folder || makeMissingFolder (parent)) && platform::makePrivateFolder (folder);
}
} // namespace

bool makeFolder (const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();
    return (parent == folder || makeMissingFolder (parent)) && platform::makePrivateFolder (folder);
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
