#include "platform/GioLinux.h"
#include "platform/LibraryCallsLinux.h"

namespace mirapp::platform
{
const GioCalls* gioCalls()
{
    // dlsym on libgio's handle also searches GLib and GObject, which it depends on.
    static const GioCalls* const calls = openLibraryCalls<GioCalls> ("libgio-2.0.so.0",
        [] (GioCalls& found, const auto& find)
        {
            bool complete = true;
            MIRELUND_GIO_CALLS (MIRELUND_FIND_LIBRARY_CALL)
            return complete;
        });
    return calls;
}
} // namespace mirapp::platform
