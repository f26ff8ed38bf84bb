/*
 * Binds the port before the serving thread starts, so url() is right once start() returns; the
 * destructor stops the server, then joins that thread.
 */
#include "LoopbackServer.h"

namespace mirtest
{
LoopbackServer::~LoopbackServer()
{
    http.stop();
    // Not joinable if start() was never called.
    if (thread.joinable())
        thread.join();
}

void LoopbackServer::start()
{
    port = http.bind_to_any_port ("127.0.0.1");
    thread = std::thread ([this] { http.listen_after_bind(); });
    while (! http.is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

juce::String LoopbackServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}
} // namespace mirtest
