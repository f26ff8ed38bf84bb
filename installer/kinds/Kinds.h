#pragma once

#include "installer/InstallerKind.h"

/** Each kind of installer, one file each; installerKindOf chooses among them. */
namespace mirapp::kinds
{
const InstallerKind& script();
const InstallerKind& debianPackage();
const InstallerKind& nsis();
const InstallerKind& inno();
const InstallerKind& windowsInstallerPackage();
const InstallerKind& wixBundle();
const InstallerKind& otherProgram();
const InstallerKind& bundles();
const InstallerKind& unknown();

/** The switches of the system's own kind on each system. */
StandardSwitches scriptSwitches();
StandardSwitches nsisSwitches();

/** What the Windows installers that are programs share: an ".exe", a PE image by its bytes; the
    codes of Windows Installer that mean a restart (3010, 1641), which most of them pass on (those
    that are Windows Installer themselves, 1602 and 1618 too); removal through the entry they
    registered; and that entry as the computer's word, where the catalogue names their kind. */
class WindowsProgram : public InstallerKind
{
public:
    explicit WindowsProgram (bool windowsInstallerItself)
        : windowsInstaller (windowsInstallerItself)
    {
    }

    juce::String downloadExtension() const override;
    InstallerNaming naming() const override;
    ExitMeaning meaningOfExit (unsigned long code) const override;
    RemovalRoute removalRoute() const override;
    ComputerWord computerWord (const juce::String& productId, const InstallMethod& method,
        const juce::String& package) const override;

private:
    bool windowsInstaller;
};

/** What the Windows kinds' uninstall entry says (the kinds whose catalogue names them): the
    machine's entry first, as an install for all users makes it, then the user's. */
ComputerWord uninstallEntryWord (const juce::String& productId, const InstallMethod& method,
    const juce::String& package);
} // namespace mirapp::kinds
