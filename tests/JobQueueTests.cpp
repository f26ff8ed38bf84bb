#include "helpers/MessagePump.h"
#include "model/JobQueue.h"
#include "transfer/CurrentJob.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
struct NotNamed : juce::ThreadPool::JobSelector
{
    juce::String spared;
    bool isJobSuitable (juce::ThreadPoolJob* job) override { return job->getJobName() != spared; }
};
} // namespace

// Jobs run in order on one thread, which exists only while there is work: an idle queue has none,
// and a job after that brings one back.
TEST (JobQueue, JobsRunInOrderOnOneThreadThatGoesWhenTheWorkIsDone)
{
    mirapp::JobQueue queue;
    EXPECT_EQ (queue.threads(), 0);
    EXPECT_EQ (queue.size(), 0);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        juce::WaitableEvent release;
        std::vector<int> order;
        std::set<juce::Thread::ThreadID> threads;
        std::atomic<int> done { 0 };
        for (int i = 0; i < 5; ++i)
            queue.add (
                [&, i]
                {
                    if (i == 0)
                        release.wait (10000);
                    order.push_back (i);
                    threads.insert (juce::Thread::getCurrentThreadId());
                    ++done;
                },
                "job " + juce::String (i));
        EXPECT_EQ (queue.threads(), 1);
        EXPECT_EQ (queue.size(), 5);
        release.signal();
        ASSERT_TRUE (mirtest::runUntil ([&] { return done == 5 && queue.threads() == 0; }));
        EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4 }));
        EXPECT_EQ (threads.size(), 1u);
        EXPECT_NE (*threads.begin(), juce::Thread::getCurrentThreadId());
        EXPECT_EQ (queue.size(), 0);
    }
}

// Removing stops the running job through its stop check and drops what the selector picks; a job
// it spares still runs, and a queue going away stops its running job and waits for it.
TEST (JobQueue, RemovingStopsTheRunningJobAndDropsWhatTheSelectorPicks)
{
    std::atomic<bool> stopped { false }, sparedRan { false }, droppedRan { false }, started { false };
    // Runs until it is asked to stop, as a download does.
    const auto untilStopped = [&]
    {
        started = true;
        while (! mirapp::currentJobShouldExit())
            juce::Thread::sleep (1);
        stopped = true;
    };
    {
        mirapp::JobQueue queue;
        queue.add (untilStopped, "long");
        queue.add ([&] { droppedRan = true; }, "dropped");
        queue.add ([&] { sparedRan = true; }, "spared");
        ASSERT_TRUE (mirtest::runUntil ([&] { return started.load(); }));

        NotNamed selector;
        selector.spared = "spared";
        EXPECT_TRUE (queue.removeAll (5000, &selector));
        EXPECT_TRUE (stopped);
        ASSERT_TRUE (mirtest::runUntil ([&] { return sparedRan.load() && queue.threads() == 0; }));
        EXPECT_FALSE (droppedRan);

        stopped = false;
        started = false;
        queue.add (untilStopped);
        ASSERT_TRUE (mirtest::runUntil ([&] { return started.load(); }));
    }
    EXPECT_TRUE (stopped);
    // What the finished jobs left on the message queue finds nobody.
    mirtest::pumpMessages (100);
}
