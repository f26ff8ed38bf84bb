#pragma once

#include <dlfcn.h>
#include <type_traits>

/** In a fill over a list of calls named as the library names them: looks up found.name, leaving
    complete false once one is missing. */
#define MIRELUND_FIND_LIBRARY_CALL(name) complete = find (found.name, #name) && complete;

namespace mirapp::platform
{
/** Opens a shared library for the life of the app (the types and threads a library makes cannot be
    taken back) and has fill look its calls up with find (call, "name"), which says whether the
    call was there. The calls, once each was found; null when the library or any call is missing. */
template <typename Calls, typename Fill>
const Calls* openLibraryCalls (const char* library, Fill&& fill)
{
    auto* handle = dlopen (library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;

    const auto find = [handle] (auto& call, const char* name)
    {
        call = reinterpret_cast<std::remove_reference_t<decltype (call)>> (dlsym (handle, name));
        return call != nullptr;
    };
    Calls found;
    if (! fill (found, find))
        return nullptr;
    // Kept as found: a lookup that came up short leaves the calls kept before as they were.
    static Calls calls;
    calls = found;
    return &calls;
}
} // namespace mirapp::platform
