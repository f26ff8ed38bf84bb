#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
/** A line of switches as separate arguments; a part in double quotes stays one. */
juce::StringArray switchesIn (const juce::String& line)
{
    juce::StringArray parts;
    parts.addTokens (line, " ", "\"");
    parts.removeEmptyStrings();
    for (auto& part : parts)
        part = part.unquoted();
    return parts;
}

/** Any other Windows program, run with the switches the catalogue gives: its own codes are its
    own, beyond the restart ones most installers pass on. */
class OtherProgram final : public WindowsProgram
{
public:
    OtherProgram()
        : WindowsProgram (false)
    {
    }

    juce::StringArray installSwitches (const InstallMethod& method, InstallScope scope) const override
    {
        auto switches = switchesIn (method.installArgs);
        if (scope == InstallScope::currentUser)
            switches.addArray (switchesIn (method.userArgs));
        return switches;
    }

    // Without the catalogue's switches its uninstaller would ask questions: it is not run.
    juce::StringArray registeredRemoval (const InstallMethod& method,
        const RegisteredEntry& entry) const override
    {
        if (! entry.quietCommand.isEmpty())
            return entry.quietCommand;
        if (entry.plainCommand.isEmpty() || method.uninstallArgs.isEmpty())
            return {};
        auto command = entry.plainCommand;
        command.addArray (switchesIn (method.uninstallArgs));
        return command;
    }
};
} // namespace

const InstallerKind& otherProgram()
{
    static const OtherProgram kind;
    return kind;
}
} // namespace mirapp::kinds
