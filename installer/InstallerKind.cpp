/*
 * Supplies the answers an installer kind gives when it does not override them, and picks the kind
 * object for an installer type. Both lookups, by type and by method, end in the same switch, which
 * first passes the type through typeOn with this system's download key. Callers get a reference to
 * a shared object and do not own it.
 */
#include "installer/InstallerKind.h"

#include "installer/kinds/Kinds.h"
#include "platform/Platform.h"

namespace mirapp
{
juce::String InstallerKind::checkInstaller (const InstallMethod&, const juce::File&, juce::String&) const
{
    return {};
}

// Unless a kind has its own table, a code that reaches this is a failure, so an unfamiliar one is
// not taken for success.
ExitMeaning InstallerKind::meaningOfExit (unsigned long) const
{
    return ExitMeaning::failure;
}

juce::StringArray InstallerKind::removalSwitches (InstallScope) const
{
    return {};
}

juce::StringArray InstallerKind::registeredRemoval (const InstallMethod&, const RegisteredEntry&) const
{
    return {};
}

ComputerWord InstallerKind::computerWord (const juce::String&, const InstallMethod&,
    const juce::String&) const
{
    return {};
}

const InstallerKind& installerKindOf (InstallerType type)
{
    switch (typeOn (type, platform::downloadKey()))
    {
        case InstallerType::script:
            return kinds::script();
        case InstallerType::deb:
            return kinds::debianPackage();
        case InstallerType::nsis:
            return kinds::nsis();
        case InstallerType::inno:
            return kinds::inno();
        case InstallerType::msi:
            return kinds::windowsInstallerPackage();
        case InstallerType::burn:
            return kinds::wixBundle();
        case InstallerType::exe:
            return kinds::otherProgram();
        case InstallerType::bundles:
            return kinds::bundles();
        case InstallerType::standard:
        case InstallerType::unknown:
            break;
    }
    // Kept outside the switch so that a value with no case of its own also gets a kind, and
    // callers need no null check.
    return kinds::unknown();
}

const InstallerKind& installerKindOf (const InstallMethod& method)
{
    return installerKindOf (method.type);
}

StandardSwitches standardSwitches()
{
    // Only NSIS is tested for: a system whose standard type is anything else gets the script's
    // switches.
    return typeOn (InstallerType::standard, platform::downloadKey()) == InstallerType::nsis
               ? kinds::nsisSwitches()
               : kinds::scriptSwitches();
}
} // namespace mirapp
