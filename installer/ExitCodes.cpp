#include "installer/ExitCodes.h"

#include "platform/Platform.h"

namespace mirapp
{
ExitMeaning meaningOfExit (InstallerType given, unsigned long code, const juce::Array<int>& successCodes)
{
    if (code == 0 || successCodes.contains ((int) code))
        return ExitMeaning::success;

    const auto type = typeOn (given, platform::downloadKey());
    const bool windowsInstaller = type == InstallerType::msi || type == InstallerType::burn;
    switch (type)
    {
        case InstallerType::inno:
            // Inno Setup's own codes: 2 and 5 cancelled before or during installing, 8 a restart needed
            // before it can install.
            if (code == 2 || code == 5)
                return ExitMeaning::cancelled;
            if (code == 8)
                return ExitMeaning::failureNeedsRestart;
            break;
        case InstallerType::msi:
        case InstallerType::burn:
        case InstallerType::exe:
        case InstallerType::nsis:
            // Windows Installer's codes, which bundles and most wrappers pass on.
            if (code == 3010 || code == 1641)
                return ExitMeaning::successNeedsRestart;
            if (windowsInstaller && code == 1602)
                return ExitMeaning::cancelled;
            if (windowsInstaller && code == 1618)
                return ExitMeaning::anotherInstallRunning;
            break;
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::deb:
        case InstallerType::unknown:
            break;
    }
    return ExitMeaning::failure;
}
} // namespace mirapp
