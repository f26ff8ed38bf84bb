#include "model/QueueProgress.h"

namespace mirapp
{
void QueueProgress::queued (bool nothingUnderway)
{
    if (nothingUnderway)
        done = size = 0;
    ++size;
}

SharedProgress QueueProgress::bar (const juce::String& verb, const juce::String& name, double value) const
{
    // The bar covers the whole queue; an installer that runs counts its step as done for the whole.
    const auto whole =
        size > 1 ? ((double) done + juce::jlimit (0.0, 1.0, value < 0.0 ? 1.0 : value)) / (double) size
                 : value;
    return { true, verb, name, juce::jmin (done + 1, size), juce::jmax (1, size), value, whole };
}
} // namespace mirapp
