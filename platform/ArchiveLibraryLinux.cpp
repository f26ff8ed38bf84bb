#include "platform/ArchiveLibrary.h"
#include "platform/LibraryCallsLinux.h"

namespace mirapp::platform
{
const ArchiveCalls* archiveCalls()
{
    // Made once, even when two threads ask first at the same time.
    static const ArchiveCalls* const calls = openLibraryCalls<ArchiveCalls> ("libarchive.so.13",
        [] (ArchiveCalls& found, const auto& find)
        {
            bool complete = true;
            MIRELUND_ARCHIVE_CALLS (MIRELUND_FIND_LIBRARY_CALL)
            return complete;
        });
    return calls;
}
} // namespace mirapp::platform
