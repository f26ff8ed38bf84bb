// The desktop's notices, against a session bus of the test's own and a notification service that
// records what it is sent (helpers/NotificationService.cpp).

#include "TestFolders.h"
#include "TestSupport.h"
#include "platform/DesktopNotifier.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
/** A private session bus, named in DBUS_SESSION_BUS_ADDRESS for as long as it lives. Its
    configuration is its own: no service the machine has installed (a desktop's notification
    service among them) can be started on it, only those in serviceFolder when one is given. */
struct SessionBus
{
    explicit SessionBus (const juce::File& socket)
        : address ("unix:path=" + socket.getFullPathName())
    {
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);
    }

    bool start (const juce::File& serviceFolder = {})
    {
        const auto socket = juce::File (address.fromFirstOccurrenceOf ("unix:path=", false, false));
        const auto config = socket.getSiblingFile ("bus.conf");
        config.replaceWithText (
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>"
            + address + "</listen>\n"
            + (serviceFolder == juce::File()
                    ? juce::String()
                    : "  <servicedir>" + serviceFolder.getFullPathName() + "</servicedir>\n")
            + "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        daemon.start (
            juce::StringArray { "dbus-daemon", "--nofork", "--config-file=" + config.getFullPathName() });
        return mirtest::runUntil ([&] { return socket.exists(); }, 10000);
    }

    ~SessionBus()
    {
        daemon.kill();
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    }

    juce::String address;
    juce::ChildProcess daemon;
};

/** The recording notification service, on the bus named in the environment. */
struct RecordingService
{
    RecordingService (const juce::File& folder, const juce::StringArray& options)
        : record (folder.getChildFile ("notices.jsonl"))
    {
        record.deleteFile();
        juce::StringArray command { MIRELUND_NOTIFICATION_SERVICE, record.getFullPathName() };
        command.addArray (options);
        process.start (command);
    }

    ~RecordingService() { process.kill(); }

    bool ready()
    {
        return mirtest::runUntil ([&] { return record.exists(); }, 10000);
    }

    /** Each notice received, as its JSON object. */
    juce::Array<juce::var> notices() const
    {
        juce::Array<juce::var> result;
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        for (const auto& line : lines)
            if (line.isNotEmpty())
                result.add (juce::JSON::parse (line));
        return result;
    }

    bool waitForNotices (int count)
    {
        return mirtest::runUntil ([&] { return notices().size() >= count; }, 10000);
    }

    juce::File record;
    juce::ChildProcess process;
};

struct DesktopNotifierTest : ::testing::Test
{
    mirtest::TempFolder temp;
    SessionBus bus { temp.folder.getChildFile ("b") };
    int clicks = 0;
};
} // namespace

TEST_F (DesktopNotifierTest, TheServiceReceivesEachNoticeWithTheAppsNamesAndTheNextReplacesItsPredecessor)
{
    ASSERT_TRUE (bus.start());
    RecordingService service (temp.folder, {});
    ASSERT_TRUE (service.ready());

    mirapp::platform::DesktopNotifier notifier ([this] { ++clicks; });
    notifier.show ("Aurora Reverb 1.4.2 is installed.", "Open your DAW & rescan <plug-ins>.");
    ASSERT_TRUE (service.waitForNotices (1));
    // The second waits for the first's answer, so it knows which notice to replace.
    notifier.show ("2 plug-ins updated.", "Aurora Reverb 1.4.2, Tapeline Delay 2.0.");
    ASSERT_TRUE (service.waitForNotices (2));

    const auto notices = service.notices();
    const auto& first = notices.getReference (0);
    EXPECT_EQ (first["app"].toString(), "Mirelund Audio");
    EXPECT_EQ (first["summary"].toString(), "Aurora Reverb 1.4.2 is installed.");
    // The service reads markup, so the store's words cannot become markup.
    EXPECT_EQ (first["body"].toString(), "Open your DAW &amp; rescan &lt;plug-ins&gt;.");
    EXPECT_EQ (first["desktopEntry"].toString(), "mirelund-audio");
    EXPECT_EQ (first["icon"].toString(), "mirelund-audio");
    EXPECT_EQ ((int) first["replaces"], 0);
    EXPECT_EQ (first["actions"][0].toString(), "default");

    const auto& second = notices.getReference (1);
    EXPECT_EQ (second["summary"].toString(), "2 plug-ins updated.");
    EXPECT_EQ ((int) second["replaces"], (int) first["id"]);
    mirtest::pumpMessages (100);
    EXPECT_EQ (clicks, 0);
}

TEST_F (DesktopNotifierTest, AServiceWithoutMarkupGetsTheBodyAsItIs)
{
    ASSERT_TRUE (bus.start());
    RecordingService service (temp.folder, { "--no-markup" });
    ASSERT_TRUE (service.ready());

    mirapp::platform::DesktopNotifier notifier ([this] { ++clicks; });
    notifier.show ("Tapeline <Delay> could not be installed.", "The download is damaged & was not unpacked.");
    ASSERT_TRUE (service.waitForNotices (1));
    EXPECT_EQ (service.notices()[0]["summary"].toString(), "Tapeline <Delay> could not be installed.");
    EXPECT_EQ (service.notices()[0]["body"].toString(), "The download is damaged & was not unpacked.");
}

TEST_F (DesktopNotifierTest, OnlyTheServicesOwnClickOnOurNoticeCounts)
{
    ASSERT_TRUE (bus.start());
    RecordingService service (temp.folder, { "--spoof", "--click" });
    ASSERT_TRUE (service.ready());

    mirapp::platform::DesktopNotifier notifier ([this] { ++clicks; });
    notifier.show ("Aurora Reverb 1.4.2 is installed.", {});

    // Before the real click come one from another program, one for another notice and another
    // action: none of them is a click on ours.
    ASSERT_TRUE (mirtest::runUntil ([&] { return clicks > 0; }));
    mirtest::pumpMessages (500);
    EXPECT_EQ (clicks, 1);
}

TEST_F (DesktopNotifierTest, NoBusOrNoServiceShowsNothingAndTheNextNoticeFindsOneThatCameLater)
{
    mirapp::platform::DesktopNotifier notifier ([this] { ++clicks; });
    notifier.show ("Nobody hears this.", {}); // no bus at all yet
    mirtest::pumpMessages (300);

    ASSERT_TRUE (bus.start());
    notifier.show ("Nor this.", {}); // a bus, but no service on it
    mirtest::pumpMessages (300);

    RecordingService service (temp.folder, {});
    ASSERT_TRUE (service.ready());
    notifier.show ("Aurora Reverb 1.4.2 is installed.", {});
    ASSERT_TRUE (service.waitForNotices (1));
    const auto notices = service.notices();
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0]["summary"].toString(), "Aurora Reverb 1.4.2 is installed.");
}

TEST_F (DesktopNotifierTest, ANotificationServiceTheDesktopStartsOnDemandIsStartedByTheFirstNotice)
{
    // As a desktop installs one (dunst, for one): a D-Bus service file that the bus starts it from.
    const auto services = temp.folder.getChildFile ("services");
    ASSERT_TRUE (services.createDirectory().wasOk());
    const auto record = temp.folder.getChildFile ("activated.jsonl");
    ASSERT_TRUE (services.getChildFile ("org.freedesktop.Notifications.service")
                     .replaceWithText ("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec="
                                       + juce::String (MIRELUND_NOTIFICATION_SERVICE) + " "
                                       + record.getFullPathName() + "\n"));
    ASSERT_TRUE (bus.start (services));

    mirapp::platform::DesktopNotifier notifier ([this] { ++clicks; });
    notifier.show ("Aurora Reverb 1.4.2 is installed.", {});
    ASSERT_TRUE (mirtest::runUntil (
        [&] { return record.loadFileAsString().contains ("Aurora Reverb 1.4.2"); }, 10000));
}

TEST_F (DesktopNotifierTest, AServiceThatNeverAnswersHoldsUpNeitherTheNextNoticeNorTheEnd)
{
    ASSERT_TRUE (bus.start());
    RecordingService service (temp.folder, { "--stall" });
    ASSERT_TRUE (service.ready());

    const auto started = std::chrono::steady_clock::now();
    {
        mirapp::platform::DesktopNotifier notifier ([this] { ++clicks; });
        notifier.show ("Aurora Reverb 1.4.2 is installed.", {});
        ASSERT_TRUE (service.waitForNotices (1));
        notifier.show ("Tapeline Delay 2.0 is installed.", {}); // waits behind the unanswered one
    }
    // The notifier went while its call was unanswered: cancelled, not waited for (a call's own
    // limit is 10 s).
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
    EXPECT_EQ (service.notices().size(), 1);
}
