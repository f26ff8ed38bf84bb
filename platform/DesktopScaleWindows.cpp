#include "platform/DesktopScale.h"

namespace mirapp::platform
{
double desktopScale()
{
    return 1.0; // JUCE follows the per-monitor scale of Windows itself
}
} // namespace mirapp::platform
