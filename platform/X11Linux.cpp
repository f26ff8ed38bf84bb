/*
 * Fills a table of libX11 functions with dlopen and dlsym, and opens a display once each of them
 * was found, so a caller needs to test display alone before it uses the pointers.
 */
#include "platform/X11Linux.h"

#include <dlfcn.h>
#include <type_traits>

namespace mirapp::platform
{
namespace
{
X11Calls lookUp()
{
    X11Calls calls;
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return calls;

    const auto find = [library] (auto& call, const char* name)
    { call = reinterpret_cast<std::remove_reference_t<decltype (call)>> (dlsym (library, name)); };
    Display* (*openDisplay) (const char*) = nullptr;
    find (openDisplay, "XOpenDisplay");
    find (calls.resourceManagerString, "XResourceManagerString");
    find (calls.getNormalHints, "XGetWMNormalHints");
    find (calls.setNormalHints, "XSetWMNormalHints");
    find (calls.flush, "XFlush");

    if (openDisplay != nullptr && calls.resourceManagerString != nullptr && calls.getNormalHints != nullptr
        && calls.setNormalHints != nullptr && calls.flush != nullptr)
        calls.display = openDisplay (nullptr);
    return calls;
}
} // namespace

const X11Calls& x11Calls()
{
    // The static is initialised once even when threads race for it. A failed lookup is kept as
    // well and not tried again.
    static const X11Calls calls = lookUp();
    return calls;
}
} // namespace mirapp::platform
