#include "platform/InstanceChannel.h"

// JUCE's own mechanism already tells the running instance.
namespace mirapp::instance
{
bool keepsItsOwnLock()
{
    return false;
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
