#include "installer/Platform.h"

namespace mirapp::platform
{
juce::File applicationDataDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // The roaming profile folder is already private to its user.
    return file.replaceWithData (content.getData(), content.getSize());
}
} // namespace mirapp::platform
