#include "app/MirelundApplication.h"
#include "installer/CheckedRun.h"

#if JUCE_WINDOWS
// windows.h must come before shellapi.h, which uses its macros.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

JUCE_CREATE_APPLICATION_DEFINE (mirapp::MirelundApplication)

#if JUCE_WINDOWS
// A GUI program on Windows: its arguments are read from the system, in UTF-16.
int __stdcall WinMain (struct HINSTANCE__*, struct HINSTANCE__*, char*, int)
{
    int count = 0;
    auto** wide = CommandLineToArgvW (GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back (juce::String (wide[i]).toStdString());
    LocalFree (wide);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // Started with the administrator's rights as the elevated side of an installation, the program
    // opens no window.
    if (const auto code = mirapp::checkedRunMain (count, argv.data()))
        return *code;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main();
}
#else
// Run through pkexec as the elevated side of an installation, the program opens no window.
int main (int argc, char* argv[])
{
    if (const auto code = mirapp::checkedRunMain (argc, argv))
        return *code;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
#endif
