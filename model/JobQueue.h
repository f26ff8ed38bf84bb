#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace mirapp
{
/** Queues a job, under a name, on a queue the caller does not own: how a part of the model reaches
    the model's queues. */
using JobRunner = std::function<void (std::function<void()> job, const juce::String& name)>;

/** Jobs run one after another on a background thread that exists only while there are jobs: a
    JUCE pool thread with nothing to do still wakes twice a second to look for work, and an app left
    alone should not wake at all. Used from the message thread; the thread is let go there once the
    last job has finished. */
class JobQueue
{
public:
    JobQueue();
    ~JobQueue();

    /** Queues the job under a name that selectors and stop checks can see. */
    void add (std::function<void()> job, const juce::String& name = {});

    /** How many jobs are queued or running. */
    int size() const;

    /** 1 while the queue has its thread, else 0. */
    int threads() const;

    /** Removes the queued jobs the selector picks (all without one) and asks a running one to
        stop; waits up to timeoutMs for it. Returns false when it is still running. */
    bool removeAll (int timeoutMs, juce::ThreadPool::JobSelector* selector = nullptr);

    /** Lets the thread go when no job is left; each job asks for it as it goes. */
    void releaseWhenIdle();

private:
    std::unique_ptr<juce::ThreadPool> pool;
    juce::WeakReference<JobQueue> self; // made on this thread, copied by the jobs' thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (JobQueue)
    JUCE_DECLARE_NON_COPYABLE (JobQueue)
};
} // namespace mirapp
