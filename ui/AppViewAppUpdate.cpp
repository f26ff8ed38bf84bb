// The app's own update; writes progress, the update button and the status line, then quits.

#include "installer/InstallPipeline.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"
#include "store/JsonText.h"
#include "ui/AppView.h"

namespace mirapp
{
// Downloads the app's own installer in a job and hands the outcome to appUpdateArrived on the
// message thread, which starts the installer and then asks the app to quit. The job holds the view
// only through a SafePointer, since the view may be destroyed while the download runs. The update
// button stays disabled from the start of the download until a failure enables it again.
void AppView::updateApp()
{
    // The app's entry is read from the cache on disk, not from the catalogue in memory.
    const auto app = parseOutsideJson (catalogueCacheFile(), readLimit::catalogue)[key::app];

    const auto source = appUpdateSource (app);

    if (source.url.isEmpty())
    {
        report ("No app update for this system yet.", true);
        return;
    }

    if (source.checksum.isEmpty() && ! trustedStoreKeys().empty())
    {
        report ("The app update cannot be installed: the catalogue gives no checksum for its download.",
            true);
        return;
    }

    // Both refusals above return before this point, so they leave no disabled button or visible
    // bar to undo.
    updateButton.setEnabled (false);
    progressBar.setTextToDisplay ("Mirelund Audio app");
    progress = 0.0;
    progressBar.setVisible (true);
    resized();
    report ("Downloading the new Mirelund Audio app...", false);

    runJob (
        [view = juce::Component::SafePointer<AppView> (this), source]
        {
            const auto downloads = downloadsFolder();
            juce::File installer;
            const auto error = fetchInstaller (
                { source.url, source.checksum, downloads, "app-installer.bin" }, appUpdateFolder(),
                [view] (const DownloadProgress& reading)
                {
                    // The fraction is worked out in the job and only its value is posted, so
                    // progress is written on the message thread alone.
                    const auto fraction = reading.fraction();
                    juce::MessageManager::callAsync (
                        [view, fraction]
                        {
                            if (view != nullptr)
                                view->progress = fraction;
                        });
                    return jobMayContinue (view);
                },
                installer);

            juce::MessageManager::callAsync (
                [view, error, installer]
                {
                    if (view != nullptr)
                        view->appUpdateArrived (error, installer);
                });
        });
}

void AppView::appUpdateArrived (const juce::String& error, const juce::File& installer)
{
    progressBar.setVisible (false);

    // The installer is started only when the download gave no error, so reaching the failure
    // branch with an empty error means that the start itself failed.
    if (error.isEmpty() && platform::startDetached (installer))
    {
        // A window that vanished without a word would look like a crash: say what happens first.
        report ("The installer of Mirelund Audio " + appUpdateVersion
                    + " is starting; this window closes in a moment.",
            false);
        // The callback captures nothing of the view, so it still works if the view is gone by
        // then.
        juce::Timer::callAfterDelay (quitDelayAfterAppUpdateMs,
            []
            {
                if (auto* app = juce::JUCEApplication::getInstance())
                    app->systemRequestedQuit();
            });
        return;
    }

    updateButton.setEnabled (true);
    report (error.isNotEmpty() ? "App update: " + error
                               : "Could not start the app installer: " + installer.getFullPathName(),
        true);
}
} // namespace mirapp
