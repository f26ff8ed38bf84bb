/*
 * Decides where plug-in bundles belong and whether a file or folder is one. A table of rules ties
 * system, format and install scope to a root and a path below it; the roots themselves are passed
 * in, so the lookup does not read the computer. pluginRootsHere collects the roots of the running
 * system, and an empty File among them means there is no such root.
 */
#include "installer/PluginBundles.h"

#include "platform/Platform.h"

namespace mirapp
{
namespace
{
// Names a base folder without its path, so that the table can stay constexpr while the real
// folders are known only at run time.
enum class Root
{
    home,
    usrLocalLib,
    localAppData,
    roamingAppData,
    commonProgramFiles,
    macUserLibrary,  // ~/Library, for later
    macSystemLibrary // /Library, for later
};

// One row of the table. The lookup returns the first row that fits, so a system, format and scope
// should appear together only once.
struct FolderRule
{
    const char* system;
    BundleFormat format;
    InstallScope scope;
    Root root;
    const char* below;
};

// The folders each format's own documentation names: for the user alone, and for everyone.
constexpr FolderRule folderRules[] = {
    { "linux", BundleFormat::vst3, InstallScope::currentUser, Root::home, ".vst3" },
    { "linux", BundleFormat::clap, InstallScope::currentUser, Root::home, ".clap" },
    { "linux", BundleFormat::lv2, InstallScope::currentUser, Root::home, ".lv2" },
    { "linux", BundleFormat::vst3, InstallScope::allUsers, Root::usrLocalLib, "vst3" },
    { "linux", BundleFormat::clap, InstallScope::allUsers, Root::usrLocalLib, "clap" },
    { "linux", BundleFormat::lv2, InstallScope::allUsers, Root::usrLocalLib, "lv2" },
    { "windows", BundleFormat::vst3, InstallScope::currentUser, Root::localAppData, "Programs/Common/VST3" },
    { "windows", BundleFormat::clap, InstallScope::currentUser, Root::localAppData, "Programs/Common/CLAP" },
    { "windows", BundleFormat::lv2, InstallScope::currentUser, Root::roamingAppData, "LV2" },
    { "windows", BundleFormat::vst3, InstallScope::allUsers, Root::commonProgramFiles, "VST3" },
    { "windows", BundleFormat::clap, InstallScope::allUsers, Root::commonProgramFiles, "CLAP" },
    { "windows", BundleFormat::lv2, InstallScope::allUsers, Root::commonProgramFiles, "LV2" },
    { "macos", BundleFormat::vst3, InstallScope::currentUser, Root::macUserLibrary, "Audio/Plug-Ins/VST3" },
    { "macos", BundleFormat::clap, InstallScope::currentUser, Root::macUserLibrary, "Audio/Plug-Ins/CLAP" },
    { "macos", BundleFormat::lv2, InstallScope::currentUser, Root::macUserLibrary, "Audio/Plug-Ins/LV2" },
    { "macos", BundleFormat::vst3, InstallScope::allUsers, Root::macSystemLibrary, "Audio/Plug-Ins/VST3" },
    { "macos", BundleFormat::clap, InstallScope::allUsers, Root::macSystemLibrary, "Audio/Plug-Ins/CLAP" },
    { "macos", BundleFormat::lv2, InstallScope::allUsers, Root::macSystemLibrary, "Audio/Plug-Ins/LV2" },
};

// Turns a rule's root into the folder given for it; an empty File tells bundleFolderFor that the
// rule cannot be used.
juce::File folderOf (Root root, const PluginRoots& roots)
{
    switch (root)
    {
        case Root::home:
            return roots.home;
        case Root::usrLocalLib:
            return roots.usrLocalLib;
        case Root::localAppData:
            return roots.localAppData;
        case Root::roamingAppData:
            return roots.roamingAppData;
        case Root::commonProgramFiles:
            return roots.commonProgramFiles;
        case Root::macUserLibrary:
        case Root::macSystemLibrary:
            break;
    }
    return {};
}
} // namespace

// Goes by the name alone, in any case: "Synth.VST3" is a vst3. Whether the thing on disk has that
// format's shape is hasBundleForm's question.
std::optional<BundleFormat> bundleFormatOf (const juce::String& bundleName)
{
    const std::pair<const char*, BundleFormat> extensions[] = { { ".vst3", BundleFormat::vst3 },
        { ".clap", BundleFormat::clap }, { ".lv2", BundleFormat::lv2 } };
    // The length test refuses a bare extension: ".vst3" has 5 characters, no more than the
    // extension itself, and is also the name of the user's plug-in folder on Linux.
    for (const auto& [extension, format] : extensions)
        if (bundleName.endsWithIgnoreCase (extension) && bundleName.length() > (int) strlen (extension))
            return format;
    return std::nullopt;
}

bool hasBundleForm (const juce::File& bundle, BundleFormat format)
{
    // Tested first because the checks below follow links, and would judge a link by what it points
    // to.
    if (bundle.isSymbolicLink())
        return false;
    // A vst3 is accepted only as a folder with Contents in it and an lv2 only as a folder with its
    // manifest.ttl, while a clap has to be a single file.
    switch (format)
    {
        case BundleFormat::vst3:
            return bundle.isDirectory() && bundle.getChildFile ("Contents").isDirectory();
        case BundleFormat::clap:
            return bundle.existsAsFile();
        case BundleFormat::lv2:
            return bundle.isDirectory() && bundle.getChildFile ("manifest.ttl").existsAsFile();
    }
    return false;
}

PluginRoots pluginRootsHere()
{
    const auto environmentFolder = [] (const char* name)
    {
        const auto path = juce::SystemStats::getEnvironmentVariable (name, {});
        // An unset, empty or relative value becomes an empty File, as juce::File expects an
        // absolute path. Variables a system does not set therefore leave their roots empty.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    };
    PluginRoots roots;
    roots.home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (platform::downloadKey() == "linux")
        roots.usrLocalLib = juce::File ("/usr/local/lib");
    roots.localAppData = environmentFolder ("LOCALAPPDATA");
    roots.roamingAppData = environmentFolder ("APPDATA");
    roots.commonProgramFiles = environmentFolder ("CommonProgramFiles");
    // The demo and the tests, run as root, keep everyone's folders below a folder of their own, as
    // HOME keeps the user's. The elevated helper never sees it: pkexec and the prompt clean it away.
    if (const auto own = environmentFolder ("MIRELUND_ALL_USERS_PLUGIN_ROOT"); own != juce::File())
        roots.usrLocalLib = roots.commonProgramFiles = own;
    // The override is applied after the normal values so that it wins; it replaces both all-users
    // roots and leaves the user's own as they were.
    return roots;
}

// For vst3, currentUser and "linux" with home at /home/user, the fourth column gives home and the
// fifth ".vst3", so the result is /home/user/.vst3. An unknown system, or a rule whose root is
// empty, gives an empty File, which callers must test for before placing anything.
juce::File bundleFolderFor (BundleFormat format, InstallScope scope, const juce::String& system,
    const PluginRoots& roots)
{
    for (const auto& rule : folderRules)
        if (system == rule.system && rule.format == format && rule.scope == scope)
            if (const auto root = folderOf (rule.root, roots); root != juce::File())
                return root.getChildFile (rule.below);
    return {};
}

juce::StringArray bundleFormatsOn (const juce::String& system)
{
    juce::StringArray names;
    // Each format has a row per scope, so duplicates are dropped: "linux" gives VST3, CLAP, LV2 in
    // table order. Roots are not looked at here, so a listed format may still have no folder.
    // Whatever is neither vst3 nor clap is called LV2, so a new format needs its own branch.
    for (const auto& rule : folderRules)
        if (system == rule.system)
            names.addIfNotAlreadyThere (rule.format == BundleFormat::vst3   ? "VST3"
                                        : rule.format == BundleFormat::clap ? "CLAP"
                                                                            : "LV2");
    return names;
}
} // namespace mirapp
