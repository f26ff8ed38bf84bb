#include "installer/InstallPipeline.h"

#include "installer/InstallerRunner.h"
#include "store/Catalogue.h"
#include "store/DataFolder.h"
#include "store/Downloader.h"

namespace mirapp
{
juce::File InstallerSource::target() const
{
    return downloads.getChildFile (downloadFileName (url, fallbackName));
}

juce::String fetchInstaller (const InstallerSource& source, const juce::File& unpackFolder,
    std::function<bool (double)> onProgress, juce::File& installer)
{
    const auto target = source.target();
    auto error = download (source.url, target, std::move (onProgress));

    // Nothing downloaded is unpacked or run unless it is what the catalogue vouched for.
    if (error.isEmpty() && source.checksum.isNotEmpty())
        error = checkDownload (target, source.checksum);

    if (error.isNotEmpty())
        return error;

    if (! target.hasFileExtension ("zip"))
    {
        installer = target;
        return {};
    }

    installer = unpackInstaller (target, unpackFolder, error);
    if (error.isEmpty() && installer == juce::File())
        error = noInstallerFound;

    return error;
}

juce::String installProduct (const InstallerSource& source, const juce::File& record,
    const juce::String& version, std::function<bool (double)> onProgress, std::function<void()> onInstalling)
{
    const auto target = source.target();
    const auto unpackFolder = unpackFolderFor (target, source.downloads);

    juce::File installer;
    auto error = fetchInstaller (source, unpackFolder, std::move (onProgress), installer);

    if (error.isEmpty())
    {
        if (onInstalling)
            onInstalling();
        error = runInstallerProgram (installer, true);
    }

    if (error != installerLeftRunning)
    {
        target.deleteFile();
        unpackFolder.deleteRecursively (false);
    }

    if (error.isEmpty())
        writeTextFile (record, version);

    return error;
}
} // namespace mirapp
