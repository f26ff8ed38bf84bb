/*
 * Takes a downloaded installer from archive to finished run. A zip is unpacked into its own folder
 * and searched for a program of the system's pattern, while other files are started as they are.
 * The run is elevated and blocks until the program ends, and its outcome comes back as a sentence
 * for the user, empty for success.
 */
#include "installer/InstallerRunner.h"

#include "installer/Platform.h"

namespace mirapp
{
juce::File unpackFolderFor (const juce::File& archive, const juce::File& folder)
{
    // Only the last extension goes: "synth-1.2.zip" unpacks into "synth-1.2-unpacked".
    return folder.getChildFile (archive.getFileNameWithoutExtension() + "-unpacked");
}

juce::File unpackInstaller (const juce::File& archive, const juce::File& unpackFolder, juce::String& error)
{
    // Emptied first, since the search below would also find an installer left by an earlier
    // unpacking.
    unpackFolder.deleteRecursively (false);
    unpackFolder.createDirectory();

    juce::ZipFile zip (archive);

    // juce::ZipFile reports a file it cannot read as having no entries, so this covers a damaged
    // download as well as an empty archive.
    if (zip.getNumEntries() == 0)
    {
        error = "The download is not a valid zip file.";
        return {};
    }

    const auto result = zip.uncompressTo (unpackFolder, true);

    if (result.failed())
    {
        error = "Could not unpack: " + result.getErrorMessage();
        return {};
    }

    const auto found = unpackFolder.findChildFiles (juce::File::findFiles, true, platform::installerPattern(),
        juce::File::FollowSymlinks::yes);
    // An empty File with error unset means the archive unpacked but holds no installer;
    // runInstaller tells the two cases apart.
    return found.isEmpty() ? juce::File() : found.getFirst();
}

juce::String runInstaller (const juce::File& archive, const juce::File& folder, bool silent)
{
    auto installer = archive;

    if (archive.hasFileExtension ("zip"))
    {
        juce::String error;
        installer = unpackInstaller (archive, unpackFolderFor (archive, folder), error);

        if (error.isNotEmpty())
            return error;

        if (! installer.exists())
            return "The download has no installer for this system.";
    }

    const auto parameters = silent ? platform::silentParameter() : juce::String();

    unsigned long exitCode = 1;
    const auto started = mirelundRunElevatedAndWait (installer.getFullPathName().toWideCharPointer(),
        parameters.toWideCharPointer(), &exitCode);

    if (started == 1)
        return "The installation was cancelled (administrator rights are needed to install plug-ins).";

    if (started != 0)
        return "Could not start the installer.";

    // The cast shows codes from 0x80000000 up as negative numbers: 0xFFFFFFFF reads -1, while 1603
    // stays 1603.
    if (exitCode != 0)
        return "The installer stopped with error " + juce::String ((int) (juce::uint32) exitCode) + ".";

    return {};
}
} // namespace mirapp
