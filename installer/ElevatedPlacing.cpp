/*
 * Moves plug-in bundles into, or out of, the folders for all users with a process that has more
 * rights than the one that asked. handOverListOf writes one line per item, and placeHandedOver
 * later reads those lines in order, copying each item into a private folder before anything is
 * placed. The list travels as a file and its SHA-256 separately, so both reading functions hash
 * the bytes in memory and then parse those same bytes. Any line that does not fit ends the work
 * with a sentence before the plug-in folders are touched.
 */
#include "installer/ElevatedPlacing.h"

#include "data/DataFolder.h"
#include "data/FileHash.h"
#include "platform/Platform.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>

namespace mirapp
{
namespace
{
// 16 shifted by 20 is 16,777,216 bytes. sha256OfList and both reading functions share this limit,
// so a list that one side can hash is not too long for the other.
constexpr size_t listLimit = (size_t) 16 << 20;

/** A path a list names: relative, "/"-separated, no part that climbs, nothing of a link on the way. */
juce::File fileBelow (const juce::File& folder, const juce::String& path)
{
    // Empty tokens are kept, so "a//b" gives "a", "", "b" and is refused by the test for "". An
    // empty File is the answer for every refused path, and callers must test for it.
    const auto parts = juce::StringArray::fromTokens (path, "/", "");
    if (path.isEmpty() || path.startsWithChar ('/') || path.containsChar ('\\') || path.containsChar (':')
        || parts.contains ("..") || parts.contains (".") || parts.contains (""))
        return {};
    auto file = folder;
    for (const auto& part : parts)
    {
        file = file.getChildFile (part);
        // Each step of the path is tested, not just the last, because a linked folder halfway
        // would lead everything below it somewhere else.
        if (file.isSymbolicLink())
            return {};
    }
    return file;
}

juce::String relativeOf (const juce::File& file, const juce::File& folder)
{
    // JUCE uses the platform's own separator, and fileBelow refuses backslashes, so a Windows path
    // must be turned round before it is written to a list.
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}
} // namespace

juce::String sha256OfList (const juce::File& list)
{
    juce::MemoryBlock bytes;
    if (! platform::readSmallFile (list, listLimit, bytes))
        return {};
    return juce::SHA256 (bytes).toHexString();
}

juce::String handOverListOf (const juce::Array<juce::File>& bundles, const Placed& checked,
    const juce::File& listFolder, const juce::StringArray& replacing)
{
    juce::String text;
    for (const auto& name : replacing)
        text << "replace " << name << "\n";
    for (const auto& bundle : bundles)
    {
        // The bundle line must come before its items: the reader assigns each folder and file line
        // to the last bundle named.
        text << "bundle " << relativeOf (bundle, listFolder) << "\n";
        for (const auto& item : checked)
        {
            // The bundle itself counts as one of its items, so a bundle that is a single file gets
            // its own file line.
            if (item.path != bundle && ! item.path.isAChildOf (bundle))
                continue;
            // The path stands last because it may hold spaces; size and hash never do. "file 12
            // ab12 My Synth.vst3/x" still splits cleanly at the first spaces.
            if (item.folder)
                text << "folder " << relativeOf (item.path, listFolder) << "\n";
            else
                text << "file " << item.size << " " << item.sha256 << " "
                     << relativeOf (item.path, listFolder) << "\n";
        }
    }
    return text;
}

juce::String placeHandedOver (const juce::File& list, const juce::String& sha256, const PluginRoots& roots,
    const juce::File& privateFolder, Placed& placed)
{
    const auto refused =
        juce::String ("The bundles were changed after they were checked, so nothing was placed.");
    juce::MemoryBlock bytes;
    if (! platform::readSmallFile (list, listLimit, bytes)
        || juce::SHA256 (bytes).toHexString() != sha256.toLowerCase())
        return refused;
    const auto from = list.getParentDirectory();

    juce::StringArray replacing;
    juce::Array<juce::File> copies;
    juce::File source, copy;
    for (const auto& line : juce::StringArray::fromLines (bytes.toString()))
    {
        if (line.isEmpty())
            continue;
        const auto word = line.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
        if (word == "replace")
        {
            replacing.add (rest);
            continue;
        }
        if (word == "bundle")
        {
            source = fileBelow (from, rest);
            const auto name = source.getFileName();
            // fileBelow's refusal and a name of no known bundle format end the same way.
            if (source == juce::File() || ! bundleFormatOf (name).has_value())
                return refused;
            // Only the bundle's last name is kept, so however deep it was unpacked, its copy lies
            // directly in privateFolder.
            copy = privateFolder.getChildFile (name);
            copies.add (copy);
            continue;
        }
        // Every folder and file lies in the bundle named before it.
        const bool file = word == "file";
        // For "file 12 ab12 My Synth.vst3/x", size is "12", expected is "ab12" and the path is
        // what follows. A folder line has neither number nor hash, so all of rest is its path.
        const auto size = file ? rest.upToFirstOccurrenceOf (" ", false, false) : juce::String();
        const auto afterSize = rest.fromFirstOccurrenceOf (" ", false, false);
        const auto expected = file ? afterSize.upToFirstOccurrenceOf (" ", false, false) : juce::String();
        const auto item = fileBelow (from, file ? afterSize.fromFirstOccurrenceOf (" ", false, false) : rest);
        // This refuses an unknown word, an item that comes before any bundle line, and an item
        // outside the current bundle.
        if ((word != "folder" && ! file) || source == juce::File() || item == juce::File()
            || (item != source && ! item.isAChildOf (source)))
            return refused;
        const auto to = item == source ? copy : copy.getChildFile (item.getRelativePathFrom (source));
        if (! file)
        {
            if (! item.isDirectory() || ! to.createDirectory())
                return refused;
            continue;
        }
        // The size is compared before copyHashing runs, so a file of the wrong length is not
        // copied at all.
        if (! item.existsAsFile() || item.getSize() != size.getLargeIntValue()
            || ! to.getParentDirectory().createDirectory()
            || copyHashing (item, to) != expected.toLowerCase())
            return refused;
        // The list carries no permissions, so the execute bit is taken from the source file.
        if (platform::executableByOwner (item))
            to.setExecutePermission (true);
    }

    // What this product placed before may be swapped out; nothing else is.
    Placed previously;
    for (const auto& name : replacing)
        if (const auto format = bundleFormatOf (name))
            if (const auto folder =
                    bundleFolderFor (*format, InstallScope::allUsers, platform::downloadKey(), roots);
                folder != juce::File())
                previously.push_back ({ folder.getChildFile (name), true, 0, {} });
    return placeBundles (copies, InstallScope::allUsers, roots, previously, placed);
}

juce::String removeHandedOver (const juce::File& list, const juce::String& sha256, const PluginRoots& roots)
{
    juce::MemoryBlock bytes;
    if (! platform::readSmallFile (list, listLimit, bytes)
        || juce::SHA256 (bytes).toHexString() != sha256.toLowerCase())
        return "The list of what to remove was changed, so nothing was removed.";
    auto placed = placedFrom (bytes.toString());
    // Only what lies in a bundle of its own name in one of everyone's plug-in folders.
    for (const auto& item : placed)
    {
        // Every item is judged before removePlaced is called, so one entry in the wrong place
        // leaves all the others where they are.
        bool inside = false;
        for (const auto format : { BundleFormat::vst3, BundleFormat::clap, BundleFormat::lv2 })
        {
            const auto folder =
                bundleFolderFor (format, InstallScope::allUsers, platform::downloadKey(), roots);
            // isAChildOf is false for the folder itself, so a plug-in folder as a whole can't be
            // named for removal.
            if (folder == juce::File() || ! item.path.isAChildOf (folder))
                continue;
            // For "My.vst3/Contents/a" this is "My.vst3", whose format must be the one this folder
            // is for: a CLAP bundle in the VST3 folder does not count.
            const auto bundleName = relativeOf (item.path, folder).upToFirstOccurrenceOf ("/", false, false);
            const auto relative = relativeOf (item.path, folder);
            inside = bundleFormatOf (bundleName) == format && ! relative.contains ("/../")
                     && ! relative.startsWith ("../");
        }
        if (! inside)
            return "The list of what to remove names " + item.path.getFullPathName()
                   + ", which is in no plug-in folder for all users, so nothing was removed.";
    }
    return removePlaced (placed);
}
} // namespace mirapp
