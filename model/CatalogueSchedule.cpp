/*
 * Keeps two deadlines, the regular reload and the retry after a failure: asked moves the first,
 * failed and answered the second, and due picks the one that counts.
 */
#include "model/CatalogueSchedule.h"

namespace mirapp
{
void CatalogueSchedule::asked (juce::int64 now)
{
    lastRequest = now;
    // Lands 27 to 33 minutes after now; nextInt leaves out its upper bound, hence the + 1.
    nextReload = now + reloadEveryMs - reloadSpreadMs + spread.nextInt ((int) (2 * reloadSpreadMs + 1));
}

void CatalogueSchedule::failed (juce::int64 now, bool nothingShown)
{
    if (! nothingShown)
        return;
    retryDelay = retryDelay == 0 ? firstRetryDelayMs : juce::jmin (retryDelay * 2, longestRetryDelayMs);
    nextRetry = now + retryDelay;
}

void CatalogueSchedule::answered()
{
    retryDelay = 0;
    nextRetry = 0;
}

bool CatalogueSchedule::due (juce::int64 now, bool nothingShown, bool requestUnderway) const
{
    const bool retrying = nextRetry > 0 && nothingShown;
    return retrying ? now >= nextRetry && ! requestUnderway : now >= nextReload;
}
} // namespace mirapp
