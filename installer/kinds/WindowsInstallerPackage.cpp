#include "installer/ProgramStart.h"
#include "installer/kinds/Kinds.h"
#include "platform/Platform.h"

namespace mirapp::kinds
{
namespace
{
/** A Windows Installer package (.msi): no program, but msiexec installs it, and removes it by the
    product code the package declares. */
class WindowsInstallerPackage final : public WindowsProgram
{
public:
    WindowsInstallerPackage()
        : WindowsProgram (true)
    {
    }

    juce::String downloadExtension() const override { return ".msi"; }

    InstallerNaming naming() const override { return { "*.msi", {}, FileKind::windowsInstallerPackage }; }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope scope) const override
    {
        juce::StringArray switches { msiexecArgument, "/qn", "/norestart" };
        if (scope == InstallScope::currentUser)
            switches.addArray ({ "ALLUSERS=2", "MSIINSTALLPERUSER=1" });
        return switches;
    }

    // A package is what it declares: the catalogue's product code, when it gives one.
    juce::String checkInstaller (const InstallMethod& method, const juce::File& installer,
        juce::String& recorded) const override
    {
        const auto code = platform::msiProductCode (installer);
        if (code.isEmpty())
            return "The download is no Windows Installer package with a product code, so nothing was installed.";
        if (method.productCode.isNotEmpty() && ! code.equalsIgnoreCase (method.productCode))
            return "The download is the package " + code + ", not " + method.productCode
                   + " as the catalogue says, so nothing was installed.";
        recorded = code;
        return {};
    }

    // By its product code, whatever its entry's commands say.
    juce::StringArray registeredRemoval (const InstallMethod&, const RegisteredEntry& entry) const override
    {
        if (entry.productCode.isEmpty() || entry.msiexec == juce::File())
            return {};
        return { entry.msiexec.getFullPathName(), "/x", entry.productCode, "/qn", "/norestart" };
    }
};
} // namespace

const InstallerKind& windowsInstallerPackage()
{
    static const WindowsInstallerPackage kind;
    return kind;
}
} // namespace mirapp::kinds
