#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace mirtest
{
/** Pumps the message loop until the condition holds or the deadline passes; returns the condition. */
bool runUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Pumps the message loop for a short while so that pending async messages are delivered. */
void pumpMessages (int ms = 50);
} // namespace mirtest
