#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** True when the thread pool job this runs in (if any) has been asked to exit: the view asks its
    running job to when it closes. Long waits on the worker check it so that closing never waits. */
inline bool currentJobShouldExit()
{
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
} // namespace mirapp
