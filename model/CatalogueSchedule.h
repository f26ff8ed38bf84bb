#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** When the catalogue is asked for next: every half hour, give or take a spread picked afresh each
    time so that clients started together do not ask together; and, while nothing is shown after a
    failure, again after 30 s, then after twice as long each time up to half an hour. Times are on
    the model's clock, in milliseconds. The model is made of it; it is pure arithmetic. */
class CatalogueSchedule
{
public:
    static constexpr juce::int64 firstRetryDelayMs = 30000, longestRetryDelayMs = 1800000;
    static constexpr juce::int64 reloadEveryMs = 1800000, reloadSpreadMs = reloadEveryMs / 10;

    /** A request goes out now: the next round is due about half an hour on. */
    void asked (juce::int64 now);
    /** It failed: with nothing shown, the next try is planned, each one further off. */
    void failed (juce::int64 now, bool nothingShown);
    /** It was answered: no try is planned, the next one starts at 30 s again. */
    void answered();

    /** Whether a request is due now: the retry while nothing is shown and one is planned (not while
        a request is under way), else the half-hourly round. */
    bool due (juce::int64 now, bool nothingShown, bool requestUnderway) const;

    juce::int64 lastRequestMs() const { return lastRequest; }
    juce::int64 nextReloadMs() const { return nextReload; }
    /** When the planned try is due; 0 when none is planned. */
    juce::int64 nextRetryMs() const { return nextRetry; }

private:
    juce::int64 lastRequest = 0, nextReload = reloadEveryMs, retryDelay = 0, nextRetry = 0;
    juce::Random spread;
};
} // namespace mirapp
