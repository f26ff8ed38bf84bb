#pragma once

#include "data/InstallRecord.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace mirapp
{
/** The plug-in formats whose bundles the app places itself. */
enum class BundleFormat
{
    vst3, // a folder "NAME.vst3" with its "Contents/"
    clap, // a file "NAME.clap" (a folder on macOS)
    lv2   // a folder "NAME.lv2" with its "manifest.ttl"
};

/** The format a bundle's name says ("Aurora Reverb.vst3"), if any. */
std::optional<BundleFormat> bundleFormatOf (const juce::String& bundleName);

/** Whether the file or folder has its format's own form (see BundleFormat). */
bool hasBundleForm (const juce::File& bundle, BundleFormat format);

/** Where the standard plug-in folders of a computer start, one for each root the folders' table
    names. The app's are pluginRootsHere(); a test gives folders of its own. */
struct PluginRoots
{
    juce::File home;               // Linux: the user's home folder
    juce::File usrLocalLib;        // Linux: /usr/local/lib, never the package manager's /usr/lib
    juce::File localAppData;       // Windows: %LOCALAPPDATA%
    juce::File roamingAppData;     // Windows: %APPDATA%
    juce::File commonProgramFiles; // Windows: %CommonProgramFiles%
};

/** The roots of the computer the app runs on; MIRELUND_ALL_USERS_PLUGIN_ROOT, when it holds an
    absolute path, stands for the roots of everyone's folders (for the demo and the tests). */
PluginRoots pluginRootsHere();

/** The standard folder that holds bundles of the format for the scope on system ("linux",
    "windows"), from the roots: one table for every system, macOS's written down for later.
    An empty File where the system has none. */
juce::File bundleFolderFor (BundleFormat format, InstallScope scope, const juce::String& system,
    const PluginRoots& roots);

/** The formats the table has folders for on system, by their names ("VST3", "CLAP", "LV2"). */
juce::StringArray bundleFormatsOn (const juce::String& system);
} // namespace mirapp
