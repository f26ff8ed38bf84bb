#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace mirapp::instance
{
/** True where this file keeps one instance per user itself; JUCE's own lock, which is one for the
    whole machine, is then not used. */
bool keepsItsOwnLock();

/** Lets the running instance take the foreground when this launch hands over to it; the system
    would otherwise keep the foreground for the newest process. */
void allowRunningInstanceToComeForward();

/** Brings the window with this native handle to the foreground where the system asks for more
    than JUCE's own "to front". */
void comeForward (void* nativeWindow);

/** Claims this user's one instance for the life of the process. False when another process of the
    same user holds it; another user's app neither blocks nor is blocked. */
bool claim();

/** Hands a second launch's command line to the running instance of the same user, where the
    operating system's own single-instance mechanism cannot. Returns true when a running instance
    took it. Never waits for long: a stale or silent endpoint counts as no instance. */
bool handOver (const juce::String& commandLine);

/** Listens, in the running instance, for command lines handed over by later launches and passes
    each to onLaunch on the message thread. Only the same user can reach it. */
class Listener
{
public:
    Listener();
    ~Listener();

    /** Starts listening; returns false when the endpoint could not be made. */
    bool start (std::function<void (const juce::String&)> onLaunch);

    /** Stops listening and removes the endpoint. */
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};
} // namespace mirapp::instance
