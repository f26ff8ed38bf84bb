// Notices through the freedesktop notification service on the session bus, spoken with GLib's D-Bus
// client on a thread of its own that runs GLib's loop: every call is asynchronous and bounded, so a
// stalled service holds up neither the window nor the app's quit.

#include "platform/DesktopNotifier.h"
#include "platform/GioLinux.h"

#include <atomic>
#include <juce_events/juce_events.h>
#include <optional>
#include <thread>

namespace mirapp::platform
{
namespace
{
constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr const char* servicePath = "/org/freedesktop/Notifications";
constexpr const char* clickAction = "default";
constexpr int callTimeoutMs = 10000;

// Only reached once gioCalls() has given the calls: a notifier without them shows nothing.
const GioCalls& gio()
{
    return *gioCalls();
}

struct Text
{
    std::string summary, body;
};
} // namespace

struct DesktopNotifier::Native
{
    // Message thread only; alive is false once the notifier is going, so a click posted late is
    // dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::function<void()> onClicked;

    // GLib's own objects, safe to reach from any thread; the loop runs on the bus thread. Made with
    // the first notice, so that a run that shows none never loads GLib.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GCancellable* cancellable = nullptr;
    std::thread thread;

    // The bus thread's alone.
    enum class Bus
    {
        none,
        connecting,
        asking, // for the service's capabilities
        ready,
        unusable
    };
    Bus bus = Bus::none;
    GDBusConnection* connection = nullptr;
    guint actionSubscription = 0, closedSubscription = 0;
    bool markup = false;         // the service reads the body as markup, so it is escaped
    bool sending = false;        // a Notify call is under way
    guint32 shownId = 0;         // the notice shown, which the next one replaces
    std::optional<Text> waiting; // the newest notice not yet sent

    // The newest notice handed over by the message thread and not yet taken by the bus thread;
    // whoever takes the pointer out owns it.
    std::atomic<Text*> handed { nullptr };

    ~Native()
    {
        delete handed.exchange (nullptr);
        if (! started())
            return;
        gio().g_object_unref (cancellable);
        gio().g_main_loop_unref (loop);
        gio().g_main_context_unref (context);
    }

    bool started() const { return context != nullptr; }

    /** Loads GLib and starts the bus thread; false when GLib cannot be had. */
    bool start()
    {
        if (started())
            return true;
        if (gioCalls() == nullptr)
            return false;
        context = gio().g_main_context_new();
        loop = gio().g_main_loop_new (context, FALSE);
        cancellable = gio().g_cancellable_new();
        thread = std::thread ([this] { run(); });
        return true;
    }

    void run()
    {
        gio().g_main_context_push_thread_default (context);
        gio().g_main_loop_run (loop);

        // Cancelled calls report on this context: let them, while everything they reach is here.
        while (gio().g_main_context_iteration (context, FALSE))
        {
        }
        if (connection != nullptr)
        {
            gio().g_dbus_connection_signal_unsubscribe (connection, actionSubscription);
            gio().g_dbus_connection_signal_unsubscribe (connection, closedSubscription);
            gio().g_object_unref (connection);
        }
        while (gio().g_main_context_iteration (context, FALSE))
        {
        }
        gio().g_main_context_pop_thread_default (context);
    }

    void connect()
    {
        GError* error = nullptr;
        gchar* address = gio().g_dbus_address_get_for_bus_sync (G_BUS_TYPE_SESSION, cancellable, &error);
        // No session bus known: GLib would start one with X11's autolaunch, which is not ours to do.
        if (address == nullptr || gio().g_str_has_prefix (address, "autolaunch:"))
        {
            gio().g_clear_error (&error);
            gio().g_free (address);
            bus = Bus::unusable;
            return;
        }
        bus = Bus::connecting;
        gio().g_dbus_connection_new_for_address (address,
            GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                  | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, connected, this);
        gio().g_free (address);
    }

    static void connected (GObject*, GAsyncResult* result, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        native.connection = gio().g_dbus_connection_new_for_address_finish (result, nullptr);
        if (native.connection == nullptr)
        {
            native.bus = Bus::unusable;
            return;
        }
        gio().g_dbus_connection_set_exit_on_close (native.connection, FALSE);

        // Only the service's own signals, and only about notices of ours, are heard.
        native.actionSubscription =
            gio().g_dbus_connection_signal_subscribe (native.connection, serviceName, serviceName,
                "ActionInvoked", servicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, heard, self, nullptr);
        native.closedSubscription =
            gio().g_dbus_connection_signal_subscribe (native.connection, serviceName, serviceName,
                "NotificationClosed", servicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, heard, self, nullptr);

        native.bus = Bus::asking;
        gio().g_dbus_connection_call (native.connection, serviceName, servicePath, serviceName,
            "GetCapabilities", nullptr, variantType ("(as)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs,
            native.cancellable, answeredCapabilities, self);
    }

    static void answeredCapabilities (GObject* source, GAsyncResult* result, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        GVariant* reply = gio().g_dbus_connection_call_finish (reinterpret_cast<GDBusConnection*> (source),
            result, nullptr);
        if (reply == nullptr)
        {
            // Not answered: most services read markup, so escaping is the safer guess.
            native.bus = Bus::ready;
            native.markup = true;
            native.sendWaiting();
            return;
        }
        GVariantIter* capabilities = nullptr;
        gio().g_variant_get (reply, "(as)", &capabilities);
        const gchar* capability = nullptr;
        while (gio().g_variant_iter_loop (capabilities, "&s", &capability))
            if (gio().g_strcmp0 (capability, "body-markup") == 0)
                native.markup = true;
        gio().g_variant_iter_free (capabilities);
        gio().g_variant_unref (reply);
        native.bus = Bus::ready;
        native.sendWaiting();
    }

    void sendWaiting()
    {
        if (bus == Bus::none || bus == Bus::unusable)
            connect();
        if (bus != Bus::ready || sending || ! waiting)
            return;

        const auto text = std::move (*waiting);
        waiting.reset();

        gchar* body =
            markup ? gio().g_markup_escape_text (text.body.c_str(), -1) : gio().g_strdup (text.body.c_str());
        GVariantBuilder actions;
        gio().g_variant_builder_init (&actions, variantType ("as"));
        gio().g_variant_builder_add (&actions, "s", clickAction);
        gio().g_variant_builder_add (&actions, "s", "Show Mirelund Audio");
        GVariantBuilder hints;
        gio().g_variant_builder_init (&hints, variantType ("a{sv}"));
        gio().g_variant_builder_add (&hints, "{sv}", "desktop-entry",
            gio().g_variant_new_string ("mirelund-audio"));

        sending = true;
        gio().g_dbus_connection_call (connection, serviceName, servicePath, serviceName, "Notify",
            gio().g_variant_new ("(susssasa{sv}i)", applicationName, shownId, "mirelund-audio",
                text.summary.c_str(), body, &actions, &hints, -1),
            variantType ("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, cancellable, notified, this);
        gio().g_free (body);
    }

    static void notified (GObject* source, GAsyncResult* result, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        native.sending = false;
        if (GVariant* reply = gio().g_dbus_connection_call_finish (
                reinterpret_cast<GDBusConnection*> (source), result, nullptr))
        {
            gio().g_variant_get (reply, "(u)", &native.shownId);
            gio().g_variant_unref (reply);
        }
        native.sendWaiting();
    }

    static void heard (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
        GVariant* parameters, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        guint32 id = 0;
        if (gio().g_strcmp0 (signal, "NotificationClosed") == 0
            && gio().g_variant_is_of_type (parameters, variantType ("(uu)")))
        {
            guint32 reason = 0;
            gio().g_variant_get (parameters, "(uu)", &id, &reason);
            if (id == native.shownId)
                native.shownId = 0;
            return;
        }

        const gchar* action = nullptr;
        if (! gio().g_variant_is_of_type (parameters, variantType ("(us)")))
            return;
        gio().g_variant_get (parameters, "(u&s)", &id, &action);
        if (id == 0 || id != native.shownId || gio().g_strcmp0 (action, clickAction) != 0)
            return;

        juce::MessageManager::callAsync (
            [alive = native.alive, self]
            {
                if (*alive)
                    if (auto& clicked = static_cast<Native*> (self)->onClicked)
                        clicked();
            });
    }
};

DesktopNotifier::DesktopNotifier (std::function<void()> onClicked)
    : native (std::make_unique<Native>())
{
    native->onClicked = std::move (onClicked);
}

DesktopNotifier::~DesktopNotifier()
{
    *native->alive = false;
    if (! native->started())
        return;
    // Calls under way end at once; the loop stops from inside, so a stop asked for before it runs
    // is not lost.
    gio().g_cancellable_cancel (native->cancellable);
    gio().g_main_context_invoke (
        native->context,
        [] (gpointer loop) -> gboolean
        {
            gio().g_main_loop_quit (static_cast<GMainLoop*> (loop));
            return G_SOURCE_REMOVE;
        },
        native->loop);
    native->thread.join();
}

void DesktopNotifier::show (const juce::String& summary, const juce::String& body)
{
    if (! native->start())
        return;
    // A newer notice replaces one the bus thread has not taken yet.
    delete native->handed.exchange (new Text { summary.toStdString(), body.toStdString() });
    gio().g_main_context_invoke (
        native->context,
        [] (gpointer data) -> gboolean
        {
            auto& n = *static_cast<Native*> (data);
            if (std::unique_ptr<Text> text { n.handed.exchange (nullptr) })
            {
                n.waiting = std::move (*text);
                n.sendWaiting();
            }
            return G_SOURCE_REMOVE;
        },
        native.get());
}
} // namespace mirapp::platform
