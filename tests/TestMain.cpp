#include "TestSupport.h"
#include "app/MirelundApplication.h"
#include "ui/FontLnF.h"

#include <gtest/gtest.h>

namespace
{
/** The app's own application class, running the tests in place of opening its window. Several test
    processes may run at once, and a quit request from the code under test is counted, not obeyed. */
class TestRunner : public MirelundApplication
{
public:
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        mirfont::install();
        juce::MessageManager::callAsync (
            [this]
            {
                setApplicationReturnValue (RUN_ALL_TESTS());
                quit();
            });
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
    testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new TestRunner(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
