#pragma once

#include "store/InstallMethod.h"
#include "store/InstallRecord.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What an installer of the system's own kind is asked with: a script's on Linux ("--silent",
    "--uninstall", "--user"), NSIS's on Windows ("/S", none: the uninstaller it registered removes
    it, "/CURRENTUSER"). */
struct StandardSwitches
{
    juce::String silent;    // run without questions
    juce::String uninstall; // with silent, remove what it installed; empty where it registers an uninstaller
    juce::String user;      // with silent, install for the current user alone, into the user's own folders
};
StandardSwitches standardSwitches();

/** The extension a download of the method is saved with after its product's id: what the system
    or its tool needs to take it (".exe" for a Windows program, ".msi", ".deb"); ".bin" for a
    script, whose archive is told by its bytes, whatever its name. */
juce::String downloadExtensionFor (const InstallMethod& method);

/** The arguments an installer of the method's kind is run with to install silently for scope:
    the system's own for a script or NSIS ("--silent", "/S", with the user-install parameter for the
    user alone), Inno Setup's "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP-" with "/CURRENTUSER"
    or "/ALLUSERS", a WiX bundle's "/quiet /norestart", an "exe"'s as the catalogue gives them. */
juce::StringArray installSwitchesFor (const InstallMethod& method, InstallScope scope);

/** What the installer is run with to remove what it installed, where installers do: the silent and
    the uninstall switches, and the user one for the user alone. */
juce::StringArray removalSwitches (InstallScope scope);

/** What removes a product of the method through what its installer registered: an MSI package
    by msiexec with its product code ("/x CODE /qn /norestart"); else the entry's quiet command as
    it stands; else its plain command with the kind's silent switches (NSIS "/S" and "_?=" its
    folder, so its exit code is its own; Inno Setup's; a WiX bundle's "/uninstall /quiet
    /norestart"; an "exe"'s from the catalogue). The app's own kind of entry needs a quiet command.
    Empty when nothing registered can remove it silently. */
juce::StringArray registeredRemovalFor (const InstallMethod& method, const juce::StringArray& quietCommand,
    const juce::StringArray& plainCommand, const juce::String& productCode, const juce::File& msiexec);

/** Why the app cannot run the method's installer here, in a sentence, or empty when it can. */
juce::String unrunnableMethod (const InstallMethod& method);
} // namespace mirapp
