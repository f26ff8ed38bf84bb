// A desktop notification service of the tests' own on the session bus: it records every notice it
// is sent, one JSON object a line, and can click them, stall, or have another program on the bus
// pretend to click them.
//
// Usage: mirelund_notification_service RECORD_FILE [--click] [--spoof] [--stall] [--no-markup]
//   --click      after each notice, says that the user clicked it ("default")
//   --spoof      before that, clicks it from another connection, for another notice and with
//                another action, none of which is a click on it
//   --stall      never answers a notice
//   --no-markup  does not offer body markup
// The record file is created, empty, once the service's name is on the bus.

#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* name = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";

const char* introspection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

struct Options
{
    std::string record;
    bool click = false, spoof = false, stall = false, markup = true;
};
Options options;
guint32 lastId = 0;
GDBusConnection* other = nullptr; // a second connection, for --spoof

std::string json (const char* text)
{
    std::string out = "\"";
    for (const auto* c = text; *c != 0; ++c)
    {
        const auto byte = (unsigned char) *c;
        if (byte == '"' || byte == '\\')
        {
            out += '\\';
            out += (char) byte;
        }
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", byte);
            out += escaped;
        }
        else
            out += (char) byte;
    }
    return out + "\"";
}

void append (const std::string& line)
{
    if (auto* file = std::fopen (options.record.c_str(), "a"))
    {
        std::fputs ((line + "\n").c_str(), file);
        std::fclose (file);
    }
}

void emitAction (GDBusConnection* connection, guint32 id, const char* action)
{
    g_dbus_connection_emit_signal (connection, nullptr, path, name, "ActionInvoked",
        g_variant_new ("(us)", id, action), nullptr);
    g_dbus_connection_flush_sync (connection, nullptr, nullptr);
}

void call (GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    if (g_strcmp0 (method, "GetCapabilities") == 0)
    {
        const gchar* withMarkup[] = { "actions", "body", "body-markup", nullptr };
        const gchar* plain[] = { "actions", "body", nullptr };
        g_dbus_method_invocation_return_value (invocation,
            g_variant_new ("(^as)", options.markup ? withMarkup : plain));
        return;
    }
    if (g_strcmp0 (method, "GetServerInformation") == 0)
    {
        g_dbus_method_invocation_return_value (invocation,
            g_variant_new ("(ssss)", "recorder", "tests", "1", "1.2"));
        return;
    }
    if (g_strcmp0 (method, "CloseNotification") == 0)
    {
        g_dbus_method_invocation_return_value (invocation, nullptr);
        return;
    }

    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    g_variant_get (parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
        &hints, &timeout);

    std::string actionList;
    const gchar* action = nullptr;
    while (g_variant_iter_loop (actions, "&s", &action))
    {
        if (! actionList.empty())
            actionList += ',';
        actionList += json (action);
    }
    g_variant_iter_free (actions);
    const gchar* entry = "";
    g_variant_lookup (hints, "desktop-entry", "&s", &entry);

    const auto id = replaces != 0 ? replaces : ++lastId;
    append ("{\"id\":" + std::to_string (id) + ",\"app\":" + json (app)
            + ",\"replaces\":" + std::to_string (replaces) + ",\"icon\":" + json (icon)
            + ",\"summary\":" + json (summary) + ",\"body\":" + json (body) + ",\"actions\":[" + actionList
            + "],\"desktopEntry\":" + json (entry) + "}");
    g_variant_unref (hints);

    if (options.stall)
    {
        g_object_ref (invocation); // kept, never answered
        return;
    }
    g_dbus_method_invocation_return_value (invocation, g_variant_new ("(u)", id));

    if (options.spoof)
    {
        emitAction (other, id, "default");             // from someone else on the bus
        emitAction (connection, id + 1000, "default"); // about a notice that is not this one
        emitAction (connection, id, "other");          // another action
    }
    if (options.click)
        emitAction (connection, id, "default");
}

void acquired (GDBusConnection*, const gchar*, gpointer)
{
    append (""); // the file's existence says the service is there
}

void lost (GDBusConnection*, const gchar*, gpointer loop)
{
    std::fprintf (stderr, "the notification service's name could not be had\n");
    g_main_loop_quit (static_cast<GMainLoop*> (loop));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s RECORD_FILE [--click] [--spoof] [--stall] [--no-markup]\n", argv[0]);
        return 2;
    }
    options.record = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        options.click |= std::strcmp (argv[i], "--click") == 0;
        options.spoof |= std::strcmp (argv[i], "--spoof") == 0;
        options.stall |= std::strcmp (argv[i], "--stall") == 0;
        options.markup &= std::strcmp (argv[i], "--no-markup") != 0;
    }

    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection == nullptr)
    {
        std::fprintf (stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    if (options.spoof)
    {
        gchar* address = g_dbus_address_get_for_bus_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
        other = g_dbus_connection_new_for_address_sync (address,
            GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                  | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free (address);
    }

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml (introspection, nullptr);
    const GDBusInterfaceVTable vtable { call, nullptr, nullptr, {} };
    g_dbus_connection_register_object (connection, path, node->interfaces[0], &vtable, nullptr, nullptr,
        nullptr);

    GMainLoop* loop = g_main_loop_new (nullptr, FALSE);
    g_bus_own_name_on_connection (connection, name, G_BUS_NAME_OWNER_FLAGS_NONE, acquired, lost, loop,
        nullptr);
    g_main_loop_run (loop);
    return 1;
}
