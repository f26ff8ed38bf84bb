#include "LoopbackServer.h"

#include "store/DataFolder.h"

#include <cstdlib>

namespace mirtest
{
LoopbackServer::~LoopbackServer()
{
    http.stop();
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

RawHttpServer::RawHttpServer (std::string responseToSend)
    : response (std::move (responseToSend))
{
    listener.createListener (0, "127.0.0.1");
    port = listener.getBoundPort();
    thread = std::thread ([this] { serve(); });
}

RawHttpServer::~RawHttpServer()
{
    listener.close();
    if (thread.joinable())
        thread.join();
}

juce::String RawHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

std::vector<std::string> RawHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

void RawHttpServer::serve()
{
    for (;;)
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            return;

        std::string request;
        char c;
        while (request.find ("\r\n\r\n") == std::string::npos && client->read (&c, 1, true) == 1)
            request += c;

        // Read the body the head announces.
        const auto head = juce::String (request).toLowerCase();
        const auto at = head.indexOf ("content-length:");
        if (at >= 0)
        {
            auto length = head.substring (at + 15).getIntValue();
            while (length-- > 0 && client->read (&c, 1, true) == 1)
                request += c;
        }

        {
            const std::lock_guard<std::mutex> guard (lock);
            received.push_back (request);
        }

        client->write (response.data(), (int) response.size());
        client->close();
    }
}

ScopedDataFolder::ScopedDataFolder()
    : configHome (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("mirelund-config-" + juce::Uuid().toString()))
    , previous (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
{
    configHome.createDirectory();
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
    pointStoreNowhere();
}

void pointStoreNowhere()
{
    // Port 9 on loopback: nothing listens, so a stray request fails at once and never leaves the
    // machine.
    mirapp::dataFolder().createDirectory();
    mirapp::dataFolder().getChildFile ("server.txt").replaceWithText ("http://127.0.0.1:9");
}

ScopedDataFolder::~ScopedDataFolder()
{
    ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    configHome.deleteRecursively();
}

juce::File ScopedDataFolder::folder() const
{
    return mirapp::dataFolder();
}
} // namespace mirtest
