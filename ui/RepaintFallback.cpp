#include "ui/RepaintFallback.h"

namespace mirapp
{
namespace
{
constexpr int frameMs = 16;
constexpr juce::uint32 blanksMissedAfterMs = 100;
} // namespace

RepaintFallback::RepaintFallback (juce::Component& windowToKeep)
    : window (windowToKeep)
{
    // Only JUCE's Windows windows wait for blanks; elsewhere an attachment would only add a timer.
#if JUCE_WINDOWS
    blanks = std::make_unique<juce::VBlankAttachment> (&window,
        [this] { lastBlankMs = juce::Time::getMillisecondCounter(); });
    startTimer (frameMs);
#endif
}

RepaintFallback::~RepaintFallback()
{
    stopTimer();
}

void RepaintFallback::timerCallback()
{
    if (juce::Time::getMillisecondCounter() - lastBlankMs < blanksMissedAfterMs)
        return;

    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
}
} // namespace mirapp
