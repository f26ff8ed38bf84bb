#include "installer/ComputerWord.h"

#include "platform/Platform.h"

namespace mirapp
{
ComputerWord computerWordOn (const juce::String& productId, const InstallMethod& method,
    const juce::String& package)
{
    // An installer the catalogue names the kind of registers the entry it names; the machine's
    // entry comes first, as it is what an install for all users made.
    if (! method.named)
        return {};
    const auto entry = uninstallEntryNameOf (productId, method, package);
    for (const bool forUser : { false, true })
        if (const auto version = platform::registeredVersion (entry, forUser))
            return { true, true, *version, forUser ? InstallScope::currentUser : InstallScope::allUsers };
    return { true, false, {}, InstallScope::allUsers };
}

juce::String computerWordStamp()
{
    return platform::uninstallEntriesStamp();
}
} // namespace mirapp
