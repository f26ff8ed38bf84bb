#include "TestSupport.h"
#include "platform/InstanceChannel.h"

#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
/** A private runtime folder of our own, as the session's would be, for as long as it lives. */
struct ScopedRuntimeFolder
{
    ScopedRuntimeFolder()
        : previous (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}))
    {
        ::chmod (temp.folder.getFullPathName().toRawUTF8(), 0700);
        ::setenv ("XDG_RUNTIME_DIR", temp.folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedRuntimeFolder() { ::setenv ("XDG_RUNTIME_DIR", previous.toRawUTF8(), 1); }

    juce::File socket() const { return temp.folder.getChildFile ("mirelund-audio.sock"); }

    /** A socket of someone else's bound where the instance's would be; -1 when it cannot be. */
    int bindInTheInstancesPlace() const
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy (address.sun_path, socket().getFullPathName().toRawUTF8());
        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
            return fd;
        ::close (fd);
        return -1;
    }

    mirtest::TempFolder temp;
    juce::String previous;
};

/** A hand-over from another thread, as from another launch, with this thread's messages (where the
    listener answers) pumped meanwhile. */
bool handOverFromAnotherLaunch (const juce::String& commandLine)
{
    auto result =
        std::async (std::launch::async, [commandLine] { return mirapp::instance::handOver (commandLine); });
    mirtest::runUntil (
        [&] { return result.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 10000);
    return result.get();
}

/** Runs the hand-over in a child process as another user and tells what it got. */
juce::String handOverAsNobody (const juce::String& text)
{
    return mirtest::runSelfAsNobody ({ "--hand-over", text });
}
} // namespace

TEST (InstanceChannelLinux, CommandLineReachesTheListenerOnTheMessageThread)
{
    ScopedRuntimeFolder runtime;
    juce::StringArray heard;
    bool onMessageThread = false;

    mirapp::instance::Listener listener;
    ASSERT_TRUE (listener.start (
        [&] (const juce::String& commandLine)
        {
            heard.add (commandLine);
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }));

    EXPECT_TRUE (handOverFromAnotherLaunch ("--first \"with spaces\""));
    EXPECT_TRUE (handOverFromAnotherLaunch (""));
    ASSERT_TRUE (mirtest::runUntil ([&] { return heard.size() == 2; }));
    EXPECT_EQ (heard[0], "--first \"with spaces\"");
    EXPECT_EQ (heard[1], "");
    EXPECT_TRUE (onMessageThread);

    struct stat info
    {
    };
    ASSERT_EQ (::stat (runtime.socket().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    listener.stop();
    EXPECT_FALSE (runtime.socket().exists());
    EXPECT_FALSE (mirapp::instance::handOver ("--late"));
}

TEST (InstanceChannelLinux, StaleEndpointNeitherStopsNorHoldsUpAStart)
{
    ScopedRuntimeFolder runtime;

    // A socket left behind by an instance that crashed: bound, never listened on again.
    const int stale = runtime.bindInTheInstancesPlace();
    ASSERT_GE (stale, 0);
    ::close (stale);
    ASSERT_TRUE (runtime.socket().exists());

    EXPECT_FALSE (mirapp::instance::handOver ("--second"));

    juce::StringArray heard;
    mirapp::instance::Listener listener;
    ASSERT_TRUE (listener.start ([&] (const juce::String& commandLine) { heard.add (commandLine); }));
    EXPECT_TRUE (handOverFromAnotherLaunch ("--third"));
    ASSERT_TRUE (mirtest::runUntil ([&] { return heard.size() == 1; }));
    EXPECT_EQ (heard[0], "--third");
}

TEST (InstanceChannelLinux, ASocketThatTakesTheLaunchButNeverAnswersIsNoInstance)
{
    ScopedRuntimeFolder runtime;

    // Planted in the instance's place: it listens and takes the bytes, and never says it has them.
    const int planted = runtime.bindInTheInstancesPlace();
    ASSERT_GE (planted, 0);
    ASSERT_EQ (::listen (planted, 8), 0);

    EXPECT_FALSE (mirapp::instance::handOver ("--second"));
    ::close (planted);
}

TEST (InstanceChannelLinux, AnotherUserCannotReachIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";

    ScopedRuntimeFolder runtime;
    juce::StringArray heard;
    mirapp::instance::Listener listener;
    ASSERT_TRUE (listener.start ([&] (const juce::String& commandLine) { heard.add (commandLine); }));

    // Neither through the private folder, nor when that folder is opened up: the socket is the
    // owner's alone.
    EXPECT_EQ (handOverAsNobody ("--intruder"), "refused");
    ::chmod (runtime.temp.folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (handOverAsNobody ("--intruder"), "refused");

    mirtest::pumpMessages (200);
    EXPECT_TRUE (heard.isEmpty());
}

TEST (InstanceChannelLinux, OneInstancePerUserNotPerMachine)
{
    ScopedRuntimeFolder runtime;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    // The first instance holds its claim for as long as it runs.
    juce::ChildProcess first;
    ASSERT_TRUE (first.start (juce::StringArray { self, "--claim-instance", "5000" }));
    char said[8] {};
    ASSERT_EQ (first.readProcessOutput (said, 7), 7);
    EXPECT_EQ (std::string (said), "claimed");

    // Another launch of the same user is refused meanwhile.
    juce::ChildProcess sameUser;
    ASSERT_TRUE (sameUser.start (juce::StringArray { self, "--claim-instance" }));
    EXPECT_EQ (sameUser.readAllProcessOutput().trim(), "refused");

    // Another user's is neither blocked nor blocks: it holds a lock of its own.
    if (::geteuid() == 0)
    {
        EXPECT_EQ (mirtest::runSelfAsNobody ({ "--claim-instance" }), "claimed");
        struct stat info
        {
        };
        ASSERT_EQ (::stat ("/tmp/mirelund-audio-65534/mirelund-audio.lock", &info), 0);
        EXPECT_EQ (info.st_uid, 65534u);
    }

    // Once the first has gone, the claim is free again.
    first.kill();
    ASSERT_TRUE (first.waitForProcessToFinish (5000));
    juce::ChildProcess later;
    ASSERT_TRUE (later.start (juce::StringArray { self, "--claim-instance" }));
    EXPECT_EQ (later.readAllProcessOutput().trim(), "claimed");
}

TEST (InstanceChannelLinux, AFolderAnotherUserMadeFirstHoldsNoClaim)
{
    // Without a runtime folder, another user may make the shared folder's name first: the claim then
    // lives in the user's own data folder, and one app a user still holds.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";

    const juce::File shared ("/tmp/mirelund-audio-65534");
    const auto aside = shared.getSiblingFile ("mirelund-audio-65534-" + juce::Uuid().toString());
    if (shared.exists())
    {
        ASSERT_TRUE (shared.moveFileTo (aside));
    }
    ASSERT_TRUE (shared.createDirectory());
    ::chmod (shared.getFullPathName().toRawUTF8(), 0777); // root's, open to all

    mirtest::TempFolder home;
    ::chmod (home.folder.getFullPathName().toRawUTF8(), 0755);
    const auto config = home.folder.getChildFile ("config");
    config.createDirectory();
    ::chown (config.getFullPathName().toRawUTF8(), 65534, 65534);
    const auto before = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    auto first = std::async (std::launch::async,
        [] {
            return mirtest::runSelfAsNobody ({ "--claim-instance", "4000" });
        });
    const auto lock = config.getChildFile ("Mirelund Audio/Runtime/mirelund-audio.lock");
    EXPECT_TRUE (mirtest::runUntil ([&] { return lock.existsAsFile(); }, 10000));
    EXPECT_EQ (mirtest::runSelfAsNobody ({ "--claim-instance" }), "refused");
    EXPECT_EQ (first.get(), "claimed");

    struct stat info
    {
    };
    ASSERT_EQ (::stat (lock.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    if (before.isEmpty())
        ::unsetenv ("XDG_CONFIG_HOME");
    else
        ::setenv ("XDG_CONFIG_HOME", before.toRawUTF8(), 1);
    shared.deleteRecursively();
    if (aside.exists())
        aside.moveFileTo (shared);
}
