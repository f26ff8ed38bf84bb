// Plug-in installation through the install pipeline; writes activity, progress, the status line.

#include "installer/InstallPipeline.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CurrentJob.h"
#include "store/DataFolder.h"
#include "ui/AppView.h"

namespace mirapp
{
namespace
{
using ViewPointer = juce::Component::SafePointer<AppView>;

/** Shows the product's activity text on its card and the progress value on the bar. */
void postActivity (const ViewPointer& view, const juce::String& id, const juce::String& text, double value)
{
    juce::MessageManager::callAsync (
        [view, id, text, value]
        {
            if (view == nullptr)
                return;

            view->progress = value;
            const auto index = view->indexOf (id);

            if (index >= 0)
            {
                auto& record = view->productStates.getReference (index);
                record.activity = text;
                if (auto* card = view->cards[index])
                    card->set (record);
            }

            if (view->onActivity)
                view->onActivity (id, text, value);
        });
}
} // namespace

bool AppView::jobMayContinue (const juce::Component::SafePointer<AppView>& view)
{
    // The destructor asks the running job to stop, so a download ends at the next block instead of
    // holding up the closing window until the view is finally gone.
    return view != nullptr && ! currentJobShouldExit();
}

void AppView::install (int index)
{
    if (! juce::isPositiveAndBelow (index, productStates.size()))
        return;

    auto& record = productStates.getReference (index);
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
    const bool reinstall = record.installedVersion.isNotEmpty() && record.installedVersion == version;

    // Behind another job it only waits, and says so until its own turn comes.
    record.activity = pool.getNumJobs() > 0 ? "Waiting..." : "Downloading...";
    refreshLocal();

    progress = 0.0;
    progressBar.setVisible (true);
    resized();

    runJob (
        [view = ViewPointer (this), url, id, name, version, recorded, checksum, reinstall]
        {
            postActivity (view, id, "Downloading...", 0.0);

            int lastPercent = -1;
            const auto error = installProduct (
                { url, checksum, downloadsFolder(), id + ".bin" }, installRecordFile (id), recorded,
                [&] (double fraction)
                {
                    const auto percent = (int) (fraction * 100.0);
                    if (percent != lastPercent)
                    {
                        lastPercent = percent;
                        postActivity (view, id, "Downloading " + juce::String (percent) + " %", fraction);
                    }
                    return jobMayContinue (view);
                },
                [&] { postActivity (view, id, "Installing...", -1.0); });

            juce::MessageManager::callAsync (
                [view, id, name, version, error, reinstall]
                {
                    if (view == nullptr)
                        return;

                    const auto position = view->indexOf (id);
                    if (position >= 0)
                        view->productStates.getReference (position).activity = {};

                    // The bar is shared: it stays while another product still has work under way.
                    bool othersBusy = false;
                    for (const auto& other : view->productStates)
                        othersBusy = othersBusy || other.activity.isNotEmpty();
                    view->progressBar.setVisible (othersBusy);

                    const auto named = name + (version.isNotEmpty() ? " " + version : juce::String());
                    if (error.isEmpty() && reinstall)
                        view->report (named + " was reinstalled.", false);
                    else if (error.isEmpty())
                        view->report (
                            named
                                + " is installed. Open your DAW and rescan plug-ins if it does not show up.",
                            false);
                    else
                        view->report (name + ": " + error, true);

                    view->refreshLocal();
                });
        });
}
} // namespace mirapp
