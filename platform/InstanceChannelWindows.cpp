#include "platform/InstanceChannel.h"

#include <windows.h>

// JUCE's own mechanism already tells the running instance.
namespace mirapp::instance
{
bool keepsItsOwnLock()
{
    return false;
}

void allowRunningInstanceToComeForward()
{
    ::AllowSetForegroundWindow (ASFW_ANY);
}

void comeForward (void* nativeWindow)
{
    // JUCE only raises the window; taking the foreground is allowed once the launch allowed it.
    ::SetForegroundWindow ((HWND) nativeWindow);
}

bool claim()
{
    return true;
}

bool handOver (const juce::String&)
{
    return false;
}

struct Listener::Impl
{
};

Listener::Listener() = default;
Listener::~Listener() = default;

bool Listener::start (std::function<void (const juce::String&)>)
{
    return true;
}

void Listener::stop() {}
} // namespace mirapp::instance
