#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

// Linux only: starting and waiting for programs, shared by the platform file and the elevated start.
namespace mirapp::platform
{
/** Starts argv[0] (looked up on PATH when it has no slash) with the arguments, no shell involved,
    with no descriptor of ours but the standard three; with an output descriptor, its standard output
    and error go there instead. Returns the process id, or -1. */
pid_t spawn (const juce::StringArray& arguments, int output = -1);

/** The exit code a wait status stands for (128 + signal when a signal ended the process). */
int exitCodeOf (int status);

/** Waits for the process and gives its exit code, or -1. */
int waitForExit (pid_t pid);
} // namespace mirapp::platform
