#include "installer/InstallerFinder.h"

#include "data/DataFolder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramStart.h"
#include "installer/Unpacker.h"
#include "platform/Platform.h"
#include "platform/UnpackFolder.h"

#include <algorithm>
#include <filesystem>

namespace mirapp
{
juce::File unpackFolderFor (const juce::File& archive, const juce::File& folder)
{
    return folder.getChildFile (archive.getFileNameWithoutExtension() + "-unpacked");
}

namespace
{
/** Every regular file below folder, never looking inside a linked folder and never taking a link,
    shallowest first and then by path. */
juce::Array<juce::File> filesBreadthFirst (const juce::File& folder)
{
    juce::Array<juce::File> found;
    juce::Array<juce::File> folders { folder };

    // Breadth first, so each level comes before the next.
    for (int i = 0; i < folders.size(); ++i)
    {
        auto children = folders[i].findChildFiles (juce::File::findFilesAndDirectories, false, "*",
            juce::File::FollowSymlinks::no);
        children.sort();

        for (const auto& child : children)
        {
            if (child.isSymbolicLink())
                continue;

            if (child.isDirectory())
                folders.add (child);
            else
                found.add (child);
        }
    }

    return found;
}

/** True when every link below folder, fully resolved, stays inside it. */
bool linksStayInside (const juce::File& folder)
{
    std::error_code error;
    const auto root = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    if (error)
        return false;

    for (auto it = std::filesystem::recursive_directory_iterator (root, error);
         ! error && it != std::filesystem::recursive_directory_iterator(); it.increment (error))
    {
        if (! it->is_symlink (error))
            continue;

        const auto resolved = std::filesystem::weakly_canonical (it->path(), error);
        const auto relative = resolved.lexically_relative (root);
        if (error || relative.empty() || *relative.begin() == "..")
            return false;
    }

    return ! error;
}
} // namespace

namespace
{
/** Whether the path is a plug-in bundle of a format's own or lies in one. */
bool isInPluginBundle (const juce::String& path)
{
    static const juce::StringArray bundleExtensions { ".vst3", ".clap", ".lv2", ".component", ".aaxplugin" };
    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        for (const auto& extension : bundleExtensions)
            if (part.endsWithIgnoreCase (extension) && part.length() > extension.length())
                return true;
    return false;
}
} // namespace

juce::File findInstaller (const juce::File& folder, const InstallerNaming& naming,
    const juce::String& namedPath, juce::String* why)
{
    const auto files = filesBreadthFirst (folder);
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    const auto say = [why] (const juce::String& sentence)
    {
        if (why != nullptr)
            *why = sentence;
        return juce::File();
    };

    // The path the catalogue names, among the regular files reached through no link.
    if (namedPath.isNotEmpty())
    {
        const auto at =
            paths.indexOf (namedPath.replaceCharacter ('\\', '/'), ! juce::File::areFileNamesCaseSensitive());
        return at >= 0 ? files[at]
                       : say ("The download holds no installer at " + namedPath
                              + ", where the catalogue says it is.");
    }

    if (const auto chosen = installerAmong (paths, naming); chosen >= 0)
    {
        const bool preferred =
            naming.preferredName.isNotEmpty()
            && paths[chosen].fromLastOccurrenceOf ("/", false, false) == naming.preferredName;
        if (! preferred && std::any_of (paths.begin(), paths.end(), isInPluginBundle))
            return say (bundlesBesideProgram);
        return files[chosen];
    }
    return say (
        programsAmong (paths, naming) > 1 ? juce::String (severalPrograms) : juce::String (noInstallerFound));
}

juce::String unpackWhole (const juce::File& archive, const juce::File& unpackFolder,
    const std::function<bool()>& shouldStop)
{
    platform::deleteTree (unpackFolder);
    makeFolder (unpackFolder);

    auto error = unpackArchive (archive, unpackFolder, {}, shouldStop);

    // Links written one by one may still lead out together (one to ".", the next through it).
    // Where no link is ever written there is nothing to follow.
    if (error.isEmpty() && platform::UnpackFolder::keepsLinks() && ! linksStayInside (unpackFolder))
        error = unpackMessage::outside;

    if (error.isNotEmpty())
    {
        // Nothing of a refused archive stays behind.
        platform::deleteTree (unpackFolder);
        makeFolder (unpackFolder);
    }
    return error;
}

juce::File unpackInstaller (const juce::File& archive, const juce::File& unpackFolder, juce::String& error,
    const std::function<bool()>& shouldStop, const InstallerNaming& naming, const juce::String& namedPath)
{
    error = unpackWhole (archive, unpackFolder, shouldStop);
    if (error.isNotEmpty())
        return {};
    return findInstaller (unpackFolder, naming, namedPath, &error);
}
} // namespace mirapp
