#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The kinds of installer a product's download can be, each with its own switches, removal and
    exit codes. */
enum class InstallerType
{
    standard, // the system's own rule: a script on Linux, NSIS's switches on Windows
    script,   // Linux: a shell script, "--silent", "--uninstall", "--user"
    deb,      // Linux: a Debian package, through the system's package tool
    nsis,     // Windows: an NSIS installer, "/S", "/CURRENTUSER"
    inno,     // Windows: an Inno Setup installer, "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP-"
    msi,      // Windows: a Windows Installer package, through msiexec
    burn,     // Windows: a WiX bundle, "/quiet /norestart"
    exe,      // Windows: any other program, with the switches the catalogue gives
    bundles,  // both: plug-in bundles the app places in the standard folders itself; nothing runs
    unknown   // a type this app does not know: nothing is run
};

/** How a product gets onto and off this system, from its entry's "installer" member for the system:
    {"type": ..., "path": ..., "uninstallKey": ..., "productCode": ..., "package": ...,
     "args": {"install": ..., "user": ..., "uninstall": ...}, "successCodes": [...],
     "bundles": [...]}.
    Every member but "type" may be left out; without the member the system's own rule stands (a
    script on Linux, NSIS's switches on Windows). */
struct InstallMethod
{
    InstallerType type = InstallerType::standard;
    bool named = false;        // the entry names its method for this system
    juce::String path;         // the installer's path inside an archive, "/"-separated
    juce::String uninstallKey; // its uninstall entry's key name, where it is not the app's own
    juce::String productCode;  // an MSI's ProductCode, "{...}"
    juce::String package;      // a Debian package's name
    juce::String installArgs, userArgs, uninstallArgs; // an "exe"'s switches, as one line each
    juce::Array<int> successCodes;                     // further exit codes that mean success
    juce::StringArray bundles; // for bundles: the names of the product's bundles ("darc.lv2")

    bool operator== (const InstallMethod&) const = default;
};

/** The name of the uninstall entry the product's installer registers where the system keeps such
    entries: the key name the catalogue names, else an MSI's product code (the catalogue's or the
    one its record kept, recordedPackage), else "Mirelund." and the product's id. */
juce::String uninstallEntryNameOf (const juce::String& productId, const InstallMethod& method,
    const juce::String& recordedPackage = {});

/** The kind standard stands for on system ("linux", "windows"); any other type as it is. */
InstallerType typeOn (InstallerType type, const juce::String& system);

/** The package a product of the method was installed as: the catalogue's Debian package name or
    MSI product code, else the one its install record kept (read from the package itself). */
juce::String packageOf (const InstallMethod& method, const juce::String& recordedPackage);

/** The kind the method's installer is on the system the app runs on (typeOn this system). */
InstallerType typeHere (const InstallMethod& method);

/** The type a catalogue names ("nsis"), or unknown. */
InstallerType installerTypeNamed (const juce::String& name);

/** The method the entry gives for system ("linux", "windows"); a member of the wrong kind or past its
    limits reads as not given, and a type this system cannot run as unknown. */
InstallMethod installMethodOf (const juce::var& entry, const juce::String& system);
} // namespace mirapp
