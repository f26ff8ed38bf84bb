#pragma once

#include <gio/gio.h>

namespace mirapp::platform
{
/** The GLib and GIO calls the notifier makes, looked up in libgio when the first notice is shown:
    linked, GLib and the libraries below it (libmount, libselinux, ...) were loaded and initialised
    before the window could show, for a service most runs never use. */
struct GioCalls
{
#define MIRELUND_GIO_CALLS(X)                    \
    X (g_free)                                   \
    X (g_strdup)                                 \
    X (g_strcmp0)                                \
    X (g_str_has_prefix)                         \
    X (g_markup_escape_text)                     \
    X (g_clear_error)                            \
    X (g_object_unref)                           \
    X (g_main_context_new)                       \
    X (g_main_context_unref)                     \
    X (g_main_context_iteration)                 \
    X (g_main_context_invoke)                    \
    X (g_main_context_push_thread_default)       \
    X (g_main_context_pop_thread_default)        \
    X (g_main_loop_new)                          \
    X (g_main_loop_run)                          \
    X (g_main_loop_quit)                         \
    X (g_main_loop_unref)                        \
    X (g_cancellable_new)                        \
    X (g_cancellable_cancel)                     \
    X (g_variant_new)                            \
    X (g_variant_new_string)                     \
    X (g_variant_get)                            \
    X (g_variant_unref)                          \
    X (g_variant_is_of_type)                     \
    X (g_variant_iter_loop)                      \
    X (g_variant_iter_free)                      \
    X (g_variant_builder_init)                   \
    X (g_variant_builder_add)                    \
    X (g_dbus_address_get_for_bus_sync)          \
    X (g_dbus_connection_new_for_address)        \
    X (g_dbus_connection_new_for_address_finish) \
    X (g_dbus_connection_set_exit_on_close)      \
    X (g_dbus_connection_signal_subscribe)       \
    X (g_dbus_connection_signal_unsubscribe)     \
    X (g_dbus_connection_call)                   \
    X (g_dbus_connection_call_finish)

#define MIRELUND_GIO_POINTER(name) decltype (&::name) name = nullptr;
    MIRELUND_GIO_CALLS (MIRELUND_GIO_POINTER)
#undef MIRELUND_GIO_POINTER
};

/** The calls, looked up once on the first call; null when libgio or any of them cannot be had. */
const GioCalls* gioCalls();

/** GLib's G_VARIANT_TYPE without its check, which would be one more call into GLib. */
inline const GVariantType* variantType (const char* type)
{
    return reinterpret_cast<const GVariantType*> (type);
}
} // namespace mirapp::platform
