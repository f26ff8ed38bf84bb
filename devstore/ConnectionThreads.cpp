/*
 * Runs connections on detached threads up to a cap and queues the rest, which finishing threads
 * take over. The count and the queue change only under lock.
 */
#include "ConnectionThreads.h"

#include <thread>

ConnectionThreads::ConnectionThreads (size_t max)
    : maxThreads (max)
{
}

ConnectionThreads::~ConnectionThreads()
{
    shutdown();
}

void ConnectionThreads::enqueue (std::function<void()> connection)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (running >= maxThreads)
    {
        waiting.push_back (std::move (connection));
        return;
    }
    // Counted before the thread starts, so shutdown can't miss it.
    ++running;
    std::thread ([this, connection = std::move (connection)]() mutable { run (std::move (connection)); })
        .detach();
}

void ConnectionThreads::run (std::function<void()> connection)
{
    for (;;)
    {
        connection();

        // The thread takes the next waiting connection, or ends.
        std::unique_lock<std::mutex> guard (lock);
        if (waiting.empty())
        {
            --running;
            // Notified under the lock, so shutdown can't return and let the object be destroyed
            // while ended is still in use.
            ended.notify_all();
            return;
        }
        connection = std::move (waiting.front());
        waiting.pop_front();
    }
}

void ConnectionThreads::shutdown()
{
    std::unique_lock<std::mutex> guard (lock);
    ended.wait (guard, [this] { return running == 0 && waiting.empty(); });
}
