#include "installer/ComputerWord.h"

#include "installer/DebianPackage.h"
#include "installer/InstallerKind.h"
#include "platform/Platform.h"

namespace mirapp
{
ComputerWord computerWordOn (const juce::String& productId, const InstallMethod& method,
    const juce::String& package)
{
    return installerKindOf (method).computerWord (productId, method, package);
}

juce::String computerWordStamp()
{
    // Each is empty on a system without it.
    return packageDatabaseStamp() + "|" + platform::uninstallEntriesStamp();
}
} // namespace mirapp
