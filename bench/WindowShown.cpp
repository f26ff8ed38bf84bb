// Starts a program and prints the milliseconds until its top-level window of a given title shows at a
// given width: told by the X server's own map and configure events, so the figure is not rounded up
// to a polling step. For a bare X server (no window manager reparents the window).
// Usage: window_shown TITLE WIDTH PROGRAM [ARGUMENT...]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool isTheWindow (Display* display, Window window, const char* title, int width)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable
        || attributes.width != width)
        return false;

    // JUCE names its windows in UTF-8 (UTF8_STRING), which XFetchName does not return.
    XTextProperty name {};
    const bool same = XGetWMName (display, window, &name) != 0 && name.value != nullptr && name.format == 8
                      && std::string ((const char*) name.value, name.nitems) == title;
    if (name.value != nullptr)
        XFree (name.value);
    return same;
}

int ignoreErrors (Display*, XErrorEvent*)
{
    return 0; // a window that went between its event and our question
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: window_shown TITLE WIDTH PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const char* title = argv[1];
    const int width = std::atoi (argv[2]);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "window_shown: no X display\n");
        return 2;
    }
    XSetErrorHandler (ignoreErrors);
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        close (ConnectionNumber (display));
        execvp (argv[3], argv + 3);
        _exit (127);
    }

    int result = 1;
    for (;;)
    {
        if (XPending (display) == 0)
        {
            pollfd connection { ConnectionNumber (display), POLLIN, 0 };
            poll (&connection, 1, 50);
            if (int status = 0; waitpid (child, &status, WNOHANG) == child)
            {
                std::fprintf (stderr, "window_shown: %s ended before a %d-wide window titled '%s' showed\n",
                    argv[3], width, title);
                return 1;
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds (20))
            {
                std::fprintf (stderr, "window_shown: no %d-wide window titled '%s' showed in 20 s\n", width,
                    title);
                break;
            }
            continue;
        }

        XEvent event;
        XNextEvent (display, &event);
        // A window may be mapped first and given its size after (JUCE's DocumentWindow is).
        const bool mappedOrSized = event.type == MapNotify || event.type == ConfigureNotify;
        const auto window = event.type == MapNotify ? event.xmap.window : event.xconfigure.window;
        if (mappedOrSized && isTheWindow (display, window, title, width))
        {
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            std::printf ("%.1f\n", took.count());
            result = 0;
            break;
        }
    }

    kill (child, SIGTERM);
    waitpid (child, nullptr, 0);
    XCloseDisplay (display);
    return result;
}
