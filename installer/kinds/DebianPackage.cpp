#include "installer/DebianPackage.h"

#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
/** A Debian package, handed to the system's package tool, which resolves its dependencies and
    keeps it in its database. */
class DebianPackage final : public InstallerKind
{
public:
    juce::String unrunnable() const override
    {
        if (! packageToolInstalled())
            return "This computer has no Debian package tool (apt-get), so nothing was downloaded.";
        return {};
    }

    juce::String downloadExtension() const override
    {
        return ".deb"; // the package tool takes a package only by the name packages have
    }

    InstallerNaming naming() const override { return { "*.deb", {}, std::nullopt }; }

    bool wholeComputer() const override { return true; }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope) const override
    {
        return { packageToolArgument };
    }

    // A package is what its control file says it is: the catalogue's name, when it gives one.
    juce::String checkInstaller (const InstallMethod& method, const juce::File& installer,
        juce::String& recorded) const override
    {
        const auto facts = packageFactsOf (installer);
        if (facts.name.isEmpty())
            return "The download is no Debian package, so nothing was installed.";
        if (method.package.isNotEmpty() && facts.name != method.package)
            return "The download is the package " + facts.name + ", not " + method.package
                   + " as the catalogue says, so nothing was installed.";
        recorded = facts.name;
        return {};
    }

    RemovalRoute removalRoute() const override { return RemovalRoute::packageTool; }

    ComputerWord computerWord (const juce::String&, const InstallMethod& method,
        const juce::String& package) const override
    {
        const auto version = installedPackageVersion (packageOf (method, package));
        if (! version.has_value())
            return {};
        return { true, version->isNotEmpty(), *version, InstallScope::allUsers };
    }
};
} // namespace

const InstallerKind& debianPackage()
{
    static const DebianPackage kind;
    return kind;
}
} // namespace mirapp::kinds
