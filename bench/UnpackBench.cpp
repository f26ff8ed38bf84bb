// Unpacks the same archives with the installer runner's unpack step and with the unzip command, in
// one run: one large file, and a few thousand small ones. Prints both times and their ratio.
// Usage: unpack_bench [large-file-MiB] [small-file-count]   (defaults 256 and 4000)

#include "SampleArchives.h"
#include "Timing.h"
#include "installer/InstallerRunner.h"

#include <iomanip>
#include <iostream>

namespace
{
using mirbench::sampleBytes;
using mirbench::secondsFor;
using mirbench::writeArchive;

void compare (const char* name, const juce::File& zip, const juce::File& work)
{
    const auto ours = work.getChildFile ("ours");
    const auto theirs = work.getChildFile ("unzip");
    juce::String error;

    const auto oursSeconds = secondsFor ([&] { mirapp::unpackInstaller (zip, ours, error); });
    // main passes the same work folder for both archives, so the second call finds the first one's
    // output here. It is removed before the clock starts, to keep the deletion out of unzip's
    // time.
    theirs.deleteRecursively();
    const auto unzipSeconds = secondsFor (
        [&]
        {
            juce::ChildProcess unzip;
            unzip.start (juce::StringArray { "unzip", "-q", "-o", zip.getFullPathName(), "-d",
                theirs.getFullPathName() });
            // Reading to the end comes before the wait: a child whose output pipe is full would
            // block and never exit.
            unzip.readAllProcessOutput();
            unzip.waitForProcessToFinish (-1);
        });

    if (error.isNotEmpty())
        std::cerr << name << ": " << error << std::endl;

    // Above 1 the runner is faster: 1.50 s against unzip's 3.00 s prints 2.00.
    std::cout << std::fixed << std::setprecision (2) << "unpack " << name << ": runner " << oursSeconds
              << " s, unzip " << unzipSeconds << " s, speed ratio " << unzipSeconds / oursSeconds
              << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto largeMiB = argc > 1 ? juce::String (argv[1]).getIntValue() : 256;
    const auto smallCount = argc > 2 ? juce::String (argv[2]).getIntValue() : 4000;

    // Only supplies an unused path, which becomes a folder below, hence the recursive delete at
    // the end.
    const juce::TemporaryFile folder;
    const auto work = folder.getFile();
    work.createDirectory();

    const auto large = work.getChildFile ("large.zip");
    // The cast comes before the shift, since 2048 MiB would overflow a 32-bit int; 256 << 20 is
    // 268435456 bytes.
    writeArchive (large, { { "Plugin/plugin.bin", sampleBytes ((size_t) largeMiB << 20, 1) } });

    std::vector<std::pair<juce::String, juce::MemoryBlock>> smallEntries;
    // Sizes cycle from 2048 to 4096 bytes in steps of 512, a hundred files to a folder: i = 253
    // gives presets/2/preset-253.txt with 3584 bytes.
    for (int i = 0; i < smallCount; ++i)
        smallEntries.emplace_back ("Plugin/presets/" + juce::String (i / 100) + "/preset-" + juce::String (i)
                                       + ".txt",
            sampleBytes (2048 + (size_t) (i % 5) * 512, i));
    const auto small = work.getChildFile ("small.zip");
    writeArchive (small, smallEntries);

    compare (("one file of " + std::to_string (largeMiB) + " MiB").c_str(), large, work);
    compare ((std::to_string (smallCount) + " small files").c_str(), small, work);
    work.deleteRecursively();
    return 0;
}
