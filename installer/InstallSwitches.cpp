#include "installer/InstallSwitches.h"

#include "installer/DebianPackage.h"
#include "platform/Platform.h"

namespace mirapp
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
} // namespace

juce::StringArray installSwitchesFor (const InstallMethod& method, InstallScope scope)
{
    const bool forUser = scope == InstallScope::currentUser;
    juce::StringArray switches;
    switch (typeOn (method.type, platform::downloadKey()))
    {
        case InstallerType::inno:
            switches = { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-" };
            switches.add (forUser ? "/CURRENTUSER" : "/ALLUSERS");
            break;
        case InstallerType::burn:
            switches = { "/quiet", "/norestart" };
            break;
        case InstallerType::exe:
            switches = switchesIn (method.installArgs);
            if (forUser)
                switches.addArray (switchesIn (method.userArgs));
            break;
        case InstallerType::deb:
            return { packageToolArgument }; // a package installs for everyone
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::nsis:
        case InstallerType::msi:
        case InstallerType::unknown:
            switches = { platform::silentParameter() };
            if (forUser)
                switches.add (platform::userInstallParameter());
            break;
    }
    switches.removeEmptyStrings(); // a system without such a parameter passes none
    return switches;
}

juce::StringArray removalSwitches (InstallScope scope)
{
    juce::StringArray switches { platform::silentParameter(), platform::uninstallParameter() };
    if (scope == InstallScope::currentUser)
        switches.add (platform::userInstallParameter());
    switches.removeEmptyStrings();
    return switches;
}

juce::String unrunnableMethod (const InstallMethod& method)
{
    switch (method.type)
    {
        case InstallerType::unknown:
            return "The catalogue names a kind of installer this app cannot run on " + platform::systemWord()
                   + ", so nothing was downloaded.";
        case InstallerType::msi:
            return "This app cannot install Windows Installer packages yet, so nothing was downloaded.";
        case InstallerType::deb:
            if (! packageToolInstalled())
                return "This computer has no Debian package tool (apt-get), so nothing was downloaded.";
            break;
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::nsis:
        case InstallerType::inno:
        case InstallerType::burn:
        case InstallerType::exe:
            break;
    }
    return {};
}
} // namespace mirapp
