#include "app/MirelundApplication.h"

#if JUCE_LINUX
#include "installer/CheckedRun.h"

JUCE_CREATE_APPLICATION_DEFINE (mirapp::MirelundApplication)

// Run through pkexec as the elevated side of an installation, the program opens no window.
int main (int argc, char* argv[])
{
    if (const auto code = mirapp::checkedRunMain (argc, argv); code >= 0)
        return code;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
#else
START_JUCE_APPLICATION (mirapp::MirelundApplication)
#endif
