// Debian packages through the system's own package tools: real packages made with dpkg-deb in the
// test, installed and removed with apt as the app does it, and the package database asked from
// outside the app.

#include "HttpTestServer.h"
#include "Installers.h"
#include "MessagePump.h"
#include "ModelRecorder.h"
#include "RescanClock.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "installer/ComputerWord.h"
#include "installer/DebianPackage.h"
#include "installer/InstallPipeline.h"
#include "model/ProductFilter.h"
#include "model/StoreModel.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <thread>
#include <unistd.h>

namespace
{
using Request = mirtest::HttpTestServer::Request;
using Answer = mirtest::HttpTestServer::Answer;

constexpr const char* testPackage = "mirelund-test-verb";
const juce::File plantedFile ("/usr/share/mirelund-test-verb/verb.txt");

/** What a program writes, and its exit code. */
std::pair<int, juce::String> run (const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, {} };
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
    return { (int) child.getExitCode(), output };
}

/** The package database's own word, asked as a user would: "ii 2.1-1", or empty. */
juce::String databaseSays (const juce::String& name)
{
    const auto [code, output] =
        run ({ "dpkg-query", "--showformat=${db:Status-Abbrev}${Version}", "--show", name });
    return code == 0 && output.startsWith ("ii") ? output.trim() : juce::String();
}

/** A real package of that name and version, which places plantedFile, made with dpkg-deb. */
std::string packageBytes (const juce::String& name, const juce::String& version)
{
    mirtest::TempFolder temp;
    const auto root = temp.folder.getChildFile ("root");
    root.getChildFile ("DEBIAN").createDirectory();
    root.getChildFile ("DEBIAN/control")
        .replaceWithText ("Package: " + name + "\nVersion: " + version
                          + "\nArchitecture: all\nMaintainer: Tests <tests@example.invalid>\n"
                            "Description: a plug-in the tests install\n");
    const auto planted = root.getChildFile (plantedFile.getFullPathName().substring (1));
    planted.getParentDirectory().createDirectory();
    planted.replaceWithText (version);
    const auto deb = temp.folder.getChildFile ("out.deb");
    const auto [code, output] =
        run ({ "dpkg-deb", "--root-owner-group", "--build", root.getFullPathName(), deb.getFullPathName() });
    EXPECT_EQ (code, 0) << output;
    return mirtest::readBytes (deb);
}

/** Tests that change the computer's package database: as root, with the package tools. The test's
    package is purged before and after. */
class DebianPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0 || ! mirapp::packageToolInstalled()
            || run ({ "dpkg-deb", "--version" }).first != 0)
            GTEST_SKIP() << "needs root and the package tools (apt-get, dpkg-deb)";
        purge();
    }
    void TearDown() override
    {
        if (::geteuid() == 0)
            purge();
    }
    static void purge() { run ({ "dpkg", "--purge", testPackage }); }
};

juce::String sha256 (const std::string& bytes)
{
    return juce::SHA256 (bytes.data(), bytes.size()).toHexString();
}
} // namespace

TEST (DebianPackageRules, OnlyNamesDebianAllowsAreNames)
{
    for (const auto* name : { "foo-verb", "libfoo2", "g++-12", "x.y", "0ad" })
        EXPECT_TRUE (mirapp::isDebianPackageName (name)) << name;
    for (const auto* name :
        { "", "a", "-rf", "Foo", "foo verb", "foo/../bar", "foo;rm", "--purge", "f\xc3\xb6o" })
        EXPECT_FALSE (mirapp::isDebianPackageName (juce::String::fromUTF8 (name))) << name;
}

TEST_F (DebianPackage, InstalledUpdatedAndRemovedThroughThePackageToolAsTheDatabaseShows)
{
    const auto first = packageBytes (testPackage, "2.1-1");
    const auto second = packageBytes (testPackage, "2.2-1");
    const auto other = packageBytes ("mirelund-test-other", "2.1-1");
    mirtest::HttpTestServer cdn;
    for (const auto& [path, body] : std::vector<std::pair<juce::String, std::string>> {
             { "/verb-2.1.deb", first }, { "/verb-2.2.deb", second }, { "/other.deb", other },
             { "/not-a-package.deb", std::string ("#!/bin/sh\nexit 0\n") } })
        cdn.on (path, [body = body] (const Request&, Answer& answer)
            { answer.send (200, "application/vnd.debian.binary-package", body); });
    cdn.start();

    const mirtest::InstallPlaces places;
    const auto& downloads = places.downloads;
    const auto& record = places.record;
    const auto unnamed = mirtest::namedMethod (mirapp::InstallerType::deb);
    auto named = unnamed;
    named.package = testPackage;

    const auto install =
        [&] (const juce::String& path, const juce::String& offered, const mirapp::InstallMethod& method)
    {
        const auto body = path == "/verb-2.2.deb" ? second : first;
        return mirapp::installProduct (
            { cdn.url (path), path.startsWith ("/verb") ? sha256 (body) : juce::String(), downloads,
                mirapp::downloadNameFor ("verb", method), method },
            record, { offered, mirapp::InstallScope::allUsers, {} },
            [] (const mirapp::DownloadProgress&) { return true; }, {}, nullptr, "verb");
    };

    // What is not the package the catalogue names installs nothing.
    EXPECT_EQ (install ("/other.deb", "2.1", named),
        "The download is the package mirelund-test-other, not mirelund-test-verb as the catalogue says, so "
        "nothing was installed.");
    EXPECT_EQ (install ("/not-a-package.deb", "2.1", named),
        "The download is no Debian package, so nothing was installed.");
    EXPECT_EQ (databaseSays ("mirelund-test-other"), "");
    EXPECT_FALSE (record.exists());

    // Installed: the database has it, its file is in place, the record names the package (the
    // catalogue did not), and the computer's word says so too.
    EXPECT_EQ (install ("/verb-2.1.deb", "2.1", unnamed), "");
    EXPECT_EQ (databaseSays (testPackage), "ii 2.1-1");
    EXPECT_EQ (plantedFile.loadFileAsString(), "2.1-1");
    EXPECT_EQ (mirapp::installRecordFrom (record.loadFileAsString()),
        (mirapp::InstallRecord { "2.1", mirapp::InstallScope::allUsers, testPackage }));
    EXPECT_EQ (mirapp::computerWordOn ("verb", unnamed, testPackage),
        (mirapp::ComputerWord { true, true, "2.1-1", mirapp::InstallScope::allUsers }));
    EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Updated over it; a package whose version is not the one offered does not count.
    EXPECT_EQ (install ("/verb-2.2.deb", "2.2", named), "");
    EXPECT_EQ (databaseSays (testPackage), "ii 2.2-1");
    EXPECT_EQ (install ("/verb-2.1.deb", "2.3", named),
        "The installer ended, but this computer has version 2.1-1 registered as installed, not 2.3.");
    EXPECT_EQ (mirapp::installRecordFrom (record.loadFileAsString()).version, "2.2");

    // The package database held by another installation for a moment (a desktop's updater) is
    // waited for, not failed at once.
    {
        const int lock = ::open ("/var/lib/dpkg/lock-frontend", O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        ASSERT_GE (lock, 0);
        struct flock whole
        {
        };
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ASSERT_EQ (::fcntl (lock, F_SETLK, &whole), 0);
        std::thread release (
            [lock]
            {
                std::this_thread::sleep_for (std::chrono::seconds (3));
                ::close (lock);
            });
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_EQ (install ("/verb-2.2.deb", "2.2", named), "");
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, 2500u);
        release.join();
        EXPECT_EQ (databaseSays (testPackage), "ii 2.2-1");
    }

    // Removed by the package tool, nothing fetched: gone from the database and the disk.
    int running = 0;
    EXPECT_EQ (
        mirapp::removeProduct (
            "verb",
            { cdn.url ("/nothing"), {}, downloads, mirapp::downloadNameFor ("verb", unnamed), unnamed },
            record, mirapp::InstallScope::allUsers, [] (const mirapp::DownloadProgress&) { return true; },
            [&] { ++running; }),
        "");
    EXPECT_EQ (running, 1);
    EXPECT_EQ (databaseSays (testPackage), "");
    EXPECT_FALSE (plantedFile.exists());
    EXPECT_FALSE (record.exists());
    EXPECT_EQ (mirapp::computerWordOn ("verb", named),
        (mirapp::ComputerWord { true, false, "", mirapp::InstallScope::allUsers }));
}

TEST_F (DebianPackage, WhatIsInstalledOrRemovedOutsideTheAppIsWhatTheCardsShow)
{
    mirtest::ScopedDataFolder data;
    mirapp::StoreModel model;
    mirtest::RescanClock clock (model);
    model.applyCatalogue (juce::JSON::parse (juce::String (R"({"products": [{"id": "verb", "name": "Verb",
        "version": "2.2", "installer": {"linux": {"type": "deb", "package": ")")
                                             + testPackage + R"("}}}]})"));
    mirtest::ModelRecorder recorder (model);
    const auto record = mirtest::data().installRecordFile ("verb");
    const auto tickAt = [&] (juce::int64 when) { EXPECT_TRUE (clock.tickAt (when)); };
    tickAt (3000);
    EXPECT_EQ (model.products()[0].installedVersion, "");

    // Installed with the system's own tool: the card shows it at the database's version, with its
    // update, and the record is written for it.
    mirtest::TempFolder temp;
    const auto deb = temp.folder.getChildFile ("verb.deb");
    ASSERT_TRUE (deb.replaceWithData (packageBytes (testPackage, "2.1-1").data(),
        packageBytes (testPackage, "2.1-1").size()));
    ASSERT_EQ (run ({ "dpkg", "--install", deb.getFullPathName() }).first, 0);
    tickAt (6000);
    EXPECT_EQ (model.products()[0].installedVersion, "2.1-1");
    EXPECT_TRUE (mirapp::hasUpdate (model.products()[0]));
    EXPECT_EQ (mirapp::installRecordFrom (mirapp::readTextFile (record, 4096)).version, "2.1-1");

    // A record that says otherwise gives way to the database.
    ASSERT_TRUE (mirapp::writeTextFile (record, "2.2"));
    tickAt (9000);
    EXPECT_EQ (model.products()[0].installedVersion, "2.1-1");

    // Removed with the system's own tool: the card says so once, offers Install, and the record goes.
    ASSERT_EQ (run ({ "dpkg", "--remove", testPackage }).first, 0);
    tickAt (12000);
    EXPECT_EQ (model.products()[0].installedVersion, "");
    EXPECT_EQ (model.products()[0].toFinish, "Removed outside the app.");
    EXPECT_FALSE (record.exists());
    EXPECT_FALSE (recorder.heard.isEmpty());
}
