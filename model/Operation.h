#pragma once

#include "data/InstallRecord.h"
#include "model/OperationOutcome.h"

#include <atomic>
#include <juce_core/juce_core.h>
#include <memory>

namespace mirapp
{
/** Where an operation on a product stands. */
enum class OperationStep
{
    none,        // no operation has run on the product since the app started
    queued,      // behind another job on the install queue; Cancel takes it out
    downloading, // its download is being fetched; Cancel stops it
    unpacking,   // its download is whole and checked, and is being unpacked; Cancel stops it
    installing,  // its installer runs (or its bundles are placed); nothing can stop it any more
    removing,    // its uninstaller runs (or what was placed is taken away)
    done,
    failed,
    cancelled
};

/** The line a step starts with, before any reading of its own: "Waiting...", "Downloading...". Empty
    for a step that is no operation under way. */
inline juce::String firstLineOf (OperationStep step)
{
    switch (step)
    {
        case OperationStep::queued:
            return "Waiting...";
        case OperationStep::downloading:
            return "Downloading...";
        case OperationStep::unpacking:
            return "Unpacking...";
        case OperationStep::installing:
            return "Installing...";
        case OperationStep::removing:
            return "Removing...";
        case OperationStep::none:
        case OperationStep::done:
        case OperationStep::failed:
        case OperationStep::cancelled:
            break;
    }
    return {};
}

/** One operation on a product, the last one once it has ended: what the card, the details, the
    shared bar, a screen reader and the notice read of it. The model keeps it on the product, by the
    product's id, through a new catalogue. */
struct Operation
{
    OperationKind kind = OperationKind::install;
    OperationStep step = OperationStep::none;
    InstallScope scope = InstallScope::allUsers; // whom it runs, or ran, for

    // While it is under way: the line the card shows ("Downloading 42 % · 12.3 of 29.0 MB · ...")
    // and its own share, which the shared bar shows; -1 while no share can be given.
    juce::String activity;
    double fraction = -1.0;
    juce::int64 size = 0; // the download's length as its answer announced it, once one did

    juce::String failure; // why it failed, a finished sentence, once it has
    bool refused = false; // it failed at the click, for a reason trying again cannot mend

    // Set by Cancel on the message thread, read by the operation's job on the worker.
    std::shared_ptr<std::atomic<bool>> cancelFlag;

    bool underway() const
    {
        return step == OperationStep::queued || step == OperationStep::downloading
               || step == OperationStep::unpacking || step == OperationStep::installing
               || step == OperationStep::removing;
    }

    /** True while Cancel can still stop it. */
    bool cancellable() const
    {
        return step == OperationStep::queued || step == OperationStep::downloading
               || step == OperationStep::unpacking;
    }

    bool failed() const { return step == OperationStep::failed; }
    /** Its failure was a removal's, so trying again removes. */
    bool failedRemoval() const { return failed() && kind == OperationKind::removal; }
    /** What it is doing, as the shared bar names it: "Updating". */
    juce::String verb() const { return wordsOf (kind).doing; }
};
} // namespace mirapp
