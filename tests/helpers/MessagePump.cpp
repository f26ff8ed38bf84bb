#include "MessagePump.h"

namespace juce
{
// What JUCE's own dispatch loop calls to deliver one message. JUCE offers that loop only to builds
// that allow modal loops; the app allows none, so the tests pump with the call itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace mirtest
{
namespace
{
/** Delivers the messages that arrive during the next ms milliseconds. */
void dispatchFor (int ms)
{
    const auto end = juce::Time::currentTimeMillis() + ms;
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::currentTimeMillis() < end);
}
} // namespace

bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        dispatchFor (5);
    }

    return true;
}

void pumpMessages (int ms)
{
    dispatchFor (ms);
}

} // namespace mirtest
