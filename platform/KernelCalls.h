#pragma once

#include <juce_core/juce_core.h>
#include <sys/stat.h>

// The few calls the POSIX files make that each system's kernel offers its own way; one file per
// system (KernelCallsLinux.cpp). Everything else in the *Posix files is what any POSIX system has.
namespace mirapp::platform
{
/** A pipe whose two ends close on exec; false when none could be made. */
bool closedOnExecPipe (int ends[2]);

/** Marks every descriptor from 3 up close-on-exec. Safe in the child of a threaded program, between
    fork and exec. */
void closeOnExecFromThree();

/** A file's modification time to the nanosecond where the system keeps it, as "seconds.nanoseconds". */
juce::String modificationStampOf (const struct stat& info);

/** True when the peer of a connected local socket runs as this process's real user. */
bool peerIsThisUser (int socket);
} // namespace mirapp::platform
