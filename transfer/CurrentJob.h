#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** True when the thread pool job this runs in (if any) has been asked to exit: the model asks its
    running jobs to when it goes. Long waits on a queue check it so that closing never waits. */
inline bool currentJobShouldExit()
{
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
} // namespace mirapp
