#include "platform/GioLinux.h"

#include <dlfcn.h>

namespace mirapp::platform
{
namespace
{
const GioCalls* lookUp()
{
    // Never unloaded: GLib's types and threads cannot be taken back once made.
    auto* library = dlopen ("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;

    static GioCalls calls;
    bool complete = true;
    // dlsym on libgio's handle also searches GLib and GObject, which it depends on.
#define MIRELUND_GIO_FIND(name)                                                 \
    calls.name = reinterpret_cast<decltype (&::name)> (dlsym (library, #name)); \
    complete = complete && calls.name != nullptr;
    MIRELUND_GIO_CALLS (MIRELUND_GIO_FIND)
#undef MIRELUND_GIO_FIND
    return complete ? &calls : nullptr;
}
} // namespace

const GioCalls* gioCalls()
{
    static const GioCalls* const calls = lookUp();
    return calls;
}
} // namespace mirapp::platform
