// Downloads one large file from a loopback HTTP server with mirapp::download, with a bare juce::URL
// read loop (the old way, kept as a reference) and with the curl command-line tool in the same run,
// and prints the throughputs, their ratios and the peak memory.
// Usage: download_bench [size-in-MiB]   (default 512)

#include "LoopbackFiles.h"
#include "Timing.h"
#include "transfer/Downloader.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sys/resource.h>

using mirbench::secondsFor;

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

    mirbench::LoopbackFile served (source, "big.bin");
    const auto url = served.url;
    const auto target = folder.getFile().getChildFile ("got.bin");

    // Each side runs six times, taking turns, and the file is removed after every run, so that no
    // side pays for the disk writing another left behind. The best run of each counts.
    double bareSeconds = 1e9, oursSeconds = 1e9, curlSeconds = 1e9;
    juce::String error;
    bool complete = true;
    const auto measure = [&] (double& best, const std::function<void()>& work)
    {
        target.deleteFile();
        best = std::min (best, secondsFor (work));
        complete = complete && target.getSize() == size;
        target.deleteFile();
    };

    const std::function<void()> bareLoop = [&]
    {
        // The same stream and buffers as download(), and nothing else.
        auto stream = juce::URL (url).createInputStream (
            juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));
        juce::FileOutputStream out (target, 16384);
        juce::HeapBlock<char> buffer (65536);
        for (int n; stream != nullptr && (n = stream->read (buffer.get(), 65536)) > 0;)
            out.write (buffer.get(), (size_t) n);
    };
    const std::function<void()> ourDownload = [&]
    { error = mirapp::downloadWithFraction (url, target, [] (double) { return true; }); };
    const std::function<void()> curlTool = [&]
    {
        juce::ChildProcess curl;
        curl.start (juce::StringArray { "curl", "-s", "-o", target.getFullPathName(), url });
        curl.waitForProcessToFinish (-1);
    };

    // Whichever side runs first in a round does measurably better on this machine, so the order
    // turns every round and each side goes first as often as the others.
    std::vector<std::pair<double*, const std::function<void()>*>> sides { { &bareSeconds, &bareLoop },
        { &oursSeconds, &ourDownload }, { &curlSeconds, &curlTool } };
    for (int round = 0; round < 6; ++round)
    {
        for (size_t i = 0; i < sides.size(); ++i)
        {
            const auto& side = sides[(i + (size_t) round) % sides.size()];
            measure (*side.first, *side.second);
        }
    }

    if (error.isNotEmpty() || ! complete)
    {
        std::cerr << "download failed: " << error << std::endl;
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

    // The whole process, server and all: a download that kept its body in memory would show its size.
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    std::cout << "download " << mib << " MiB: peak resident memory of the whole benchmark "
              << usage.ru_maxrss / 1024 << " MiB" << std::endl;
    return 0;
}
