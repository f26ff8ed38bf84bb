#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** Debian packages, through the system's own package tools (dpkg, apt). On a system without them
    nothing here is a package, and nothing is run. */
namespace mirapp
{
/** The argument that has the elevated side (or root) hand the checked download to the package
    tool to install, instead of running it. */
inline constexpr const char* packageToolArgument = "--through-package-tool";

/** The first argument that has the app's own program, run as root, remove the named package. */
inline constexpr const char* packageRemovalMode = "--remove-package";

/** True for a name Debian gives a package: at least two of lower-case letters, digits, "+", "-"
    and ".", starting with a letter or digit. Nothing else is ever passed to a package tool. */
bool isDebianPackageName (const juce::String& name);

/** A Debian package's own name and version, as its control file says them. */
struct PackageFacts
{
    juce::String name, version;
    bool operator== (const PackageFacts&) const = default;
};

/** The facts of the package in file, read by dpkg-deb; empty when it is no Debian package (or
    its name is not one Debian allows) or dpkg-deb is not installed. Blocking. */
PackageFacts packageFactsOf (const juce::File& file);

/** The version of the named package the package database has installed; empty when it has none
    installed. nullopt when the database cannot be asked (no dpkg-query). Blocking. */
std::optional<juce::String> installedPackageVersion (const juce::String& name);

/** The command that installs the package in file with its dependencies, without a question, over
    any version installed. */
juce::StringArray packageInstallCommand (const juce::File& file);

/** The command that removes the named package (a name isDebianPackageName allows). */
juce::StringArray packageRemovalCommand (const juce::String& name);

/** Whether the system has the package tool that installs and removes packages. */
bool packageToolInstalled();

/** What changes whenever the package database does; empty without one. Cheap. */
juce::String packageDatabaseStamp();
} // namespace mirapp
