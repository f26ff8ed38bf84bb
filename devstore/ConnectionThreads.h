#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>

/** The server's connections, each on a thread of its own up to a cap: a slow or half-open client
    holds only its own thread (until the server's read timeout ends it), so it never delays a
    sign-in behind it, as a fixed pool of a few threads would. Past the cap, connections wait for
    a thread in the order they came. */
class ConnectionThreads : public httplib::TaskQueue
{
public:
    explicit ConnectionThreads (size_t maxThreads);
    ~ConnectionThreads() override;

    void enqueue (std::function<void()> connection) override;
    /** Waits for every connection under way and every waiting one to end. */
    void shutdown() override;

private:
    void run (std::function<void()> connection);

    const size_t maxThreads;
    std::mutex lock;
    std::condition_variable ended;
    std::deque<std::function<void()>> waiting;
    size_t running = 0;
};
