#include "installer/DebianPackage.h"

// Windows keeps no Debian packages: nothing is one, nothing is installed as one.
namespace mirapp
{
PackageFacts packageFactsOf (const juce::File&)
{
    return {};
}

std::optional<juce::String> installedPackageVersion (const juce::String&)
{
    return std::nullopt;
}

juce::StringArray packageInstallCommand (const juce::File&)
{
    return {};
}

juce::StringArray packageRemovalCommand (const juce::String&)
{
    return {};
}

bool packageToolInstalled()
{
    return false;
}

juce::String packageDatabaseStamp()
{
    return {};
}
} // namespace mirapp
