#include "model/AppUpdate.h"

#include "data/DataFolder.h"
#include "data/ShownPath.h"
#include "installer/InstallPipeline.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueCache.h"
#include "store/CatalogueSignature.h"
#include "store/Version.h"
#include "transfer/CurrentJob.h"

namespace mirapp
{
namespace
{
/** The bar during the app's update: the app's name over it, the part done in the bar alone. */
SharedProgress appUpdateProgress (double fraction)
{
    return { true, {}, "Mirelund Audio app", 1, 1, -1.0, fraction };
}
} // namespace

AppUpdate::AppUpdate (JobRunner runner, DataFolder folder)
    : runInstallJob (std::move (runner))
    , data (std::move (folder))
{
}

void AppUpdate::offer (const juce::String& offeredVersion, const juce::String& runningVersion)
{
    offered = offeredVersion;
    shown = offered.isNotEmpty() && isNewerVersion (offered, runningVersion);
}

std::optional<DownloadSource> AppUpdate::checkedSource()
{
    // The app's entry is read from the kept catalogue, checked as it was at start, not from the
    // catalogue in memory.
    const auto cached = readCatalogueCache (data);
    if (cached.problem.isNotEmpty())
    {
        report (cached.problem, true);
        return std::nullopt;
    }
    if (cached.catalogue.isVoid())
    {
        // Asked for first, so that the sentence stays until the answer.
        if (onKeptCatalogueMissing)
            onKeptCatalogueMissing();
        report ("The app's update could not be read, because the catalogue kept on this computer is gone; "
                "it is being fetched again, then try once more.",
            true);
        return std::nullopt;
    }
    const auto source = appUpdateSource (cached.catalogue[key::app]);
    if (source.url.isEmpty())
    {
        report ("No app update for this system yet.", true);
        return std::nullopt;
    }
    if (unvouchedDownload (source.checksum, data))
    {
        report ("The app update cannot be installed: the catalogue gives no checksum for its download.",
            true);
        return std::nullopt;
    }
    return source;
}

void AppUpdate::start()
{
    if (updating)
        return;
    const auto source = checkedSource();
    if (! source)
        return;

    updating = true;
    progress (appUpdateProgress (0.0));
    report ("Downloading the new Mirelund Audio app...", false);
    runInstallJob ([update = juce::WeakReference<AppUpdate> (this), source = *source, data = data]
        { fetch (update, source, data); },
        {});
}

void AppUpdate::fetch (juce::WeakReference<AppUpdate> update, const DownloadSource& source,
    const DataFolder& data)
{
    const InstallerSource download { source.url, source.checksum, data.downloadsFolder(),
        downloadNameFor ("app-installer") };
    juce::File installer;
    const auto error = fetchInstaller (
        download, data.appUpdateFolder(),
        [update] (const DownloadProgress& reading)
        {
            const auto fraction = reading.fraction();
            juce::MessageManager::callAsync (
                [update, fraction]
                {
                    if (auto* u = update.get())
                        u->progress (appUpdateProgress (fraction));
                });
            // Going away, the model asks the download to stop at the next block.
            return ! currentJobShouldExit();
        },
        installer);

    juce::MessageManager::callAsync (
        [update, error, installer]
        {
            if (auto* u = update.get())
                u->arrived (error, installer);
        });
}

void AppUpdate::arrived (const juce::String& error, const juce::File& installer)
{
    progress ({});

    if (error.isEmpty() && platform::startDetached (installer))
    {
        // A window that vanished without a word would look like a crash: say what happens first.
        report ("The installer of Mirelund Audio " + offered
                    + " is starting; this window closes in a moment.",
            false);
        if (onInstallerStarted)
            onInstallerStarted();
        return;
    }

    updating = false;
    if (onStopped)
        onStopped();
    report (error.isNotEmpty() ? "App update: " + error
                               : "Could not start the app installer: " + shownPath (installer),
        true);
}

void AppUpdate::report (const juce::String& text, bool error) const
{
    if (onReport)
        onReport (text, error);
}

void AppUpdate::progress (SharedProgress shared) const
{
    if (onProgress)
        onProgress (std::move (shared));
}
} // namespace mirapp
