#include "installer/kinds/Kinds.h"
#include "platform/Platform.h"

namespace mirapp::kinds
{
namespace
{
/** A kind this app does not know, or another system's: nothing is downloaded, nothing is run. */
class Unknown final : public InstallerKind
{
public:
    juce::String unrunnable() const override
    {
        return "The catalogue names a kind of installer this app cannot run on " + platform::systemWord()
               + ", so nothing was downloaded.";
    }

    juce::String downloadExtension() const override { return ".bin"; }

    InstallerNaming naming() const override { return {}; }

    juce::StringArray installSwitches (const InstallMethod&, InstallScope) const override { return {}; }

    // What the system's own kind would do, whose refusal then says why.
    RemovalRoute removalRoute() const override
    {
        return installerKindOf (InstallerType::standard).removalRoute();
    }
};
} // namespace

const InstallerKind& unknown()
{
    static const Unknown kind;
    return kind;
}
} // namespace mirapp::kinds
