#pragma once

#include "installer/InstallPipeline.h"

#include <atomic>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** How an operation on a product ended. */
enum class OperationResult
{
    done,
    failed,
    cancelled
};

/** One install or removal of a product, as its job runs it. */
struct ProductOperation
{
    bool removal = false;
    InstallerSource source; // its shouldStop is the operation's own: cancelled, or the job asked to exit
    juce::File record;      // the product's install record
    InstallRecord recorded; // what an install writes into it; its scope is whom the installer runs for
    juce::String productId; // whose registered uninstaller a removal runs, where the system keeps them
};

/** What an operation ended with: done, cancelled, or failed with a finished sentence. */
struct ProductOperationEnd
{
    OperationResult result = OperationResult::done;
    juce::String failure;
    bool restartNeeded = false;      // done, and the computer must restart to finish it
    juce::StringArray placedBundles; // the bundles it placed or took away, full paths
};

/** Runs the operation on this thread: the download (its readings told to onProgress, which returns
    false to stop), then onInstallerStarting, then its installer. cancelled (set on another thread)
    or the job asked to exit stops it before its installer runs, and an operation asked to stop that
    did not finish is cancelled, whatever words its last step ended with; once the installer ran,
    its outcome is told as it is, since a Cancel that came too late stopped nothing. Whatever a
    library throws ends it as a failure with a sentence. Blocking: for the install queue. */
ProductOperationEnd runProductOperation (ProductOperation operation, const std::atomic<bool>& cancelled,
    DownloadProgressFunction onProgress, std::function<void()> onInstallerStarting);
} // namespace mirapp
