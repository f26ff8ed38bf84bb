/*
 * Carries out one install or removal on the calling thread and turns whatever happens into a
 * single result. The work returns an empty string for success or a sentence for failure, and
 * exceptions become sentences too. The same stop test reaches the installer source and the
 * progress callback, while a flag raised as the installer starts decides whether a cancel may
 * still count.
 */
#include "installer/ProductOperation.h"

#include "transfer/CurrentJob.h"

namespace mirapp
{
namespace
{
/** What work gives back, or, whatever a library throws from inside it, a sentence: the operation
    still ends with one outcome, and its queue goes on. */
juce::String endingWithASentence (const std::function<juce::String()>& work)
{
    try
    {
        return work();
    }
    catch (const std::exception& e)
    {
        return "It stopped unexpectedly (" + juce::String (e.what()) + ").";
    }
    catch (...)
    {
        return "It stopped unexpectedly.";
    }
}
} // namespace

ProductOperationEnd runProductOperation (ProductOperation operation, const std::atomic<bool>& cancelled,
    DownloadProgressFunction onProgress, std::function<void()> onInstallerStarting)
{
    const auto stopAsked = [&cancelled] { return cancelled.load() || currentJobShouldExit(); };
    if (cancelled.load())
        return { OperationResult::cancelled, {}, false, {} };

    operation.source.shouldStop = stopAsked;
    const auto progress = [&] (const DownloadProgress& reading)
    { return (! onProgress || onProgress (reading)) && ! stopAsked(); };
    // Raised just before onInstallerStarting is called; from then on an error is reported as
    // failed even when cancelled is set.
    bool installerStarted = false;
    const auto starting = [&]
    {
        installerStarted = true;
        if (onInstallerStarting)
            onInstallerStarting();
    };

    ProgramEnd end;
    const auto error = endingWithASentence (
        [&]
        {
            return operation.removal ? removeProduct (operation.productId, operation.source, operation.record,
                       operation.recorded.scope, progress, starting, &end)
                                     : installProduct (operation.source, operation.record, operation.recorded,
                                         progress, starting, &end, operation.productId);
        });

    // Success is tested before cancelled, so a cancel that arrives once the work has succeeded
    // still yields done.
    if (error.isEmpty())
        return { OperationResult::done, {}, end.restartNeeded, end.placedBundles };
    if (cancelled.load() && ! installerStarted)
        return { OperationResult::cancelled, {}, false, {} };
    return { OperationResult::failed, error, false, {} };
}
} // namespace mirapp
