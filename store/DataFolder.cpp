#include "store/DataFolder.h"

#include "platform/Platform.h"

namespace mirapp
{
juce::File dataFolder()
{
    return platform::applicationDataDirectory().getChildFile ("Mirelund Audio");
}
} // namespace mirapp
