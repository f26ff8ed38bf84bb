#pragma once

#include "data/DataFolder.h"
#include "model/JobQueue.h"
#include "model/SharedProgress.h"
#include "store/Catalogue.h"

#include <juce_events/juce_events.h>
#include <optional>

namespace mirapp
{
/** The app's own update: offered when the catalogue shown names a newer app than the one running;
    its installer, named by the kept catalogue, is fetched on the install queue and started. The
    model is made of it; it can be used alone.

    Used on the message thread; a download that ends after it is gone tells nobody. */
class AppUpdate
{
public:
    /** runInstallJob queues a job on the install queue; data holds the kept catalogue and the
        downloads. */
    AppUpdate (JobRunner runInstallJob, DataFolder data);

    /** The version the catalogue shown offers (empty for none), against the one running. */
    void offer (const juce::String& offeredVersion, const juce::String& runningVersion);

    bool available() const { return shown; }
    juce::String version() const { return offered; }
    bool running() const { return updating; }

    /** Fetches the installer in the background and starts it; a second call while one runs does
        nothing. */
    void start();

    /** The shared bar's progress for the update, and its end ({}). */
    std::function<void (SharedProgress)> onProgress;
    /** A line for the status line; error marks a failure. */
    std::function<void (const juce::String& text, bool error)> onReport;
    /** The update ended without starting an installer: running() is false again. */
    std::function<void()> onStopped;
    /** The new app's installer runs; the app is to end so that it can replace it. */
    std::function<void()> onInstallerStarted;
    /** The kept catalogue, where the update is read from, is gone: a fresh one is to be asked for. */
    std::function<void()> onKeptCatalogueMissing;

private:
    /** The app entry's download of the kept catalogue, or nothing with the sentence reported. */
    std::optional<DownloadSource> checkedSource();
    /** The job: fetches the installer and tells the update, if it is still there, how it went. */
    static void fetch (juce::WeakReference<AppUpdate> update, const DownloadSource& source,
        const DataFolder& data);
    void arrived (const juce::String& error, const juce::File& installer);
    void report (const juce::String& text, bool error) const;
    void progress (SharedProgress progress) const;

    JobRunner runInstallJob;
    DataFolder data;
    juce::String offered;
    bool shown = false, updating = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppUpdate)
    JUCE_DECLARE_NON_COPYABLE (AppUpdate)
};
} // namespace mirapp
