// Unpacks the same archives with the installer runner's unpack step and with the unzip command, in
// one run: one large file, and a few thousand small ones three times over. Prints both times and their
// ratio.
// Usage: unpack_bench [large-file-MiB] [small-file-count]   (defaults 256 and 4000)

#include "SampleArchives.h"
#include "Timing.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace
{
using mirbench::sampleBytes;
using mirbench::secondsFor;
using mirbench::writeArchive;

/** Writes what earlier runs left for the disk, outside any timing, so that no side pays for the
    other's writeback. */
void settleDisk()
{
    juce::ChildProcess sync;
    if (sync.start ("sync"))
        sync.waitForProcessToFinish (60000);
}

/** Each side's time: the best of three turns, the sides taking turns and each going first as often,
    every turn into an empty folder on a settled disk. */
std::pair<double, double> bestOfTurns (const juce::File& zip, const juce::File& work, juce::String& error)
{
    const auto ours = work.getChildFile ("ours");
    const auto theirs = work.getChildFile ("unzip");
    const auto runOurs = [&] { mirapp::unpackInstaller (zip, ours, error); };
    const auto runUnzip = [&]
    {
        juce::ChildProcess unzip;
        unzip.start (
            juce::StringArray { "unzip", "-q", "-o", zip.getFullPathName(), "-d", theirs.getFullPathName() });
        unzip.readAllProcessOutput();
        unzip.waitForProcessToFinish (-1);
    };

    double oursBest = 1e9, unzipBest = 1e9;
    for (int turn = 0; turn < 4; ++turn)
    {
        for (const bool oursNow : { turn % 2 == 0, turn % 2 != 0 })
        {
            ours.deleteRecursively();
            theirs.deleteRecursively();
            settleDisk();
            if (oursNow)
                oursBest = std::min (oursBest, secondsFor (runOurs));
            else
                unzipBest = std::min (unzipBest, secondsFor (runUnzip));
        }
    }
    ours.deleteRecursively();
    theirs.deleteRecursively();
    return { oursBest, unzipBest };
}

void compare (const juce::String& name, const juce::File& zip, const juce::File& work, const char* goal)
{
    juce::String error;
    const auto [oursSeconds, unzipSeconds] = bestOfTurns (zip, work, error);
    if (error.isNotEmpty())
        std::cerr << name << ": " << error << std::endl;

    std::cout << std::fixed << std::setprecision (2) << "unpack " << name << ": runner " << oursSeconds
              << " s, unzip " << unzipSeconds << " s, speed ratio " << unzipSeconds / oursSeconds
              << "   (goal >= " << goal << ")" << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto largeMiB = argc > 1 ? juce::String (argv[1]).getIntValue() : 256;
    const auto smallCount = argc > 2 ? juce::String (argv[2]).getIntValue() : 4000;

    const juce::TemporaryFile folder;
    const auto work = folder.getFile();
    work.createDirectory();

    const auto large = work.getChildFile ("large.zip");
    writeArchive (large, { { "Plugin/plugin.bin", sampleBytes ((size_t) largeMiB << 20, 1) } });

    std::vector<std::pair<juce::String, juce::MemoryBlock>> smallEntries;
    for (int i = 0; i < smallCount; ++i)
        smallEntries.emplace_back ("Plugin/presets/" + juce::String (i / 100) + "/preset-" + juce::String (i)
                                       + ".txt",
            sampleBytes (2048 + (size_t) (i % 5) * 512, i));
    const auto small = work.getChildFile ("small.zip");
    writeArchive (small, smallEntries);

    compare ("one file of " + juce::String (largeMiB) + " MiB", large, work, "1.5");
    // The small files three times in a row: the figure must hold in each.
    for (int run = 1; run <= 3; ++run)
        compare (juce::String (smallCount) + " small files, run " + juce::String (run) + " of 3", small, work,
            "0.9");
    work.deleteRecursively();
    return 0;
}
