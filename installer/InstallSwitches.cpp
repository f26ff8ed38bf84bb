/*
 * Turns an install method and a scope into the argument lists an installer or uninstaller is
 * started with, and a download's extension. Nothing is started here: each function builds its
 * answer afresh from its arguments and the system, and no state is kept between calls. The choices
 * by kind go through typeHere, except that unrunnableMethod reads the method's own type. An empty
 * list from registeredRemovalFor means there is no silent way to remove the product, while an
 * empty string from unrunnableMethod means the install may go ahead.
 */
#include "installer/InstallSwitches.h"

#include "installer/DebianPackage.h"
#include "installer/ElevatedStart.h"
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
    // Two spaces in a row leave an empty token, which would reach the program as an argument of
    // its own. For example, /a "b c"  /d ends as three arguments: /a, b c and /d.
    parts.removeEmptyStrings();
    for (auto& part : parts)
        part = part.unquoted();
    return parts;
}
} // namespace

// The middle field is empty for NSIS, so callers that put these into a list have to drop empty
// strings before using it.
StandardSwitches standardSwitches()
{
    // "/CURRENTUSER" is what installers made with NSIS's MultiUser and with Inno Setup both take.
    if (typeOn (InstallerType::standard, platform::downloadKey()) == InstallerType::nsis)
        return { "/S", {}, "/CURRENTUSER" };
    return { "--silent", "--uninstall", "--user" };
}

juce::String downloadExtensionFor (const InstallMethod& method)
{
    // Kinds that leave the switch by break share the ".bin" ending below.
    switch (typeHere (method))
    {
        case InstallerType::msi:
            return ".msi";
        case InstallerType::deb:
            return ".deb"; // the package tool takes a package only by the name packages have
        case InstallerType::nsis:
        case InstallerType::inno:
        case InstallerType::burn:
        case InstallerType::exe:
            return ".exe"; // so that the system starts it when it is the installer itself
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::unknown:
            break;
    }
    return ".bin";
}

juce::StringArray installSwitchesFor (const InstallMethod& method, InstallScope scope)
{
    const bool forUser = scope == InstallScope::currentUser;
    juce::StringArray switches;
    switch (typeHere (method))
    {
        case InstallerType::inno:
            switches = { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-" };
            // The scope is passed either way, so it isn't left to the installer's own default.
            switches.add (forUser ? "/CURRENTUSER" : "/ALLUSERS");
            break;
        case InstallerType::burn:
            // No switch for the scope is added, so a bundle gets the same arguments for one user
            // as for everyone.
            switches = { "/quiet", "/norestart" };
            break;
        case InstallerType::exe:
            switches = switchesIn (method.installArgs);
            if (forUser)
                switches.addArray (switchesIn (method.userArgs));
            break;
        case InstallerType::deb:
            // Returns at once, so scope has no effect on a package.
            return { packageToolArgument }; // a package installs for everyone
        case InstallerType::msi:
            switches = { msiexecArgument, "/qn", "/norestart" };
            // Windows Installer reads these two properties together: ALLUSERS=2 with
            // MSIINSTALLPERUSER=1 asks for a per-user install.
            if (forUser)
                switches.addArray ({ "ALLUSERS=2", "MSIINSTALLPERUSER=1" });
            break;
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::nsis:
        case InstallerType::unknown:
            switches = { standardSwitches().silent };
            if (forUser)
                switches.add (standardSwitches().user);
            break;
    }
    switches.removeEmptyStrings(); // a system without such a parameter passes none
    return switches;
}

// With an empty uninstall switch the list holds only the silent switch and perhaps the user one,
// and so asks for no removal.
juce::StringArray removalSwitches (InstallScope scope)
{
    const auto standard = standardSwitches();
    juce::StringArray switches { standard.silent, standard.uninstall };
    if (scope == InstallScope::currentUser)
        switches.add (standard.user);
    switches.removeEmptyStrings();
    return switches;
}

// The order decides: an MSI goes by its product code and ignores both commands, then a quiet
// command wins unchanged, and only then is the plain one extended. The plain command's first
// element must be the program's path, since the NSIS case takes the folder from it.
juce::StringArray registeredRemovalFor (const InstallMethod& method, const juce::StringArray& quietCommand,
    const juce::StringArray& plainCommand, const juce::String& productCode, const juce::File& msiexec)
{
    const auto type = typeHere (method);
    if (type == InstallerType::msi)
    {
        // Both are needed to build the command; neither registered command is tried instead.
        if (productCode.isEmpty() || msiexec == juce::File())
            return {};
        return { msiexec.getFullPathName(), "/x", productCode, "/qn", "/norestart" };
    }
    // Without a kind named, the app's own rule stands: the entry's quiet command alone.
    if (! quietCommand.isEmpty() || method.type == InstallerType::standard)
        return quietCommand;
    if (plainCommand.isEmpty())
        return {};

    auto command = plainCommand;
    switch (type)
    {
        case InstallerType::nsis:
            command.add ("/S");
            // Run in place, not from a copy it starts and leaves: its exit code is then its own.
            command.add ("_?=" + juce::File (command[0]).getParentDirectory().getFullPathName());
            return command;
        case InstallerType::inno:
            command.addArray ({ "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART" });
            return command;
        case InstallerType::burn:
            // The registered command may already carry the switch; the comparison ignores case, so
            // "/Uninstall" isn't followed by a second one.
            if (! command.contains ("/uninstall", true))
                command.add ("/uninstall");
            command.addArray ({ "/quiet", "/norestart" });
            return command;
        case InstallerType::exe:
            // Without arguments from the catalogue nothing says how this program runs silently, so
            // the plain command isn't used.
            if (method.uninstallArgs.isEmpty())
                return {};
            command.addArray (switchesIn (method.uninstallArgs));
            return command;
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::deb:
        case InstallerType::msi:
        case InstallerType::unknown:
            break;
    }
    return {};
}

juce::String unrunnableMethod (const InstallMethod& method)
{
    switch (method.type)
    {
        case InstallerType::unknown:
            return "The catalogue names a kind of installer this app cannot run on " + platform::systemWord()
                   + ", so nothing was downloaded.";
        case InstallerType::deb:
            // Looked up on each call, as the answer depends on the computer and not on the method
            // alone.
            if (! packageToolInstalled())
                return "This computer has no Debian package tool (apt-get), so nothing was downloaded.";
            break;
        case InstallerType::standard:
        case InstallerType::script:
        case InstallerType::nsis:
        case InstallerType::msi:
        case InstallerType::inno:
        case InstallerType::burn:
        case InstallerType::exe:
            break;
    }
    return {};
}
} // namespace mirapp
