#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
/** A WiX bundle: a program that installs Windows Installer packages and passes on their codes. */
class WixBundle final : public WindowsProgram
{
public:
    WixBundle()
        : WindowsProgram (true)
    {
    }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope) const override
    {
        return { "/quiet", "/norestart" };
    }

    juce::StringArray registeredRemoval (const InstallMethod&, const RegisteredEntry& entry) const override
    {
        if (! entry.quietCommand.isEmpty() || entry.plainCommand.isEmpty())
            return entry.quietCommand;
        auto command = entry.plainCommand;
        if (! command.contains ("/uninstall", true))
            command.add ("/uninstall");
        command.addArray ({ "/quiet", "/norestart" });
        return command;
    }
};
} // namespace

const InstallerKind& wixBundle()
{
    static const WixBundle kind;
    return kind;
}
} // namespace mirapp::kinds
