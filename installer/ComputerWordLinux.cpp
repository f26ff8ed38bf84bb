#include "installer/ComputerWord.h"

#include "installer/DebianPackage.h"

namespace mirapp
{
ComputerWord computerWordOn (const juce::String&, const InstallMethod& method, const juce::String& package)
{
    // A script leaves no trace the system keeps; a package is in its database.
    if (typeOn (method.type, "linux") != InstallerType::deb)
        return {};
    const auto version = installedPackageVersion (packageOf (method, package));
    if (! version.has_value())
        return {};
    return { true, version->isNotEmpty(), *version, InstallScope::allUsers };
}

juce::String computerWordStamp()
{
    return packageDatabaseStamp();
}
} // namespace mirapp
