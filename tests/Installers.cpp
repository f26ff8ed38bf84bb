#include "Installers.h"

#include <cstdlib>

namespace mirtest
{
juce::String installerScript (int exitCode)
{
    return "#!/bin/sh\n"
           "{ echo \"ran $0\"; echo \"args $#\"; for a in \"$@\"; do echo \"arg [$a]\"; done; } >> \"$MIRELUND_TEST_LOG\"\n"
           "exit "
           + juce::String (exitCode) + "\n";
}

void writeScript (const juce::File& file, const juce::String& text)
{
    // Unix line ends are asked for because JUCE writes "\r\n" by default, and a carriage return
    // after "#!/bin/sh" would keep the script from starting.
    file.replaceWithText (text, false, false, "\n");
    file.setExecutePermission (true);
}

void writeZip (const juce::File& zip, const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [path, content] : entries)
        builder.addEntry (
            new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 9, path,
            juce::Time::getCurrentTime());

    // FileOutputStream appends to an existing file, so an old archive has to go first.
    zip.deleteFile();
    zip.getParentDirectory().createDirectory();
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
}

std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock mb;
    file.loadFileAsData (mb);
    return std::string ((const char*) mb.getData(), mb.getSize());
}

InstallerLog::InstallerLog (const juce::File& folder)
    : file (folder.getChildFile ("installer.log"))
{
    ::setenv ("MIRELUND_TEST_LOG", file.getFullPathName().toRawUTF8(), 1);
}

InstallerLog::~InstallerLog()
{
    ::unsetenv ("MIRELUND_TEST_LOG");
}

juce::StringArray InstallerLog::lines() const
{
    juce::StringArray result;
    file.readLines (result);
    result.removeEmptyStrings();
    return result;
}
} // namespace mirtest
