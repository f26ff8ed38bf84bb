#pragma once

#include "data/InstallRecord.h"
#include "installer/ComputerWord.h"
#include "installer/ExitCodes.h"
#include "installer/InstallerNaming.h"
#include "store/InstallMethod.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** How a product is taken off the computer again. */
enum class RemovalRoute
{
    installerAgain,        // its installer is fetched and run again with its removal switches
    registeredUninstaller, // the uninstaller its installer registered with the system
    packageTool,           // the system's package tool, by the package's name
    placedFiles            // the app takes away what it placed itself
};

/** What the system's uninstall entry of a product holds, for a kind to make its removal from. */
struct RegisteredEntry
{
    juce::StringArray quietCommand, plainCommand; // its quiet and its plain uninstall command
    juce::String productCode;                     // the package's product code, where it is an MSI
    juce::File msiexec;                           // the system's msiexec, where it has one
};

/** One kind of installer: how its download is told and checked, how it is run, what its exit codes
    mean, how it is removed and what the computer says of what it installed. One object per kind,
    holding nothing; a product's is installerKindOf (its method). */
class InstallerKind
{
public:
    virtual ~InstallerKind() = default;

    /** Why the app cannot run it here, in a sentence, or empty when it can. Asked before anything
        is downloaded. */
    virtual juce::String unrunnable() const { return {}; }

    /** The same for what the product's method says beyond its kind. */
    virtual juce::String unrunnableFor (const InstallMethod&) const { return unrunnable(); }

    /** Whether an install runs the download's installer; false where the app places what the
        download holds itself. */
    virtual bool runsInstaller() const { return true; }

    /** The extension a download is saved with after its product's id: what the system or its tool
        needs to take it. */
    virtual juce::String downloadExtension() const = 0;

    /** How its installer is told apart in an archive, and what its bytes must be. */
    virtual InstallerNaming naming() const = 0;

    /** Whether an install is the whole computer's, whatever the catalogue allows. */
    virtual bool wholeComputer() const { return false; }

    /** The arguments its installer is run with to install silently for scope. */
    virtual juce::StringArray installSwitches (const InstallMethod& method, InstallScope scope) const = 0;

    /** What the downloaded installer says it is, against what the catalogue says: a sentence when
        they differ, else empty, with recorded set to what the install record keeps of it (a
        package's name, an MSI's product code). Blocking: it may read the whole file. */
    virtual juce::String checkInstaller (const InstallMethod& method, const juce::File& installer,
        juce::String& recorded) const;

    /** What an exit code other than 0 and the product's own success codes means, by this kind's
        own table. */
    virtual ExitMeaning meaningOfExit (unsigned long code) const;

    virtual RemovalRoute removalRoute() const = 0;

    /** For the route installerAgain: what the installer is run with to remove what it installed. */
    virtual juce::StringArray removalSwitches (InstallScope scope) const;

    /** For the route registeredUninstaller: what removes it silently through what its entry
        holds; empty when nothing there can. */
    virtual juce::StringArray registeredRemoval (const InstallMethod& method,
        const RegisteredEntry& entry) const;

    /** What the computer itself says of the product with this id; package is what its record
        kept. Not told where only the record knows. Blocking: it may ask the package database. */
    virtual ComputerWord computerWord (const juce::String& productId, const InstallMethod& method,
        const juce::String& package) const;
};

/** The kind of installer the method names for the system the app runs on (typeHere). */
const InstallerKind& installerKindOf (const InstallMethod& method);

/** The kind of that type, as it is everywhere (standard stands for this system's own). */
const InstallerKind& installerKindOf (InstallerType type);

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
} // namespace mirapp
