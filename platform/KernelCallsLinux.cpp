/*
 * Wraps Linux-only calls for descriptors, file times and socket peers, keeping no state.
 */
#include "platform/KernelCalls.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirapp::platform
{
bool closedOnExecPipe (int ends[2])
{
    return ::pipe2 (ends, O_CLOEXEC) == 0;
}

void closeOnExecFromThree()
{
    // Marked, not closed, so the child can still use them until exec.
    if (::close_range (3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) // kernels before 5.11
        for (int descriptor = 3; descriptor < 65536; ++descriptor)
            ::fcntl (descriptor, F_SETFD, FD_CLOEXEC);
}

juce::String modificationStampOf (const struct stat& info)
{
    // Nanoseconds are not zero-padded: 12 s and 5 ns give "12.5", so compare stamps only for
    // equality.
    return juce::String ((juce::int64) info.st_mtim.tv_sec) + "."
           + juce::String ((juce::int64) info.st_mtim.tv_nsec);
}

bool peerIsThisUser (int socket)
{
    ucred peer {};
    socklen_t size = sizeof (peer);
    // A failed lookup counts as another user.
    return ::getsockopt (socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}
} // namespace mirapp::platform
