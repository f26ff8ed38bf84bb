#pragma once

#include "installer/ProductOperation.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What an operation on a product set out to do. */
enum class OperationKind
{
    install,
    update,
    reinstall,
    removal
};

/** How an operation on a product ended, with the product's names as they were when it was queued. */
struct OperationOutcome
{
    using Result = OperationResult;

    juce::String id, name, version;
    OperationKind kind = OperationKind::install;
    Result result = Result::done;
    juce::String failure;            // why it failed, a finished sentence; empty unless it did
    bool restartNeeded = false;      // done, and the computer must restart to finish it
    juce::StringArray placedBundles; // the bundles the app placed or took away, full paths
};
} // namespace mirapp
