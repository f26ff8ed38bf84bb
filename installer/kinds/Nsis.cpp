#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
/** An installer made with NSIS: "/S", and for the user alone "/CURRENTUSER", which installers made
    with NSIS's MultiUser and with Inno Setup both take. The app's own rule on Windows. */
class Nsis final : public WindowsProgram
{
public:
    Nsis()
        : WindowsProgram (false)
    {
    }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope scope) const override
    {
        const auto switches = nsisSwitches();
        if (scope == InstallScope::currentUser)
            return { switches.silent, switches.user };
        return { switches.silent };
    }

    juce::StringArray registeredRemoval (const InstallMethod& method,
        const RegisteredEntry& entry) const override
    {
        // Without a kind named, the app's own rule stands: the entry's quiet command alone.
        if (! entry.quietCommand.isEmpty() || method.type == InstallerType::standard)
            return entry.quietCommand;
        if (entry.plainCommand.isEmpty())
            return {};
        auto command = entry.plainCommand;
        command.add (nsisSwitches().silent);
        // Run in place, not from a copy it starts and leaves: its exit code is then its own.
        command.add ("_?=" + juce::File (command[0]).getParentDirectory().getFullPathName());
        return command;
    }
};
} // namespace

StandardSwitches nsisSwitches()
{
    return { "/S", {}, "/CURRENTUSER" };
}

const InstallerKind& nsis()
{
    static const Nsis kind;
    return kind;
}
} // namespace mirapp::kinds
