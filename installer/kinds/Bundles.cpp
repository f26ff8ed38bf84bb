#include "installer/BundlePlacing.h"
#include "installer/PluginBundles.h"
#include "installer/kinds/Kinds.h"

namespace mirapp::kinds
{
namespace
{
/** Plug-in bundles in an archive, which the app places in the standard folders itself: nothing of
    the download runs. */
class Bundles final : public InstallerKind
{
public:
    juce::String unrunnable() const override { return {}; }

    juce::String unrunnableFor (const InstallMethod& method) const override
    {
        if (method.bundles.isEmpty())
            return "The catalogue names no plug-in bundles for this product, so nothing was downloaded.";
        for (const auto& name : method.bundles)
            if (! bundleFormatOf (name).has_value())
                return "The catalogue names " + name
                       + ", which is no VST3, CLAP or LV2 bundle, so nothing was downloaded.";
        return {};
    }

    juce::String downloadExtension() const override
    {
        return ".bin"; // an archive, told by its bytes
    }

    InstallerNaming naming() const override { return {}; }

    bool runsInstaller() const override { return false; }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope) const override { return {}; }

    RemovalRoute removalRoute() const override { return RemovalRoute::placedFiles; }

    // Bundles lying whole in the standard folders are there, whoever put them there.
    ComputerWord computerWord (const juce::String&, const InstallMethod& method,
        const juce::String&) const override
    {
        auto scope = InstallScope::currentUser;
        const auto found = bundlesFoundIn (method, pluginRootsHere(), scope);
        if (found.isEmpty())
            return {};
        juce::String version;
        for (const auto& bundle : found)
            if (version.isEmpty())
                version = bundleVersionOf (bundle);
        return { true, true, version, scope };
    }
};
} // namespace

const InstallerKind& bundles()
{
    static const Bundles kind;
    return kind;
}
} // namespace mirapp::kinds
