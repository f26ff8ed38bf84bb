// Installing, updating, removing and cancelling through the install pipeline; writes activity,
// phase, progress and the status line.

#include "installer/InstallPipeline.h"
#include "model/DownloadMeter.h"
#include "model/ProductFilter.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/CurrentJob.h"
#include "store/DataFolder.h"
#include "ui/AppView.h"

namespace mirapp
{
namespace
{
using ViewPointer = juce::Component::SafePointer<AppView>;

const juce::String dot = juce::String (" ") + juce::String::charToString (0xb7) + " ";

/** Shows the product's phase and activity text on its card and the progress value on the bar. */
void postActivity (const ViewPointer& view, const juce::String& id, ProductPhase phase,
    const juce::String& text, double value)
{
    juce::MessageManager::callAsync (
        [view, id, phase, text, value]
        {
            if (view == nullptr)
                return;

            const auto index = view->indexOf (id);

            if (index >= 0)
            {
                auto& record = view->productStates.getReference (index);
                record.activity = text;
                record.phase = phase;
                if (auto* card = view->cards[index])
                    card->set (record);
            }
            view->showOnSharedBar (id, value);

            if (view->onActivity)
                view->onActivity (id, text, value);
        });
}

constexpr const char* cancelledMessage = "Cancelled.";
} // namespace

bool AppView::jobMayContinue (const juce::Component::SafePointer<AppView>& view)
{
    // The destructor asks the running job to stop, so a download ends at the next block instead of
    // holding up the closing window until the view is finally gone.
    return view != nullptr && ! currentJobShouldExit();
}

void AppView::install (int index)
{
    startOperation (index, Operation::install);
}

void AppView::remove (int index)
{
    startOperation (index, Operation::remove);
}

void AppView::cancel (int index)
{
    if (! juce::isPositiveAndBelow (index, productStates.size()))
        return;

    auto& record = productStates.getReference (index);
    if (! record.cancellable() || record.cancelled == nullptr)
        return;

    // The job sees this at its next block, or before it starts when it still waits.
    record.cancelled->store (true);
    record.activity = "Cancelling...";
    if (auto* card = cards[index])
        card->set (record);
}

void AppView::showOnSharedBar (const juce::String& id, double value)
{
    const auto index = indexOf (id);
    if (index < 0)
        return;
    barProductId = id;
    barValue = value;

    // The bar covers the whole queue; its label says which step of it the bar is at.
    const auto& record = productStates.getReference (index);
    const auto step = juce::jmin (queueDone + 1, queueSize);
    juce::String label = record.operationVerb;
    if (queueSize > 1)
        label << " " << step << " of " << queueSize;
    label << dot << record.info[key::name].toString();
    if (value >= 0.0)
        label << dot << juce::roundToInt (juce::jlimit (0.0, 1.0, value) * 100.0) << " %";

    progressBarText = label;
    progressBar.setTextToDisplay (label);
    if (queueSize > 1)
        progress =
            ((double) queueDone + juce::jlimit (0.0, 1.0, value < 0.0 ? 1.0 : value)) / (double) queueSize;
    else
        progress = value;
}

void AppView::updateAll()
{
    for (int i = 0; i < productStates.size(); ++i)
    {
        const auto& record = productStates.getReference (i);
        if (hasUpdate (record) && record.phase == ProductPhase::idle)
            install (i);
    }
}

void AppView::startOperation (int index, Operation operation)
{
    if (! juce::isPositiveAndBelow (index, productStates.size()))
        return;

    auto& record = productStates.getReference (index);
    if (record.phase != ProductPhase::idle)
        return;

    const auto url = downloadAddress (record.info);
    const auto name = record.info[key::name].toString();

    if (url.isEmpty())
    {
        report ("There is no " + platform::systemWord() + " download of " + name + " yet.", true);
        return;
    }

    const auto id = record.info[key::id].toString();
    // A product without a version is still recorded, so that it shows as installed.
    const auto version = record.info[key::version].toString();
    const auto recorded = version.isNotEmpty() ? version : juce::String ("0");
    const auto checksum = expectedChecksum (record.info);

    // A signed catalogue vouches for a download only through its checksum.
    if (checksum.isEmpty() && ! trustedStoreKeys().empty())
    {
        report (name + " cannot be installed: the catalogue gives no checksum for its download.", true);
        return;
    }

    const bool reinstall = record.installedVersion.isNotEmpty() && record.installedVersion == version;
    const auto cancelled = std::make_shared<std::atomic<bool>> (false);

    // The shared bar covers every operation queued since it last stood still.
    bool queueRunning = false;
    for (const auto& other : productStates)
        queueRunning = queueRunning || other.phase != ProductPhase::idle;
    if (! queueRunning)
        queueDone = queueSize = 0;
    ++queueSize;
    record.operationVerb = operation == Operation::remove ? "Removing"
                           : reinstall                    ? "Reinstalling"
                           : hasUpdate (record)           ? "Updating"
                                                          : "Installing";

    // Behind another job it only waits, and says so until its own turn comes.
    const bool waits = pool.getNumJobs() > 0;
    record.phase = waits ? ProductPhase::waiting : ProductPhase::downloading;
    record.activity = waits ? "Waiting..." : "Downloading...";
    record.cancelled = cancelled;
    refreshLocal();

    progressBar.setVisible (true);
    // The running step's label counts the newcomer at once.
    if (waits)
        showOnSharedBar (barProductId, barValue);
    else
        showOnSharedBar (id, 0.0);
    updateAllButton.setEnabled (false);
    resized();

    runJob (
        [view = ViewPointer (this), clock = clock, operation, url, id, name, version, recorded, checksum,
            reinstall, cancelled]
        {
            juce::String error;

            if (cancelled->load())
            {
                error = cancelledMessage;
            }
            else
            {
                postActivity (view, id, ProductPhase::downloading, "Downloading...", 0.0);

                DownloadMeter meter;
                const auto onProgress = [&] (const DownloadProgress& reading)
                {
                    if (meter.update (reading, clock()))
                        postActivity (view, id, ProductPhase::downloading, meter.text(), reading.fraction());
                    return jobMayContinue (view) && ! cancelled->load();
                };
                const InstallerSource source { url, checksum, downloadsFolder(), id + ".bin",
                    [&] { return ! jobMayContinue (view) || cancelled->load(); } };

                if (operation == Operation::remove)
                    error = removeProduct (source, installRecordFile (id), onProgress,
                        [&] { postActivity (view, id, ProductPhase::running, "Removing...", -1.0); });
                else
                    error = installProduct (source, installRecordFile (id), recorded, onProgress,
                        [&] { postActivity (view, id, ProductPhase::running, "Installing...", -1.0); });
            }

            juce::MessageManager::callAsync (
                [view, operation, id, name, version, error, reinstall, cancelled]
                {
                    if (view == nullptr)
                        return;

                    if (const auto position = view->indexOf (id); position >= 0)
                    {
                        auto& finished = view->productStates.getReference (position);
                        finished.activity = {};
                        finished.phase = ProductPhase::idle;
                        finished.cancelled.reset();
                    }

                    // The bar is shared: it stays while another product still has work under way.
                    ++view->queueDone;
                    bool othersBusy = false;
                    for (const auto& other : view->productStates)
                        othersBusy = othersBusy || other.activity.isNotEmpty();
                    view->progressBar.setVisible (othersBusy);
                    view->updateAllButton.setEnabled (! othersBusy);

                    const auto named = name + (version.isNotEmpty() ? " " + version : juce::String());
                    if (error == cancelledMessage && cancelled->load())
                        view->report (name + ": " + cancelledMessage, false);
                    else if (error.isNotEmpty())
                        view->report (name + ": " + error, true);
                    else if (operation == Operation::remove)
                        view->report (name + " was removed.", false);
                    else if (reinstall)
                        view->report (named + " was reinstalled.", false);
                    else
                        view->report (
                            named
                                + " is installed. Open your DAW and rescan plug-ins if it does not show up.",
                            false);

                    view->refreshLocal();
                });
        });
}
} // namespace mirapp
