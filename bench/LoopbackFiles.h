/*
 * Serves a file over HTTP from a background thread for as long as the object lives, so a benchmark
 * can download from url as soon as the constructor returns.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <fstream>
#include <httplib.h>
#include <thread>

namespace mirbench
{
/** Serves one file at /name on a loopback port, read from the disk as it is sent. */
class LoopbackFile
{
public:
    LoopbackFile (const juce::File& file, const juce::String& name)
    {
        const auto path = file.getFullPathName().toStdString();
        // Read once, so the file must be fully written before this.
        const auto size = (size_t) file.getSize();
        server.Get (("/" + name).toStdString(),
            [path, size] (const httplib::Request&, httplib::Response& res)
            {
                // Shared with the provider, which still runs after this handler has returned.
                auto in = std::make_shared<std::ifstream> (path, std::ios::binary);
                res.set_content_provider (size, "application/octet-stream",
                    [in] (size_t offset, size_t length, httplib::DataSink& sink)
                    {
                        // At most 1 MiB a call; httplib asks again from the next offset, so 3 MiB
                        // takes three calls.
                        std::vector<char> buffer (std::min<size_t> (length, 1 << 20));
                        in->seekg ((std::streamoff) offset);
                        in->read (buffer.data(), (std::streamsize) buffer.size());
                        sink.write (buffer.data(), (size_t) in->gcount());
                        return true;
                    });
            });
        port = server.bind_to_any_port ("127.0.0.1");
        thread = std::thread ([this] { server.listen_after_bind(); });
        // stop() does nothing on a server not yet running, which would leave the destructor's
        // join() waiting forever.
        while (! server.is_running())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        url = "http://127.0.0.1:" + juce::String (port) + "/" + name;
    }

    ~LoopbackFile()
    {
        server.stop();
        thread.join();
    }

    juce::String url;

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
};
} // namespace mirbench
