#include "installer/kinds/Kinds.h"
#include "platform/Platform.h"

namespace mirapp::kinds
{
juce::String WindowsProgram::downloadExtension() const
{
    return ".exe"; // so that the system starts it when it is the installer itself
}

InstallerNaming WindowsProgram::naming() const
{
    return installerNamingFor ("windows");
}

ExitMeaning WindowsProgram::meaningOfExit (unsigned long code) const
{
    if (code == 3010 || code == 1641)
        return ExitMeaning::successNeedsRestart;
    if (windowsInstaller && code == 1602)
        return ExitMeaning::cancelled;
    if (windowsInstaller && code == 1618)
        return ExitMeaning::anotherInstallRunning;
    return ExitMeaning::failure;
}

RemovalRoute WindowsProgram::removalRoute() const
{
    return RemovalRoute::registeredUninstaller;
}

ComputerWord WindowsProgram::computerWord (const juce::String& productId, const InstallMethod& method,
    const juce::String& package) const
{
    return uninstallEntryWord (productId, method, package);
}

ComputerWord uninstallEntryWord (const juce::String& productId, const InstallMethod& method,
    const juce::String& package)
{
    // Only an installer whose kind the catalogue names is sure to register the entry it names.
    if (! method.named)
        return {};
    const auto entry = uninstallEntryNameOf (productId, method, package);
    for (const bool forUser : { false, true })
        if (const auto version = platform::registeredVersion (entry, forUser))
            return { true, true, *version, forUser ? InstallScope::currentUser : InstallScope::allUsers };
    return { true, false, {}, InstallScope::allUsers };
}
} // namespace mirapp::kinds
