#include "model/JobQueue.h"

namespace mirapp
{
namespace
{
class NamedJob : public juce::ThreadPoolJob
{
public:
    NamedJob (const juce::String& name, std::function<void()> work, juce::WeakReference<JobQueue> owner)
        : juce::ThreadPoolJob (name)
        , job (std::move (work))
        , queue (std::move (owner))
    {
    }

    // The pool deletes a finished job once it is off the list, so from here the queue may be idle.
    ~NamedJob() override
    {
        juce::MessageManager::callAsync (
            [owner = queue]
            {
                if (auto* stillThere = owner.get())
                    stillThere->releaseWhenIdle();
            });
    }

    JobStatus runJob() override
    {
        // JUCE's thread swallows what a job throws and ends with it: the queue's only thread gone,
        // every later job would wait for ever. Jobs say their own failures; this keeps the queue.
        try
        {
            job();
        }
        catch (...)
        {
        }
        return jobHasFinished;
    }

private:
    std::function<void()> job;
    juce::WeakReference<JobQueue> queue;
};
} // namespace

JobQueue::JobQueue()
{
    self = this; // once every member, the weak reference's own included, is made
}

JobQueue::~JobQueue()
{
    masterReference.clear();
    pool = nullptr; // stops a running job and waits for it
}

void JobQueue::add (std::function<void()> job, const juce::String& name)
{
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (1);
    pool->addJob (new NamedJob (name, std::move (job), self), true);
}

int JobQueue::size() const
{
    return pool != nullptr ? pool->getNumJobs() : 0;
}

int JobQueue::threads() const
{
    return pool != nullptr ? pool->getNumThreads() : 0;
}

bool JobQueue::removeAll (int timeoutMs, juce::ThreadPool::JobSelector* selector)
{
    return pool == nullptr || pool->removeAllJobs (true, timeoutMs, selector);
}

void JobQueue::releaseWhenIdle()
{
    // Jobs are added on this thread only, so an empty queue stays empty while its thread goes.
    if (pool != nullptr && pool->getNumJobs() == 0)
        pool = nullptr;
}
} // namespace mirapp
