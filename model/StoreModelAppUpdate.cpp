// The app's own update; writes the shared progress and the status line, and tells the application
// once the new installer runs.

#include "installer/InstallPipeline.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueCache.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"
#include "store/JsonText.h"
#include "store/ShownPath.h"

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

void StoreModel::updateApp()
{
    if (appUpdating)
        return;

    // The app's entry is read from the kept catalogue, checked as it was at start, not from the
    // catalogue in memory.
    const auto cached = readCatalogueCache();
    if (cached.problem.isNotEmpty())
    {
        report (cached.problem, true);
        return;
    }
    const auto app = cached.catalogue[key::app];

    const auto source = appUpdateSource (app);

    if (source.url.isEmpty())
    {
        report ("No app update for this system yet.", true);
        return;
    }

    if (source.checksum.isEmpty() && trustedStoreKeys().signatureRequired())
    {
        report ("The app update cannot be installed: the catalogue gives no checksum for its download.",
            true);
        return;
    }

    appUpdating = true;
    setProgress (appUpdateProgress (0.0));
    report ("Downloading the new Mirelund Audio app...", false);

    runInstallJob (
        [model = juce::WeakReference<StoreModel> (this), source]
        {
            const InstallerSource download { source.url, source.checksum, downloadsFolder(),
                downloadNameFor ("app-installer") };
            juce::File installer;
            const auto error = fetchInstaller (
                download, appUpdateFolder(),
                [model] (const DownloadProgress& reading)
                {
                    const auto fraction = reading.fraction();
                    juce::MessageManager::callAsync (
                        [model, fraction]
                        {
                            if (auto* m = model.get())
                                m->setProgress (appUpdateProgress (fraction));
                        });
                    return jobMayContinue();
                },
                installer);

            // A download that failed (its checksum, for one) is of no use to anyone: gone at once.
            if (error.isNotEmpty())
            {
                download.target().deleteFile();
                platform::deleteTree (appUpdateFolder());
            }

            juce::MessageManager::callAsync (
                [model, error, installer]
                {
                    if (auto* m = model.get())
                        m->appUpdateArrived (error, installer);
                });
        });
}

void StoreModel::appUpdateArrived (const juce::String& error, const juce::File& installer)
{
    setProgress ({});

    if (error.isEmpty() && platform::startDetached (installer))
    {
        // A window that vanished without a word would look like a crash: say what happens first.
        report ("The installer of Mirelund Audio " + offeredAppVersion
                    + " is starting; this window closes in a moment.",
            false);
        if (onAppInstallerStarted)
            onAppInstallerStarted();
        return;
    }

    appUpdating = false;
    tell ([] (Listener& l) { l.progressChanged(); });
    report (error.isNotEmpty() ? "App update: " + error
                               : "Could not start the app installer: " + shownPath (installer),
        true);
}
} // namespace mirapp
