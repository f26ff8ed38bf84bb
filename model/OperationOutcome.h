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

/** The words for an operation of a kind, each written here alone: the command ("Update"), the step
    underway ("Updating") and what was done ("updated"). */
struct OperationWords
{
    const char* command;
    const char* doing;
    const char* done;
};

inline OperationWords wordsOf (OperationKind kind)
{
    switch (kind)
    {
        case OperationKind::update:
            return { "Update", "Updating", "updated" };
        case OperationKind::reinstall:
            return { "Reinstall", "Reinstalling", "reinstalled" };
        case OperationKind::removal:
            return { "Remove", "Removing", "removed" };
        case OperationKind::install:
            break;
    }
    return { "Install", "Installing", "installed" };
}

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
