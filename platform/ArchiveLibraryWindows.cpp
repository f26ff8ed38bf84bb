/*
 * Fills the table with the addresses of the linked libarchive functions, once, so here the answer
 * is never null.
 */
#include "platform/ArchiveLibrary.h"

namespace mirapp::platform
{
const ArchiveCalls* archiveCalls()
{
    static const ArchiveCalls calls = []
    {
        ArchiveCalls linked;
#define MIRELUND_ARCHIVE_LINKED(name) linked.name = &::name;
        MIRELUND_ARCHIVE_CALLS (MIRELUND_ARCHIVE_LINKED)
#undef MIRELUND_ARCHIVE_LINKED
        return linked;
    }();
    return &calls;
}
} // namespace mirapp::platform
