#include "store/DataFolder.h"

#include "installer/Platform.h"

namespace mirapp
{
juce::File dataFolder()
{
    return platform::applicationDataDirectory().getChildFile ("Mirelund Audio");
}
} // namespace mirapp
