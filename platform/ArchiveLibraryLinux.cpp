#include "platform/ArchiveLibrary.h"

#include <dlfcn.h>

namespace mirapp::platform
{
namespace
{
const ArchiveCalls* lookUp()
{
    // Kept for the life of the app: the next install needs it again.
    auto* library = dlopen ("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;

    static ArchiveCalls calls;
    bool complete = true;
#define MIRELUND_ARCHIVE_FIND(name)                                             \
    calls.name = reinterpret_cast<decltype (&::name)> (dlsym (library, #name)); \
    complete = complete && calls.name != nullptr;
    MIRELUND_ARCHIVE_CALLS (MIRELUND_ARCHIVE_FIND)
#undef MIRELUND_ARCHIVE_FIND
    return complete ? &calls : nullptr;
}
} // namespace

const ArchiveCalls* archiveCalls()
{
    // Made once, even when two threads ask first at the same time.
    static const ArchiveCalls* const calls = lookUp();
    return calls;
}
} // namespace mirapp::platform
