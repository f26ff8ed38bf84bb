// Notices through the freedesktop notification service on the session bus, spoken with GLib's D-Bus
// client on a thread of its own that runs GLib's loop: every call is asynchronous and bounded, so a
// stalled service holds up neither the window nor the app's quit.

#include "platform/DesktopNotifier.h"

#include <atomic>
#include <gio/gio.h>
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

    // GLib's own objects, safe to reach from any thread; the loop runs on the bus thread.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new (context, FALSE);
    GCancellable* cancellable = g_cancellable_new();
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
        g_object_unref (cancellable);
        g_main_loop_unref (loop);
        g_main_context_unref (context);
    }

    void run()
    {
        g_main_context_push_thread_default (context);
        g_main_loop_run (loop);

        // Cancelled calls report on this context: let them, while everything they reach is here.
        while (g_main_context_iteration (context, FALSE))
        {
        }
        if (connection != nullptr)
        {
            g_dbus_connection_signal_unsubscribe (connection, actionSubscription);
            g_dbus_connection_signal_unsubscribe (connection, closedSubscription);
            g_object_unref (connection);
        }
        while (g_main_context_iteration (context, FALSE))
        {
        }
        g_main_context_pop_thread_default (context);
    }

    void connect()
    {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync (G_BUS_TYPE_SESSION, cancellable, &error);
        // No session bus known: GLib would start one with X11's autolaunch, which is not ours to do.
        if (address == nullptr || g_str_has_prefix (address, "autolaunch:"))
        {
            g_clear_error (&error);
            g_free (address);
            bus = Bus::unusable;
            return;
        }
        bus = Bus::connecting;
        g_dbus_connection_new_for_address (address,
            GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                  | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, connected, this);
        g_free (address);
    }

    static void connected (GObject*, GAsyncResult* result, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        native.connection = g_dbus_connection_new_for_address_finish (result, nullptr);
        if (native.connection == nullptr)
        {
            native.bus = Bus::unusable;
            return;
        }
        g_dbus_connection_set_exit_on_close (native.connection, FALSE);

        // Only the service's own signals, and only about notices of ours, are heard.
        native.actionSubscription =
            g_dbus_connection_signal_subscribe (native.connection, serviceName, serviceName, "ActionInvoked",
                servicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, heard, self, nullptr);
        native.closedSubscription =
            g_dbus_connection_signal_subscribe (native.connection, serviceName, serviceName,
                "NotificationClosed", servicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, heard, self, nullptr);

        native.bus = Bus::asking;
        g_dbus_connection_call (native.connection, serviceName, servicePath, serviceName, "GetCapabilities",
            nullptr, G_VARIANT_TYPE ("(as)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, native.cancellable,
            answeredCapabilities, self);
    }

    static void answeredCapabilities (GObject* source, GAsyncResult* result, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        GVariant* reply = g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), result, nullptr);
        if (reply == nullptr)
        {
            // Not answered: most services read markup, so escaping is the safer guess.
            native.bus = Bus::ready;
            native.markup = true;
            native.sendWaiting();
            return;
        }
        GVariantIter* capabilities = nullptr;
        g_variant_get (reply, "(as)", &capabilities);
        const gchar* capability = nullptr;
        while (g_variant_iter_loop (capabilities, "&s", &capability))
            if (g_strcmp0 (capability, "body-markup") == 0)
                native.markup = true;
        g_variant_iter_free (capabilities);
        g_variant_unref (reply);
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

        gchar* body = markup ? g_markup_escape_text (text.body.c_str(), -1) : g_strdup (text.body.c_str());
        GVariantBuilder actions;
        g_variant_builder_init (&actions, G_VARIANT_TYPE ("as"));
        g_variant_builder_add (&actions, "s", clickAction);
        g_variant_builder_add (&actions, "s", "Show Mirelund Audio");
        GVariantBuilder hints;
        g_variant_builder_init (&hints, G_VARIANT_TYPE ("a{sv}"));
        g_variant_builder_add (&hints, "{sv}", "desktop-entry", g_variant_new_string ("mirelund-audio"));

        sending = true;
        g_dbus_connection_call (connection, serviceName, servicePath, serviceName, "Notify",
            g_variant_new ("(susssasa{sv}i)", applicationName, shownId, "mirelund-audio",
                text.summary.c_str(), body, &actions, &hints, -1),
            G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, cancellable, notified, this);
        g_free (body);
    }

    static void notified (GObject* source, GAsyncResult* result, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        native.sending = false;
        if (GVariant* reply = g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), result, nullptr))
        {
            g_variant_get (reply, "(u)", &native.shownId);
            g_variant_unref (reply);
        }
        native.sendWaiting();
    }

    static void heard (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
        GVariant* parameters, gpointer self)
    {
        auto& native = *static_cast<Native*> (self);
        guint32 id = 0;
        if (g_strcmp0 (signal, "NotificationClosed") == 0
            && g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(uu)")))
        {
            guint32 reason = 0;
            g_variant_get (parameters, "(uu)", &id, &reason);
            if (id == native.shownId)
                native.shownId = 0;
            return;
        }

        const gchar* action = nullptr;
        if (! g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(us)")))
            return;
        g_variant_get (parameters, "(u&s)", &id, &action);
        if (id == 0 || id != native.shownId || g_strcmp0 (action, clickAction) != 0)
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
    native->thread = std::thread ([n = native.get()] { n->run(); });
}

DesktopNotifier::~DesktopNotifier()
{
    *native->alive = false;
    // Calls under way end at once; the loop stops from inside, so a stop asked for before it runs
    // is not lost.
    g_cancellable_cancel (native->cancellable);
    g_main_context_invoke (
        native->context,
        [] (gpointer loop) -> gboolean
        {
            g_main_loop_quit (static_cast<GMainLoop*> (loop));
            return G_SOURCE_REMOVE;
        },
        native->loop);
    native->thread.join();
}

void DesktopNotifier::show (const juce::String& summary, const juce::String& body)
{
    // A newer notice replaces one the bus thread has not taken yet.
    delete native->handed.exchange (new Text { summary.toStdString(), body.toStdString() });
    g_main_context_invoke (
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
