#pragma once

#include <juce_core/juce_core.h>

/** Everything that differs between operating systems. Each system has one source file that
    implements it; no other file tests for the operating system. */
namespace mirapp::platform
{
/** The per-user application-data directory that holds the app's data folder. */
juce::File applicationDataDirectory();

/** Replaces the file's content with the bytes in one step, so that nobody but the current user can
    read it at any moment. Returns false when the file could not be written. */
bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content);
} // namespace mirapp::platform
