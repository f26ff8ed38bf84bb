#include "store/DataFolder.h"

#include "platform/Platform.h"

namespace mirapp
{
juce::File dataFolder()
{
    return platform::applicationDataDirectory().getChildFile ("Mirelund Audio");
}

juce::File accountFile()
{
    return dataFolder().getChildFile ("account.json");
}

juce::File serverFile()
{
    return dataFolder().getChildFile ("server.txt");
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

bool writeTextFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithText (text, false, false, "\r\n");
}
} // namespace mirapp
