// What the app places, a real host finds and plays: real LV2 plug-ins from Debian's mda-lv2, served
// as a bundles product from loopback, placed for the user alone, then listed by lilv's lv2ls and run
// over a WAV file by lv2apply, each told to look in the placed folder alone.

#include "HttpTestServer.h"
#include "Installers.h"
#include "TestFolders.h"
#include "installer/BundlePlacing.h"
#include "installer/InstallPipeline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <unistd.h>

namespace
{
// The folder copied into the first test's archive, and the URI by which lv2ls prints one of its
// plug-ins and lv2apply is told which to run.
const juce::File mdaBundle ("/usr/lib/lv2/mda.lv2");
const juce::String overdrive = "http://drobilla.net/plugins/mda/Overdrive";

/** Runs the command and gives its output, or a line saying how it failed. */
juce::String outputOf (const juce::StringArray& command, int* exitCode = nullptr)
{
    // JUCE's default start flags capture both standard output and standard error, so an error
    // message from a command ends up in the returned text and in the failure messages that print
    // it.
    juce::ChildProcess process;
    // On this path exitCode is left as it was, which is why callers start it at -1: a command that
    // never ran then fails their check for 0.
    if (! process.start (command))
        return "(could not start " + command[0] + ")";
    // The output is drained before the wait, since a child that fills the pipe would otherwise
    // block and never exit.
    auto output = process.readAllProcessOutput();
    // The output can end a little before the process does, and the exit code is meaningful once it
    // has gone.
    process.waitForProcessToFinish (60000);
    if (exitCode != nullptr)
        *exitCode = (int) process.getExitCode();
    return output;
}

/** A second of a 440 Hz tone, 16-bit stereo at 44.1 kHz. */
void writeTone (const juce::File& wav)
{
    constexpr int rate = 44100, frames = rate;
    juce::MemoryOutputStream out;
    // Four bytes a frame, two channels of two bytes each: 44100 * 4 = 176400 bytes of samples.
    const auto dataBytes = (juce::uint32) frames * 4;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 176400 is
    // 176436, for a file of 176444 bytes. writeInt and writeShort write little-endian, as WAV
    // needs.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, then PCM (1), two channels, the sample rate, bytes per
    // second, bytes per frame and bits per sample. The last three must agree with the four-byte
    // frame above.
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (rate);
    out.writeInt (rate * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    for (int i = 0; i < frames; ++i)
    {
        // A peak of 12000 is well inside the 16-bit limit of 32767, so the tone itself is not
        // clipped. Both channels get the same sample.
        const auto sample = (short) (12000 * std::sin (2 * juce::MathConstants<double>::pi * 440 * i / rate));
        out.writeShort (sample);
        out.writeShort (sample);
    }
    wav.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

// The host is asked before the install, after it, after an update and after the removal, so each
// change in its answer comes from the step just before. All steps share one source and one record
// file, which ties the update and the removal to the first install.
TEST (LV2Host, WhatTheAppPlacesARealHostFindsAndPlaysAndWhatItRemovesIsGoneFromIt)
{
    ASSERT_TRUE (mdaBundle.getChildFile ("manifest.ttl").existsAsFile())
        << "needs Debian's mda-lv2 (scripts/deps.sh)";
    mirtest::TempFolder temp;
    // The vendor's archive, made by zip from Debian's bundle.
    const auto staging = temp.folder.getChildFile ("vendor/mda-1.2.10");
    // The bundle sits one level down in the archive, as mda-1.2.10/mda.lv2, so the install has to
    // find it by name below a versioned top folder.
    ASSERT_TRUE (staging.createDirectory() && mdaBundle.copyDirectoryTo (staging.getChildFile ("mda.lv2")));
    const auto zip = temp.folder.getChildFile ("mda.zip");
    int zipped = -1;
    // The shell changes into the parent folder first, so the paths in the archive start at
    // mda-1.2.10 and not at the temp folder's full path.
    outputOf ({ "sh", "-c",
                  "cd '" + staging.getParentDirectory().getFullPathName() + "' && zip -q -r '"
                      + zip.getFullPathName() + "' mda-1.2.10" },
        &zipped);
    ASSERT_EQ (zipped, 0);
    // The handler below holds this by reference. It is declared before the server and so outlives
    // it.
    const auto bytes = mirtest::readBytes (zip);
    mirtest::HttpTestServer cdn;
    cdn.on ("/mda.zip", [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/zip", bytes); });
    cdn.start();

    const mirtest::InstallPlaces places;
    auto method = mirtest::namedMethod (mirapp::InstallerType::bundles);
    method.bundles = { "mda.lv2" };
    auto source = mirapp::InstallerSource { cdn.url ("/mda.zip"), {}, places.downloads,
        mirapp::downloadNameFor ("mda", method), method };
    // Moves the user's home into the temp folder: a current-user install then lands in its .lv2
    // folder and leaves the real home alone.
    source.roots.home = temp.folder.getChildFile ("home");
    const auto lv2Path = "LV2_PATH=" + source.roots.home.getChildFile (".lv2").getFullPathName();
    const auto host = [&] (juce::StringArray command, int* code = nullptr)
    {
        // Both go in at the front, so the second ends up first: lv2ls becomes env
        // LV2_PATH=<home>/.lv2 lv2ls. The variable is set for that child alone, not for the test
        // process.
        command.insert (0, lv2Path);
        command.insert (0, "env");
        return outputOf (command, code);
    };
    ASSERT_FALSE (host ({ "lv2ls" }).contains (overdrive)) << "the host must look in the placed folder alone";

    // An empty string means success; anything else is the error text, which the comparison prints
    // when it fails.
    ASSERT_EQ (mirapp::installProduct (source, places.record,
                   { "1.2.10", mirapp::InstallScope::currentUser, {} },
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_TRUE (source.roots.home.getChildFile (".lv2/mda.lv2/manifest.ttl").existsAsFile());
    // The counterpart of the check before the install: it also shows that lv2ls really ran, as a
    // failed start would not print the URI.
    EXPECT_TRUE (host ({ "lv2ls" }).contains (overdrive));

    const auto in = temp.folder.getChildFile ("in.wav"), out = temp.folder.getChildFile ("out.wav");
    writeTone (in);
    int applied = -1;
    const auto said = host ({ "lv2apply", "-i", in.getFullPathName(), "-o", out.getFullPathName(), "-c",
                                "drive", "1.0", overdrive },
        &applied);
    EXPECT_EQ (applied, 0) << said;
    ASSERT_TRUE (out.existsAsFile()) << said;
    // A rough lower bound against an output that is little more than a header; the input is 176444
    // bytes.
    EXPECT_GT (out.getSize(), 44 * 1000);
    EXPECT_NE (mirtest::readBytes (out), mirtest::readBytes (in)) << "the plug-in changed nothing";

    // An update places the new bundle whole; the host still plays it.
    ASSERT_EQ (mirapp::installProduct (source, places.record,
                   { "1.2.11", mirapp::InstallScope::currentUser, {} },
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_TRUE (host ({ "lv2ls" }).contains (overdrive));

    // Removed: the host finds nothing, and nothing is left.
    EXPECT_EQ (mirapp::removeProduct ("mda", source, places.record, mirapp::InstallScope::currentUser,
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_FALSE (host ({ "lv2ls" }).contains (overdrive));
    EXPECT_FALSE (source.roots.home.getChildFile (".lv2/mda.lv2").exists());
}

// An update that runs out of disk space half way leaves the old version whole, and cancelled half
// way too; the placing tried again after either finishes. Needs root, for a small tmpfs.
TEST (LV2Host, AnUpdateThatRunsOutOfDiskOrIsStoppedHalfWayLeavesTheOldVersionWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    mirtest::TempFolder temp;
    const auto home = temp.folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    int mounted = -1;
    outputOf ({ "mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", home.getFullPathName() }, &mounted);
    ASSERT_EQ (mounted, 0);
    // Made once the mount has succeeded and declared after temp, so it is destroyed first: the
    // tmpfs is unmounted before the temp folder goes, also when an ASSERT leaves the test early.
    struct Unmount
    {
        juce::File folder;
        ~Unmount() { outputOf ({ "umount", folder.getFullPathName() }); }
    } unmount { home };

    // Builds a three-file bundle and returns its zip's bytes. The name goes into the manifest and
    // the size into darc.so, so either file tells which version is in place.
    const auto zipOf = [&] (const char* name, int bigBytes)
    {
        const auto folder = temp.folder.getChildFile (juce::String ("vendor-") + name);
        const auto bundle = folder.getChildFile ("darc.lv2");
        bundle.createDirectory();
        bundle.getChildFile ("manifest.ttl").replaceWithText (juce::String ("@prefix ") + name);
        juce::MemoryBlock noise ((size_t) bigBytes);
        // The fixed seed gives the same bytes on every run.
        juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
        bundle.getChildFile ("darc.so").replaceWithData (noise.getData(), noise.getSize());
        bundle.getChildFile ("zz.ttl").replaceWithText ("# copied after the manifest");
        const auto zip = temp.folder.getChildFile (juce::String (name) + ".zip");
        int code = -1;
        outputOf ({ "sh", "-c",
                      "cd '" + folder.getFullPathName() + "' && zip -q -r '" + zip.getFullPathName()
                          + "' darc.lv2" },
            &code);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a lambda that returns one.
        EXPECT_EQ (code, 0);
        return mirtest::readBytes (zip);
    };
    // 307200 and 819200 bytes: either fits alone in the 1048576 of the tmpfs, but together they
    // come to 1126400. An update needs room for both, as the old bundle stays until the new one is
    // complete.
    const auto small = zipOf ("one", 300 << 10), large = zipOf ("two", 800 << 10);
    mirtest::HttpTestServer cdn;
    cdn.on ("/one", [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/zip", small); });
    cdn.on ("/two", [&] (const mirtest::HttpTestServer::Request&, mirtest::HttpTestServer::Answer& answer)
        { answer.send (200, "application/zip", large); });
    cdn.start();

    const mirtest::InstallPlaces places;
    auto method = mirtest::namedMethod (mirapp::InstallerType::bundles);
    method.bundles = { "darc.lv2" };
    // Makes a fresh source for each install, with its home on the small tmpfs. Without a stop
    // argument shouldStop is an empty function, for the installs that run to their end.
    const auto source = [&] (const char* path, std::function<bool()> stop = {})
    {
        auto s = mirapp::InstallerSource { cdn.url (path), {}, places.downloads,
            mirapp::downloadNameFor ("darc", method), method };
        s.shouldStop = std::move (stop);
        s.roots.home = home;
        return s;
    };
    const auto placedSo = home.getChildFile (".lv2/darc.lv2/darc.so");
    ASSERT_EQ (mirapp::installProduct (source ("/one"), places.record,
                   { "1.0", mirapp::InstallScope::currentUser, {} },
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    const auto before = mirtest::readBytes (placedSo);
    // Makes sure the reference bytes are the whole 300 KiB file, since the later comparisons with
    // them would mean little if it were cut short.
    ASSERT_EQ (before.size(), (size_t) 300 << 10);

    // 300 KiB placed and 800 KiB more do not fit in 1 MiB: the old version stays as it was.
    const auto full = mirapp::installProduct (source ("/two"), places.record,
        { "2.0", mirapp::InstallScope::currentUser, {} },
        [] (const mirapp::DownloadProgress&) { return true; }, {});
    EXPECT_TRUE (full.startsWith ("Not enough disk space?")) << full;
    EXPECT_EQ (mirtest::readBytes (placedSo), before);
    EXPECT_EQ (home.getChildFile (".lv2/darc.lv2/manifest.ttl").loadFileAsString(), "@prefix one");
    // The record has to go on naming the version that is really on disk, so a failed update must
    // not write 2.0 into it.
    EXPECT_EQ (mirapp::installRecordFrom (places.record.loadFileAsString()).version, "1.0");
    // The iteration takes in hidden entries too, so a leftover staging or set-aside folder with a
    // leading dot makes the list differ.
    const auto onlyTheBundle = [&]
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (home.getChildFile (".lv2"), false, "*",
                 juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        return names == juce::StringArray ({ "darc.lv2" });
    };
    EXPECT_TRUE (onlyTheBundle()) << "the half-copied update stayed";

    // Stopped half way (as closing the app stops it) the same, and nothing half-copied stays.
    const auto staging = home.getChildFile (".lv2/.darc.lv2.mirelund-new");
    // Set from inside the stop check, which is the test's view into the placing while it is still
    // copying.
    bool hostWouldLoadIt = false; // an LV2 host loads any folder that holds a manifest
    // Places the 300 KiB bundle over itself: two copies are 614400 bytes and fit in the tmpfs, so
    // the stop check ends this install and not a full disk.
    const auto stopped =
        mirapp::installProduct (source ("/one",
                                    [&]
                                    {
                                        // Once true it stays true, so a manifest seen at any one
                                        // call is remembered until the check after the install.
                                        hostWouldLoadIt =
                                            hostWouldLoadIt || staging.getChildFile ("manifest.ttl").exists();
                                        // The bundle has three files at its top level, so a count
                                        // of two asks for the stop while one is still to be
                                        // copied.
                                        return staging.findChildFiles (juce::File::findFiles, false).size()
                                               >= 2; // the manifest among them
                                    }),
            places.record, { "1.0", mirapp::InstallScope::currentUser, {} },
            [] (const mirapp::DownloadProgress&) { return true; }, {});
    EXPECT_EQ (stopped, "Cancelled.");
    EXPECT_EQ (mirtest::readBytes (placedSo), before);
    EXPECT_TRUE (onlyTheBundle()) << "the half-copied update stayed";
    EXPECT_FALSE (hostWouldLoadIt) << "a half-copied bundle held its manifest";

    // Killed between its two renames: at the next start the old version goes back, and what was
    // half copied goes.
    const auto old = home.getChildFile (".lv2/.darc.lv2.mirelund-old");
    // Rebuilds by hand what such a kill leaves: the old version moved aside, nothing under the
    // bundle's own name, and a staging folder with part of the new one.
    ASSERT_TRUE (home.getChildFile (".lv2/darc.lv2").moveFileTo (old));
    ASSERT_TRUE (staging.createDirectory() && staging.getChildFile ("darc.so").replaceWithText ("half"));
    auto roots = mirapp::pluginRootsHere();
    roots.home = home;
    // Gets the method for its bundle names and the roots for where to look; no download or record
    // is involved.
    mirapp::finishInterruptedPlacing (method, roots);
    EXPECT_EQ (mirtest::readBytes (placedSo), before);
    EXPECT_TRUE (onlyTheBundle()) << "what the stopped placing left stayed";
}

// A placing process killed at any moment (SIGKILL, as a crash or the power going) leaves no bundle a
// host would load half copied, and after the next start's clean-up exactly one version, old or new,
// lies there whole.
TEST (LV2Host, APlacingKilledAtAnyMomentLeavesOneVersionWhole)
{
    mirtest::TempFolder temp;
    // Builds an unpacked bundle with the given number of random files in a presets subfolder, so
    // the copying has to go below the top level as well.
    const auto bundleOf = [&] (const char* name, int files, int fileBytes)
    {
        const auto bundle = temp.folder.getChildFile (juce::String ("vendor-") + name + "/darc.lv2");
        EXPECT_TRUE (bundle.createDirectory());
        bundle.getChildFile ("manifest.ttl").replaceWithText (juce::String ("@prefix ") + name);
        // Seeded with the file count, so the two bundles, with 3 and 400 files, get different but
        // repeatable contents.
        juce::Random random (files);
        for (int i = 0; i < files; ++i)
        {
            juce::MemoryBlock noise ((size_t) fileBytes);
            random.fillBitsRandomly (noise.getData(), noise.getSize());
            const auto file = bundle.getChildFile ("presets/" + juce::String (i) + ".bin");
            EXPECT_TRUE (file.create() && file.replaceWithData (noise.getData(), noise.getSize()));
        }
        return bundle;
    };
    // The old version is 12 KiB, quick to place anew for each round. The next one is 400 * 64 KiB
    // = 25 MiB in many files, which gives the kills a copy long enough to land in.
    const auto old = bundleOf ("one", 3, 4096), next = bundleOf ("two", 400, 64 << 10);
    // Turns a folder into one text, a line for each path with the SHA-256 of each file. A missing,
    // extra or cut-short file changes the text, so comparing two texts compares two whole trees.
    const auto contentsOf = [] (const juce::File& folder)
    {
        juce::StringArray lines;
        for (const auto& path : mirtest::treeBelow (folder))
        {
            const auto file = folder.getChildFile (path);
            lines.add (path + (file.existsAsFile() ? " " + juce::SHA256 (file).toHexString() : ""));
        }
        return lines.joinIntoString ("\n");
    };
    const auto oldContents = contentsOf (old), nextContents = contentsOf (next);
    auto method = mirtest::namedMethod (mirapp::InstallerType::bundles);
    method.bundles = { "darc.lv2" };

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // Each round gets a home of its own with the old version properly placed, so what one killed
    // placing leaves cannot reach the next round.
    const auto homeWithOld = [&] (int round)
    {
        const auto home = temp.folder.getChildFile ("home" + juce::String (round));
        auto roots = mirapp::pluginRootsHere();
        roots.home = home;
        mirapp::Placed placed;
        EXPECT_EQ (mirapp::placeBundles ({ old }, mirapp::InstallScope::currentUser, roots, {}, placed), "");
        return home;
    };
    // How long one placing takes when nothing stops it.
    const auto timedHome = homeWithOld (0);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Runs this same test program as the placing process, as the rounds below do, so the measured
    // time includes starting it. No output means that it succeeded.
    EXPECT_EQ (
        outputOf ({ self, "--place-bundle", next.getFullPathName(), timedHome.getFullPathName() }).trim(),
        "");
    const auto whole = juce::Time::getMillisecondCounterHiRes() - started;
    // The measured time is of use only if that run really placed the whole new version.
    ASSERT_EQ (contentsOf (timedHome.getChildFile (".lv2/darc.lv2")), nextContents);

    int caughtCopying = 0;
    constexpr int rounds = 16;
    // Spreads the kills evenly over the measured time: with 800 ms they come after 50, 100 and so
    // on up to 800 ms. Late ones may find the placing already done, which is why either version is
    // accepted.
    for (int round = 1; round <= rounds; ++round)
    {
        SCOPED_TRACE ("killed after " + juce::String (whole * round / rounds, 1) + " of "
                      + juce::String (whole, 1) + " ms");
        const auto home = homeWithOld (round);
        const auto lv2 = home.getChildFile (".lv2");
        juce::ChildProcess placing;
        ASSERT_TRUE (
            placing.start ({ self, "--place-bundle", next.getFullPathName(), home.getFullPathName() }));
        juce::Thread::sleep ((int) (whole * round / rounds));
        placing.kill();
        // Waits until the process is really gone, so nothing changes in the folder while it is
        // examined.
        placing.waitForProcessToFinish (10000);

        // What a host would load now: every folder with a manifest, hidden or not, is one version whole.
        caughtCopying += lv2.getChildFile (".darc.lv2.mirelund-new").exists() ? 1 : 0;
        // Runs before the clean-up, on the state the kill left. Folders without a manifest are
        // passed over, as a half-copied one is allowed while no host would load it.
        for (const auto& entry : juce::RangedDirectoryIterator (lv2, false, "*", juce::File::findDirectories))
            if (entry.getFile().getChildFile ("manifest.ttl").exists())
            {
                const auto contents = contentsOf (entry.getFile());
                EXPECT_TRUE (contents == oldContents || contents == nextContents)
                    << entry.getFile().getFileName() << " is loadable and half copied";
            }

        auto roots = mirapp::pluginRootsHere();
        roots.home = home;
        mirapp::finishInterruptedPlacing (method, roots);
        // After the clean-up the version must lie under the bundle's own name; a whole copy under
        // a staging or set-aside name is no longer enough.
        const auto contents = contentsOf (lv2.getChildFile ("darc.lv2"));
        EXPECT_TRUE (contents == oldContents || contents == nextContents) << "neither version is whole";
        // Counts hidden entries too, so both the staging folder and the set-aside old version must
        // be gone.
        EXPECT_EQ (lv2.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << "something beside the bundle stayed";
    }
    // Keeps the test from passing on kills that all came too early or too late: at least one round
    // must have found the staging folder.
    EXPECT_GT (caughtCopying, 0) << "no kill came while the bundle was being copied";
}
