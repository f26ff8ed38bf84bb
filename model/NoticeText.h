#pragma once

#include "model/OperationOutcome.h"

namespace mirapp
{
/** A desktop notification's two lines; empty when there is nothing to say. */
struct Notice
{
    juce::String summary, body;
    bool isEmpty() const { return summary.isEmpty(); }
    bool operator== (const Notice&) const = default;
};

/** The status line's words for an ended operation: the notice's sentence and what to do next
    ("Tapeline Delay is updated to 2.1. Open your DAW..."), "Northgate: the download was cancelled.",
    or the product's name and why it failed. */
juce::String statusLineOf (const OperationOutcome& outcome);

/** What is left for the user once the operation ended ("Restart the computer to finish installing
    Aurora Reverb."), or empty. */
juce::String toFinishLineOf (const OperationOutcome& outcome);

/** The notice for operations that ended together ("Aurora Reverb 1.4.2 is installed.", "3 plug-ins
    updated."). Cancelled ones are left out: the user who cancelled knows. */
Notice noticeOfOperations (const juce::Array<OperationOutcome>& outcomes);

/** The notice for updates a reload found ("2 updates are available."), each named "Name version". */
Notice noticeOfUpdates (const juce::StringArray& found);

/** What a check the user asked for found: "Everything is up to date." only when neither a plug-in
    nor the app itself has an update. */
juce::String updatesLine (int pluginUpdates, bool appUpdate);

/** The status line's words for a part of the data folder that belongs to another account. */
juce::String foreignPartLine (const juce::File& part);

/** The longest body a notice carries; the rest is cut at a word. */
constexpr int noticeBodyLimit = 400;
} // namespace mirapp
