// The test runner: the app's own application class, running every test inside a JUCE application
// so that real windows work.

#include "AccessibilityTree.h"
#include "ChildModes.h"
#include "LayoutPrinter.h"
#include "TestSupport.h"
#include "app/MirelundApplication.h"
#include "installer/CheckedRun.h"
#include "ui/FontLnF.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
/** Runs the tests in place of opening the app's window. Several test processes may run at once,
    and a quit request from the code under test is counted, not obeyed. */
class TestRunner : public mirapp::MirelundApplication
{
public:
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        mirfont::install();

        if (commandLine.contains ("--print-accessibility"))
        {
            mirtest::printAccessibility (
                commandLine.fromFirstOccurrenceOf ("--print-accessibility", false, false).trim().unquoted());
            quit();
            return;
        }

        if (commandLine.contains ("--print-layout"))
        {
            mirtest::printLayout (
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

    int quitRequests = 0;
};
} // namespace

int mirtest::quitRequests()
{
    auto* runner = dynamic_cast<TestRunner*> (juce::JUCEApplication::getInstance());
    return runner != nullptr ? runner->quitRequests : 0;
}

int main (int argc, char* argv[])
{
    if (const auto code = mirtest::runChildMode (argc, argv); code >= 0)
        return code;
    // The elevated side of a run through pkexec, as the app's own program is.
    if (const auto code = mirapp::checkedRunMain (argc, argv))
        return *code;

    // Nothing a test does may reach the real home folder's configuration, nor this user's running
    // app through its runtime folder (its single-instance lock and hand-over socket).
    const mirtest::TempFolder runtime;
    ::chmod (runtime.folder.getFullPathName().toRawUTF8(), 0700);
    ::setenv ("XDG_RUNTIME_DIR", runtime.folder.getFullPathName().toRawUTF8(), 1);
    // Nor may bundles the app places for everyone reach the machine's own plug-in folders.
    ::setenv ("MIRELUND_ALL_USERS_PLUGIN_ROOT",
        runtime.folder.getChildFile ("all-users").getFullPathName().toRawUTF8(), 1);
    const mirtest::ScopedDataFolder data;

    testing::InitGoogleTest (&argc, argv);

    // Tests of the half that does not draw, run again as another user (who may reach no X server).
    if (argc > 1 && juce::String (argv[argc - 1]) == "--no-application")
        return RUN_ALL_TESTS();

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new TestRunner(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
