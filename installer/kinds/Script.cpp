#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
/** A shell script (install.sh) that installs and, run again with "--uninstall", removes. */
class Script final : public InstallerKind
{
public:
    juce::String downloadExtension() const override
    {
        return ".bin"; // its archive is told by its bytes, whatever its name
    }

    InstallerNaming naming() const override { return installerNamingFor ("linux"); }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope scope) const override
    {
        const auto switches = scriptSwitches();
        if (scope == InstallScope::currentUser)
            return { switches.silent, switches.user };
        return { switches.silent };
    }

    RemovalRoute removalRoute() const override { return RemovalRoute::installerAgain; }

    juce::StringArray removalSwitches (InstallScope scope) const override
    {
        auto switches = installSwitches ({}, scope);
        switches.insert (1, scriptSwitches().uninstall);
        return switches;
    }
};
} // namespace

StandardSwitches scriptSwitches()
{
    return { "--silent", "--uninstall", "--user" };
}

const InstallerKind& script()
{
    static const Script kind;
    return kind;
}
} // namespace mirapp::kinds
