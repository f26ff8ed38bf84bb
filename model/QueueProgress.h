#pragma once

#include "model/SharedProgress.h"

namespace mirapp
{
/** The shared bar's arithmetic over the operations queued since it last stood still: which step of
    the queue runs, and how far the whole has come. The model is made of it; it is pure arithmetic. */
class QueueProgress
{
public:
    /** One more operation; with nothing under way before it, the count starts again. */
    void queued (bool nothingUnderway);
    /** One ended. */
    void ended() { ++done; }

    /** The bar for a step of this queue: verb and name of its operation and product, value its own
        part (0 to 1; -1 while its installer runs, which cannot be told). */
    SharedProgress bar (const juce::String& verb, const juce::String& name, double value) const;

    /** The product the bar shows now: a newcomer that waits redraws it as it is. */
    juce::String shownId;

private:
    int size = 0, done = 0;
};
} // namespace mirapp
