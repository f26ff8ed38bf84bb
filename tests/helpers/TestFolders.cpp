/*
 * Gives tests uniquely named temporary folders and a data folder of their own, and reads back what
 * ends up on disk. The data folder's place is state shared by the whole process: ScopedDataFolder
 * sets it, and pointStoreAt writes wherever it points at that moment, so the object has to exist
 * before a test names a store.
 */
#include "TestFolders.h"

#include "TestPlatform.h"
#include "data/DataFolder.h"

namespace mirtest
{
TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("mirelund-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

// The paths can be built from temp because it is declared before them. The Downloads folder itself
// is not created here.
InstallPlaces::InstallPlaces()
    : downloads (temp.folder.getChildFile ("Downloads"))
    , record (temp.folder.getChildFile ("Installed/verb.txt"))
{
    record.getParentDirectory().createDirectory();
}

juce::StringArray treeBelow (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*",
             juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    // Directory listings come in no fixed order, so sorting makes results comparable.
    paths.sort (false);
    return paths;
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

void pointStoreAt (const juce::String& text)
{
    mirapp::dataFolder().createDirectory();
    mirapp::dataFolder().getChildFile ("server.txt").replaceWithText (text);
}

void pointStoreNowhere()
{
    // Port 9 on loopback: nothing listens, so a stray request fails at once and never leaves the
    // machine.
    pointStoreAt ("http://127.0.0.1:9");
}

std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock mb;
    file.loadFileAsData (mb);
    // Passing the length keeps NUL bytes inside the data.
    return std::string ((const char*) mb.getData(), mb.getSize());
}

ScopedDataFolder::ScopedDataFolder()
    : configHome (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("mirelund-config-" + juce::Uuid().toString()))
    , previous (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
{
    configHome.createDirectory();
    // This process's data folder on every system; the variable for the programs it starts (Linux).
    mirapp::placeDataFolderIn (configHome);
    setEnvironment ("XDG_CONFIG_HOME", configHome.getFullPathName());
    // Has to come after placeDataFolderIn, as it writes into the current data folder.
    pointStoreNowhere();
}

ScopedDataFolder::~ScopedDataFolder()
{
    mirapp::placeDataFolderIn ({});
    // If the variable was unset or empty before, this removes it.
    setEnvironment ("XDG_CONFIG_HOME", previous);
    configHome.deleteRecursively();
}

juce::File ScopedDataFolder::folder() const
{
    return mirapp::dataFolder();
}
} // namespace mirtest
