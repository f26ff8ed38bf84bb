#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
const juce::StringArray innoSilent { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART" };

/** An installer made with Inno Setup, which ignores "/S" and shows its wizard without its own
    switches; its uninstaller (unins000.exe) takes the same. */
class Inno final : public WindowsProgram
{
public:
    Inno()
        : WindowsProgram (false)
    {
    }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope scope) const override
    {
        auto switches = innoSilent;
        switches.add ("/SP-");
        switches.add (scope == InstallScope::currentUser ? "/CURRENTUSER" : "/ALLUSERS");
        return switches;
    }

    // Inno Setup's own codes: 2 and 5 cancelled before or during installing, 8 a restart needed
    // before it can install.
    ExitMeaning meaningOfExit (unsigned long code) const override
    {
        if (code == 2 || code == 5)
            return ExitMeaning::cancelled;
        if (code == 8)
            return ExitMeaning::failureNeedsRestart;
        return ExitMeaning::failure;
    }

    juce::StringArray registeredRemoval (const InstallMethod&, const RegisteredEntry& entry) const override
    {
        if (! entry.quietCommand.isEmpty() || entry.plainCommand.isEmpty())
            return entry.quietCommand;
        auto command = entry.plainCommand;
        command.addArray (innoSilent);
        return command;
    }
};
} // namespace

const InstallerKind& inno()
{
    static const Inno kind;
    return kind;
}
} // namespace mirapp::kinds
