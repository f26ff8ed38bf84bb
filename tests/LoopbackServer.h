#pragma once

#include <httplib.h>
#include <juce_core/juce_core.h>
#include <thread>

namespace mirtest
{
/** A real HTTP server on 127.0.0.1 and a free port, running on its own thread. Register handlers on
    `http` before calling start(). */
class LoopbackServer
{
public:
    LoopbackServer() = default;
    ~LoopbackServer();

    void start();
    juce::String url (const juce::String& path = {}) const;

    httplib::Server http;
    int port = 0;

private:
    std::thread thread;
};
} // namespace mirtest
