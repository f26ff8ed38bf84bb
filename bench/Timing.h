#pragma once

#include <juce_core/juce_core.h>

namespace mirbench
{
/** How long the work takes, in seconds. */
inline double secondsFor (const std::function<void()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}
} // namespace mirbench
