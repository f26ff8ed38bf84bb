#pragma once

#include <juce_core/juce_core.h>

/** Everything that differs between operating systems. Each system has one source file that
    implements it; no other file tests for the operating system. */
namespace mirapp::platform
{
/** The catalogue key of this system's downloads ("downloads" -> key, "sha256" -> key). */
juce::String downloadKey();

/** How this system is named in a message about a missing download. */
juce::String systemWord();

/** The file pattern of an installer program inside a downloaded archive. */
juce::String installerPattern();

/** The name an archive's installer goes by when it holds several programs of the pattern, or empty
    when the system has none: then the first in order (shallowest, then by path) is the installer. */
juce::String preferredInstallerName();

/** The parameter that asks an installer to run without questions. */
juce::String silentParameter();

/** Starts a program as a new process, without a shell and without waiting. */
bool startDetached (const juce::File& program);

/** Called before the first font is made: every font of the app is embedded, so the system's own
    fonts need not be looked through. */
void useOnlyEmbeddedFonts();

/** The per-user application-data directory that holds the app's data folder. */
juce::File applicationDataDirectory();

/** Replaces the file's content with the bytes in one step, so that nobody but the current user can
    read it at any moment. Returns false when the file could not be written. */
bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content);

/** Narrows an existing file that others may read to its owner; does nothing to a missing file. */
void keepPrivate (const juce::File& file);
} // namespace mirapp::platform

/** Starts file elevated with the parameters (null or empty: none), waits for it without a time limit
    and stores its exit code. Returns 0 when it ran (exitCode written), 1 when the user declined the
    elevation prompt, 2 when it could not be started (exitCode untouched), 3 when the thread pool job
    it runs in was asked to exit while the program still ran: it is left to finish on its own. */
int mirelundRunElevatedAndWait (const wchar_t* file, const wchar_t* parameters, unsigned long* exitCode);
