// Downloads one large file from a loopback HTTP server with mirapp::download and with the curl
// command-line tool in the same run, and prints both throughputs and their ratio.
// Usage: download_bench [size-in-MiB]   (default 512)

#include "store/Downloader.h"

#include <fstream>
#include <httplib.h>
#include <iomanip>
#include <iostream>
#include <thread>

namespace
{
double secondsFor (const std::function<void()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::int64 mib = argc > 1 ? juce::String (argv[1]).getLargeIntValue() : 512;
    const auto size = mib * 1024 * 1024;

    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto source = folder.getFile().getChildFile ("source.bin");
    {
        juce::FileOutputStream out (source);
        juce::HeapBlock<char> block (1 << 20);
        juce::Random random (42);
        for (int i = 0; i < (1 << 20); ++i)
            block[i] = (char) random.nextInt (256);
        for (juce::int64 written = 0; written < size; written += (1 << 20))
            out.write (block.get(), (size_t) juce::jmin<juce::int64> (1 << 20, size - written));
    }

    httplib::Server server;
    const auto path = source.getFullPathName().toStdString();
    server.Get ("/big.bin",
        [&] (const httplib::Request&, httplib::Response& res)
        {
            auto file = std::make_shared<std::ifstream> (path, std::ios::binary);
            res.set_content_provider ((size_t) size, "application/octet-stream",
                [file] (size_t offset, size_t length, httplib::DataSink& sink)
                {
                    std::vector<char> buffer (std::min<size_t> (length, 1 << 20));
                    file->seekg ((std::streamoff) offset);
                    file->read (buffer.data(), (std::streamsize) buffer.size());
                    sink.write (buffer.data(), (size_t) file->gcount());
                    return true;
                });
        });
    const int port = server.bind_to_any_port ("127.0.0.1");
    std::thread thread ([&] { server.listen_after_bind(); });
    while (! server.is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const auto url = "http://127.0.0.1:" + juce::String (port) + "/big.bin";
    const auto ours = folder.getFile().getChildFile ("ours.bin");
    const auto theirs = folder.getFile().getChildFile ("curl.bin");

    const auto bare = folder.getFile().getChildFile ("bare.bin");
    const auto bareSeconds = secondsFor (
        [&]
        {
            // The same stream and buffers as download(), and nothing else.
            auto stream = juce::URL (url).createInputStream (
                juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));
            juce::FileOutputStream out (bare, 16384);
            juce::HeapBlock<char> buffer (65536);
            for (int n; stream != nullptr && (n = stream->read (buffer.get(), 65536)) > 0;)
                out.write (buffer.get(), (size_t) n);
        });

    juce::String error;
    const auto oursSeconds =
        secondsFor ([&] { error = mirapp::download (url, ours, [] (double) { return true; }); });
    const auto curlSeconds = secondsFor (
        [&]
        {
            juce::ChildProcess curl;
            curl.start (juce::StringArray { "curl", "-s", "-o", theirs.getFullPathName(), url });
            curl.waitForProcessToFinish (-1);
        });

    server.stop();
    thread.join();

    if (error.isNotEmpty() || ours.getSize() != size || theirs.getSize() != size || bare.getSize() != size)
    {
        std::cerr << "download failed: " << error << " (" << ours.getSize() << " and " << theirs.getSize()
                  << " bytes of " << size << ")" << std::endl;
        return 1;
    }

    const auto oursRate = (double) mib / oursSeconds;
    const auto curlRate = (double) mib / curlSeconds;
    const auto bareRate = (double) mib / bareSeconds;
    std::cout << std::fixed << std::setprecision (0) << "download " << mib << " MiB: download() " << oursRate
              << " MiB/s, bare juce::URL loop " << bareRate << " MiB/s, ratio " << std::setprecision (2)
              << oursRate / bareRate << std::endl;
    std::cout << std::fixed << std::setprecision (0) << "download " << mib << " MiB: download() " << oursRate
              << " MiB/s, curl " << curlRate << " MiB/s, ratio " << std::setprecision (2)
              << oursRate / curlRate << std::endl;
    return 0;
}
