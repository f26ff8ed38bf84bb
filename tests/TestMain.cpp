#include "TestSupport.h"
#include "app/MirelundApplication.h"
#include "platform/InstanceChannel.h"
#include "ui/FontLnF.h"

#include "installer/ElevatedStart.h"
#include "installer/InstallerRunner.h"
#include "platform/Platform.h"
#include "store/Downloader.h"
#include "ui/AppView.h"

#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>

namespace
{
/** The app's own application class, running the tests in place of opening its window. Several test
    processes may run at once, and a quit request from the code under test is counted, not obeyed. */
class TestRunner : public MirelundApplication
{
public:
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        mirfont::install();

        if (commandLine.contains ("--print-layout"))
        {
            printLayout (
                commandLine.fromFirstOccurrenceOf ("--print-layout", false, false).trim().unquoted());
            quit();
            return;
        }

        // Each test pumps the message loop itself while it waits, so the tests run right here and
        // the application ends without entering its main loop.
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }

    void systemRequestedQuit() override { ++quitRequests; }

    /** Prints where the app puts what a script drives from outside, for a window of 1000 x 680
        showing the given catalogue: one "name x y" line per centre, in window coordinates. */
    static void printLayout (const juce::File& catalogue)
    {
        mirapp::AppView view;
        view.stopTimer();
        view.applyCatalogue (juce::JSON::parse (catalogue));
        view.refreshLocal(); // once more, now that the scroll bar has settled

        const auto centre = [&view] (const char* name, juce::Component& c)
        {
            const auto p = view.getLocalPoint (&c, c.getLocalBounds().getCentre());
            std::cout << name << " " << p.x << " " << p.y << std::endl;
        };

        centre ("account", view.accountButton);
        centre ("refresh", view.refreshButton);
        centre ("update", view.updateButton);
        for (int i = 0; i < view.cards.size(); ++i)
        {
            centre (("card" + std::to_string (i) + ".main").c_str(), view.cards[i]->mainButton);
            centre (("card" + std::to_string (i) + ".more").c_str(), view.cards[i]->moreButton);
        }

        view.showLogin ({});
        centre ("form.email", *view.sheet.fields[0]);
        centre ("form.password", *view.sheet.fields[1]);
        centre ("form.login", *view.sheet.buttons[0]);
        centre ("form.create", *view.sheet.buttons[1]);
        centre ("form.cancel", *view.sheet.buttons[2]);
    }

    int quitRequests = 0;
};
} // namespace

int mirtest::quitRequests()
{
    auto* runner = dynamic_cast<TestRunner*> (juce::JUCEApplication::getInstance());
    return runner != nullptr ? runner->quitRequests : 0;
}

namespace
{
/** Child-process mode: a download under a file-size limit, whose writes then fail for real. */
/** Child-process modes: no file of this process may grow past the limit, as on a full disk. */
void limitFileSize (const char* limit)
{
    const rlimit fileSize { (rlim_t) std::atoll (limit), (rlim_t) std::atoll (limit) };
    ::setrlimit (RLIMIT_FSIZE, &fileSize);
    ::signal (SIGXFSZ, SIG_IGN); // make an over-long write fail instead of ending the process
}

int downloadWithFileSizeLimit (const char* limit, const char* url, const char* target)
{
    limitFileSize (limit);
    std::cout << mirapp::download (url, juce::File (target), nullptr) << std::endl;
    return 0;
}

int runInstallerWithFileSizeLimit (const char* limit, const char* archive, const char* folder)
{
    limitFileSize (limit);
    std::cout << mirapp::runInstaller (juce::File (archive), juce::File (folder), true) << std::endl;
    return 0;
}

/** Child-process mode: the elevated start as a user who is not root would meet it. */
int runElevated (const char* file, const char* parameters)
{
    unsigned long code = 0;
    const auto result = mirelundRunElevatedAndWait (juce::String (file).toWideCharPointer(),
        juce::String (parameters).toWideCharPointer(), &code);
    std::cout << "result " << result;
    if (result == 0)
        std::cout << " code " << code;
    std::cout << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc == 5 && std::string (argv[1]) == "--download-with-file-size-limit")
        return downloadWithFileSizeLimit (argv[2], argv[3], argv[4]);
    if (argc == 5 && std::string (argv[1]) == "--run-installer-with-file-size-limit")
        return runInstallerWithFileSizeLimit (argv[2], argv[3], argv[4]);
    if (argc == 4 && std::string (argv[1]) == "--run-elevated")
        return runElevated (argv[2], argv[3]);
    if ((argc == 2 || argc == 3) && std::string (argv[1]) == "--claim-instance")
    {
        std::cout << (mirapp::instance::claim() ? "claimed" : "refused") << std::endl;
        if (argc == 3)
            juce::Thread::sleep (std::atoi (argv[2])); // holding the claim meanwhile
        return 0;
    }
    if (argc == 3 && std::string (argv[1]) == "--hand-over")
    {
        std::cout << (mirapp::instance::handOver (argv[2]) ? "taken" : "refused") << std::endl;
        return 0;
    }
    if (argc == 4 && std::string (argv[1]) == "--run-installer")
    {
        std::cout << mirapp::runInstaller (juce::File (argv[2]), juce::File (argv[3]), true) << std::endl;
        return 0;
    }

    // Nothing a test does may reach the real home folder's configuration.
    const mirtest::ScopedDataFolder data;

    testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new TestRunner(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
