// The road a user waits for, from the click to the record: the app's own pipeline (download from a
// loopback server with the checksum taken as the bytes arrive, unpack, run the installer, record)
// against the command-line tools doing the same one after another on the same archive (curl -o,
// sha256sum, unzip, the installer, the record written). The installer does nothing, so the figure
// is the app's own cost.
// Usage: install_bench [size-in-MiB]   (default 256)

#include "LoopbackFiles.h"
#include "SampleArchives.h"
#include "Timing.h"
#include "data/DataFolder.h"
#include "installer/InstallPipeline.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <iomanip>
#include <iostream>

namespace
{
/** Runs the command and waits for it; true when it exited with 0. */
bool run (const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    const auto text = process.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return process.waitForProcessToFinish (-1) && process.getExitCode() == 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto mib = argc > 1 ? juce::String (argv[1]).getIntValue() : 256;

    const juce::TemporaryFile folder;
    const auto work = folder.getFile();
    work.createDirectory();
    ::setenv ("XDG_CONFIG_HOME", work.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    const auto zip = work.getChildFile ("plugin.zip");
    juce::MemoryBlock installer;
    installer.append ("#!/bin/sh\nexit 0\n", 17);
    mirbench::writeArchive (zip, { { "Plugin/plugin.bin", mirbench::sampleBytes ((size_t) mib << 20, 1) },
                                     { "Plugin/install.sh", installer } });
    juce::String sum;
    if (! run ({ "sha256sum", zip.getFullPathName() }, &sum))
        return 1;
    const auto checksum = sum.upToFirstOccurrenceOf (" ", false, false);

    mirbench::LoopbackFile served (zip, "plugin.zip");
    const auto record = mirapp::DataFolder::ofThisUser().installRecordFile ("plugin");

    juce::String error;
    const std::function<void()> app = [&]
    {
        const mirapp::InstallerSource source { served.url, checksum,
            mirapp::DataFolder::ofThisUser().downloadsFolder(), mirapp::downloadNameFor ("plugin") };
        error = mirapp::installProduct (
            source, record, { "1.0", mirapp::InstallScope::allUsers },
            [] (const mirapp::DownloadProgress&) { return true; }, [] {});
    };

    const auto toolsFolder = work.getChildFile ("tools");
    bool toolsOk = true;
    const std::function<void()> tools = [&]
    {
        const auto got = toolsFolder.getChildFile ("plugin.zip");
        const auto unpacked = toolsFolder.getChildFile ("unpacked");
        toolsFolder.createDirectory();
        juce::String sumOut;
        toolsOk = run ({ "curl", "-s", "-o", got.getFullPathName(), served.url })
                  && run ({ "sha256sum", got.getFullPathName() }, &sumOut) && sumOut.startsWith (checksum)
                  && run ({ "unzip", "-q", "-o", got.getFullPathName(), "-d", unpacked.getFullPathName() })
                  && run ({ "sh", unpacked.getChildFile ("Plugin/install.sh").getFullPathName() })
                  && record.getSiblingFile ("tools.txt").replaceWithText ("1.0");
    };

    // Each side runs three times, taking turns, and leaves nothing behind; the best run counts.
    double appSeconds = 1e9, toolsSeconds = 1e9;
    for (int round = 0; round < 3; ++round)
    {
        for (int side = 0; side < 2; ++side)
        {
            const bool appTurn = (side + round) % 2 == 0;
            auto& best = appTurn ? appSeconds : toolsSeconds;
            best = std::min (best, mirbench::secondsFor (appTurn ? app : tools));
            record.deleteFile();
            toolsFolder.deleteRecursively();
        }
    }

    if (error.isNotEmpty() || ! toolsOk)
    {
        std::cerr << "install failed: " << (error.isNotEmpty() ? error : juce::String ("the tools failed"))
                  << std::endl;
        return 1;
    }
    std::cout << std::fixed << std::setprecision (2) << "install " << mib << " MiB: app " << appSeconds
              << " s, tools " << toolsSeconds << " s, ratio " << appSeconds / toolsSeconds << " (goal <= 1.0)"
              << std::endl;
    return 0;
}
