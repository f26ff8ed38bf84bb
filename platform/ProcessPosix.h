#pragma once

#include "platform/Platform.h"

#include <juce_core/juce_core.h>
#include <string>
#include <sys/types.h>
#include <vector>

// POSIX systems: starting and waiting for programs, shared by the platform files and the start of
// programs.
namespace mirapp::platform
{
/** What a started program's environment is made of. */
enum class Environment
{
    inherited, // the app's own: a program the user starts through the app
    installer  // a clean one of known variables, whatever the app was started with
};

/** The program's file: name itself when it has a slash, else the first executable of that name in
    a folder of the app's PATH; empty when there is none. */
std::string programOnPath (const juce::String& name);

/** Starts argv[0] (looked up on the app's PATH when it has no slash) with the arguments, no shell
    involved, with no descriptor of ours but the standard three; with an output descriptor, its
    standard output and error go there instead; in folder when one is given, else where the app
    is. Returns the process id, or -1. */
pid_t spawn (const juce::StringArray& arguments, int output = -1,
    Environment environment = Environment::inherited, const juce::File& folder = {});

/** The environment an installer starts with: a fixed search path, the home and names of the user it
    runs as, a plain shell, the locale (when it names one) and checkedFromVariable (when set);
    nothing else of the app's. */
std::vector<std::string> installerEnvironment();

/** The exit code a wait status stands for (128 + signal when a signal ended the process). */
int exitCodeOf (int status);

/** Waits for the process and gives its exit code, or -1. */
int waitForExit (pid_t pid);
} // namespace mirapp::platform
