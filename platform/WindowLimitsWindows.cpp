#include "platform/WindowLimits.h"

namespace mirapp::platform
{
void tellMinimumWindowSize (void*, int, int)
{
    // JUCE follows Windows' own per-monitor scale, and the app adds none there.
}
} // namespace mirapp::platform
