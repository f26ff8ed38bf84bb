/*
 * Finds the plug-in bundles a catalogue names in an unpacked download, puts them into their
 * formats' standard folders and takes them away again. Placing runs in two passes: each bundle is
 * copied and hashed into a staging name beside its target, and only when all are copied are they
 * renamed into place. The list of placed files and folders ties the operations together: it comes
 * from placing or from reading bundles already there, is kept as text, decides which targets may
 * be replaced, and drives removal and the check for missing files. Staging and set-aside names are
 * derived from the target alone, so a later run can find and settle what an interrupted one left.
 */
#include "installer/BundlePlacing.h"

#include "data/DataFolder.h"
#include "data/FileHash.h"
#include "data/ShownPath.h"
#include "platform/Platform.h"

#include <algorithm>
#include <juce_cryptography/juce_cryptography.h>

namespace mirapp
{
namespace
{
// Both prefixes are used by placedText to write and by placedFrom to read, trailing space
// included. Changing one makes lists already stored lose those lines, since unrecognised lines are
// dropped.
constexpr const char* folderPrefix = "folder ";
constexpr const char* filePrefix = "file ";

/** Everything below folder, links included but not followed, folders before what they hold. */
juce::Array<juce::File> treeOf (const juce::File& folder)
{
    juce::Array<juce::File> found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*",
             juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        found.add (entry.getFile());
    // A folder's path is a prefix of the paths below it, so sorting by path puts it first. stage
    // relies on this to create folders before filling them, and findBundles to meet an outer
    // bundle before an inner one.
    std::sort (found.begin(), found.end(),
        [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    return found;
}

/** An LV2 host loads any folder with a manifest, whatever its name: a bundle being copied keeps its
    manifest under this name until it is swapped in, so that no host loads half of it. (VST3 and
    CLAP hosts go by the bundle's extension, which the staging folder's name does not end in.) */
constexpr const char* pendingManifest = "manifest.ttl.mirelund-pending";

// Staging lies in the target's own folder, so the final step is a rename rather than a second
// copy. finishInterruptedPlacing derives the same name again to find leftovers; a changed suffix
// would strand those of earlier runs.
juce::File stagingOf (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".mirelund-new");
}

// Where the bundle being replaced waits during the swap. If it exists while the target does not,
// the swap was cut short, which is how finishInterruptedPlacing recognises that state.
juce::File replacedOf (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".mirelund-old");
}

/** Copies the bundle to staging, hashing each file, and lists each item at its place below target. */
juce::String stage (const juce::File& bundle, const juce::File& staging, const juce::File& target,
    Placed& items, const std::function<bool()>& shouldStop)
{
    const auto copyFile = [&] (const juce::File& from, const juce::File& to,
                              const juce::File& at) -> juce::String
    {
        // Asked before each file, so a large file is finished before a stop takes effect. A stop
        // is returned as a failure like the others, and placeBundles then clears the staging.
        if (shouldStop && shouldStop())
            return "Cancelled.";
        const auto sha256 = copyHashing (from, to);
        if (sha256.isEmpty())
            return "Not enough disk space? " + bundle.getFileName() + " could not be copied into "
                   + target.getParentDirectory().getFullPathName() + ".";
        // Plug-ins are loaded as libraries: what the archive made runnable stays so.
        if (platform::executableByOwner (from))
            to.setExecutePermission (true);
        // The item is listed at its final path, not where it was just written, so the list holds
        // once staging is renamed to the target.
        items.push_back ({ at, false, from.getSize(), sha256 });
        return {};
    };

    // A bundle that is a single file makes staging a file too, and gives one item with no folder
    // entry.
    if (bundle.existsAsFile())
        return copyFile (bundle, staging, target);

    if (! staging.createDirectory())
        return "The folder " + target.getParentDirectory().getFullPathName() + " cannot be written.";
    items.push_back ({ target, true, 0, {} });
    for (const auto& item : treeOf (bundle))
    {
        const auto relative = item.getRelativePathFrom (bundle);
        // Only the manifest at the bundle's root gets the pending name; one deeper down keeps its
        // own. The list still names it manifest.ttl, since the path recorded comes from relative.
        const auto to = relative == "manifest.ttl" ? staging.getChildFile (pendingManifest)
                                                   : staging.getChildFile (relative);
        const auto at = target.getChildFile (relative);
        if (item.isDirectory())
        {
            if (! to.createDirectory())
                return "The folder " + target.getParentDirectory().getFullPathName() + " cannot be written.";
            items.push_back ({ at, true, 0, {} });
        }
        else if (const auto failure = copyFile (item, to, at); failure.isNotEmpty())
        {
            return failure;
        }
    }
    return {};
}

// Compares paths only, not size or hash: a file changed since it was placed still counts as the
// app's own.
bool placedHere (const Placed& placed, const juce::File& path)
{
    return std::any_of (placed.begin(), placed.end(),
        [&] (const PlacedItem& item) { return item.path == path; });
}
} // namespace

juce::String placedText (const Placed& placed)
{
    juce::String text;
    for (const auto& item : placed)
    {
        // The path comes last because it may contain spaces; size and hash cannot, so the reader
        // can split at the first spaces and take the rest whole.
        if (item.folder)
            text << folderPrefix << item.path.getFullPathName() << "\n";
        else
            text << filePrefix << item.size << " " << item.sha256 << " " << item.path.getFullPathName()
                 << "\n";
    }
    return text;
}

Placed placedFrom (const juce::String& text)
{
    Placed placed;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith (folderPrefix))
        {
            const auto path = line.substring ((int) strlen (folderPrefix));
            if (juce::File::isAbsolutePath (path))
                placed.push_back ({ juce::File (path), true, 0, {} });
        }
        else if (line.startsWith (filePrefix))
        {
            // For "file 12 HASH /plug/My Synth.clap", rest starts at 12, size is "12", sha256 is
            // HASH and path is everything after it, spaces included. The line is kept only if the
            // size is all digits, the hash has 64 characters, as SHA-256 has in hex, and the path
            // is absolute.
            const auto rest = line.substring ((int) strlen (filePrefix));
            const auto size = rest.upToFirstOccurrenceOf (" ", false, false);
            const auto afterSize = rest.fromFirstOccurrenceOf (" ", false, false);
            const auto sha256 = afterSize.upToFirstOccurrenceOf (" ", false, false);
            const auto path = afterSize.fromFirstOccurrenceOf (" ", false, false);
            if (size.containsOnly ("0123456789") && size.isNotEmpty() && sha256.length() == 64
                && juce::File::isAbsolutePath (path))
                placed.push_back ({ juce::File (path), false, size.getLargeIntValue(), sha256 });
        }
    }
    return placed;
}

juce::File placedListFor (const juce::File& record)
{
    // The extension is replaced, not appended, so records that differ only in extension would
    // share one list.
    return record.withFileExtension (".placed");
}

juce::String findBundles (const juce::File& unpacked, const juce::StringArray& names,
    juce::Array<juce::File>& found)
{
    const auto tree = treeOf (unpacked);
    juce::Array<juce::File> bundles;
    for (const auto& name : names)
    {
        const auto format = bundleFormatOf (name);
        if (! format.has_value())
            return "The catalogue names " + name
                   + ", which is no VST3, CLAP or LV2 bundle, so nothing was placed.";
        // A VST3 bundle holds its library under the bundle's own name: only the outermost counts.
        juce::Array<juce::File> matches;
        // With Synth.vst3/Contents/x86_64-win/Synth.vst3, the outer folder is met first in the
        // sorted tree and the inner library is skipped as its child. Two folders of that name side
        // by side both match and are refused below.
        for (const auto& item : tree)
            if (item.getFileName() == name
                && std::none_of (matches.begin(), matches.end(),
                    [&] (const juce::File& m) { return item.isAChildOf (m); }))
                matches.add (item);
        if (matches.isEmpty())
            return "The download holds no " + name + ", which the catalogue names, so nothing was placed.";
        if (matches.size() > 1)
            return "The download holds " + name + " more than once, so nothing was placed.";
        const auto bundle = matches.getFirst();
        if (! hasBundleForm (bundle, *format))
            return "The download's " + name + " is no whole bundle of its kind, so nothing was placed.";
        // A bundle that is a single file has nothing inside, so the two checks that follow pass
        // over it.
        const auto inside = bundle.isDirectory() ? treeOf (bundle) : juce::Array<juce::File>();
        if (std::any_of (inside.begin(), inside.end(),
                [] (const juce::File& f) { return f.isSymbolicLink(); }))
            return "The download's " + name + " holds a link, so nothing was placed.";
        // A placed list is read line by line: a name that breaks a line could not be taken away.
        for (const auto& item : inside)
            if (item.getFileName().containsAnyOf ("\r\n"))
                return "The download's " + name
                       + " holds a name this system cannot use, so nothing was placed.";
        bundles.add (bundle);
    }
    // Set only once every name has passed, so on failure the caller's array is left as it was.
    found = bundles;
    return {};
}

juce::String placeBundles (const juce::Array<juce::File>& bundles, InstallScope scope,
    const PluginRoots& roots, const Placed& previously, Placed& placed,
    const std::function<bool()>& shouldStop)
{
    struct Step
    {
        // bundle is the unpacked source, target its final place, staging the new copy before the
        // swap, and old the replaced bundle during it. The last three share one parent folder.
        juce::File bundle, target, staging, old;
    };
    std::vector<Step> steps;
    for (const auto& bundle : bundles)
    {
        // The format is dereferenced unchecked: bundles must have names bundleFormatOf knows, as
        // those from findBundles do.
        const auto folder =
            bundleFolderFor (*bundleFormatOf (bundle.getFileName()), scope, platform::downloadKey(), roots);
        if (folder == juce::File())
            return "This system has no standard folder for " + bundle.getFileName()
                   + ", so nothing was placed.";
        // exists() follows links and says no for one whose destination is gone, so a link is asked
        // about separately; otherwise a dangling one would pass as a free place.
        const auto target = folder.getChildFile (bundle.getFileName());
        // What another program or the user put there is theirs: it is not replaced.
        if ((target.exists() || target.isSymbolicLink()) && ! placedHere (previously, target))
            return shownPath (folder) + " already holds " + bundle.getFileName()
                   + ", which the app did not place there, so nothing was placed.";
        steps.push_back ({ bundle, target, stagingOf (target), replacedOf (target) });
    }

    // Every bundle is copied beside its place first: until all are, nothing placed changes.
    Placed items;
    // Clears every step's staging, not just the failing one's, because earlier bundles may already
    // be fully copied.
    const auto clearStaging = [&steps]
    {
        for (const auto& step : steps)
            platform::deleteTree (step.staging);
    };
    for (const auto& step : steps)
    {
        if (! step.target.getParentDirectory().createDirectory())
        {
            clearStaging();
            return "The folder " + shownPath (step.target.getParentDirectory()) + " cannot be made.";
        }
        // Leftovers of a stopped run would otherwise mix with the new copy and end up in the
        // target without being listed.
        platform::deleteTree (step.staging);
        if (const auto failure = stage (step.bundle, step.staging, step.target, items, shouldStop);
            failure.isNotEmpty())
        {
            clearStaging();
            return failure;
        }
    }

    // Then each is swapped in; the one it replaces goes back when the swap fails.
    for (const auto& step : steps)
    {
        // A leftover here would block the move of the current bundle to this name, as a folder
        // with content is not overwritten.
        platform::deleteTree (step.old);
        // The manifest gets its real name only now, when the copy is complete. Bundles without a
        // pending manifest, single files among them, skip this.
        if (const auto manifest = step.staging.getChildFile (pendingManifest);
            manifest.existsAsFile() && ! manifest.moveFileTo (step.staging.getChildFile ("manifest.ttl")))
        {
            clearStaging();
            return shownPath (step.target) + " could not be placed.";
        }
        // Remembered before the move, because afterwards the target is gone either way and the
        // failure branch must know whether there is something to put back.
        const bool hadOne = step.target.exists();
        if (hadOne && ! step.target.moveFileTo (step.old))
        {
            clearStaging();
            return shownPath (step.target) + " is in use; close the programs that use it, then try again.";
        }
        if (! step.staging.moveFileTo (step.target))
        {
            if (hadOne)
                step.old.moveFileTo (step.target);
            clearStaging();
            return shownPath (step.target) + " could not be placed.";
        }
        platform::deleteTree (step.old);
    }

    // What the earlier version placed and this one does not is taken away.
    Placed gone;
    // If the last version placed A.vst3 and B.clap and this one only A.vst3, B.clap goes, as do
    // files within A.vst3 that the new version no longer has. Paths in both lists stay, since they
    // now hold the new files.
    for (const auto& item : previously)
        if (! placedHere (items, item.path))
            gone.push_back (item);
    removePlaced (gone);

    // Written only on success and after the last use of previously, so a caller may pass the same
    // list for both.
    placed = items;
    return {};
}

juce::String removePlaced (const Placed& placed)
{
    juce::StringArray notRemoved;
    // Files already gone are passed over and not reported. The link test catches links whose
    // destination no longer exists, which existsAsFile() would miss.
    for (const auto& item : placed)
        if (! item.folder && (item.path.existsAsFile() || item.path.isSymbolicLink())
            && ! item.path.deleteFile())
            notRemoved.add (shownPath (item.path));

    // Deepest first; a folder that still holds something the app did not place keeps it.
    auto folders = placed;
    // A path below a folder is always longer than the folder's own, so sorting by length empties
    // inner folders before the outer ones are checked.
    std::sort (folders.begin(), folders.end(),
        [] (const PlacedItem& a, const PlacedItem& b)
        { return a.path.getFullPathName().length() > b.path.getFullPathName().length(); });
    for (const auto& item : folders)
        if (item.folder && item.path.isDirectory() && treeOf (item.path).isEmpty())
            item.path.deleteFile();

    if (notRemoved.isEmpty())
        return {};
    return notRemoved.size() == 1 ? notRemoved[0] + " could not be removed; it may be in use."
                                  : juce::String (notRemoved.size()) + " files could not be removed, "
                                        + notRemoved[0] + " among them; they may be in use.";
}

juce::Array<juce::File> bundlesFoundIn (const InstallMethod& method, const PluginRoots& roots,
    InstallScope& scope)
{
    // The scopes are not mixed: one bundle found for the user and another for all users counts as
    // not installed in either.
    for (const auto candidate : { InstallScope::currentUser, InstallScope::allUsers })
    {
        juce::Array<juce::File> found;
        for (const auto& name : method.bundles)
            if (const auto format = bundleFormatOf (name))
                if (const auto folder = bundleFolderFor (*format, candidate, platform::downloadKey(), roots);
                    folder != juce::File() && hasBundleForm (folder.getChildFile (name), *format))
                    found.add (folder.getChildFile (name));
        // The emptiness test matters for a method that names no bundles: 0 would equal 0 and scope
        // would be set for nothing found.
        if (! found.isEmpty() && found.size() == method.bundles.size())
        {
            scope = candidate;
            return found;
        }
    }
    return {};
}

Placed placedListOf (const juce::Array<juce::File>& bundles)
{
    Placed placed;
    for (const auto& bundle : bundles)
    {
        // The bundle itself goes ahead of its contents, keeping the order of folders before what
        // they hold.
        juce::Array<juce::File> items { bundle };
        if (bundle.isDirectory())
            items.addArray (treeOf (bundle));
        for (const auto& item : items)
        {
            // Links to files are left out, so no hash is taken of something that lies elsewhere.
            if (item.isDirectory())
                placed.push_back ({ item, true, 0, {} });
            else if (item.existsAsFile() && ! item.isSymbolicLink())
                placed.push_back ({ item, false, item.getSize(), juce::SHA256 (item).toHexString() });
        }
    }
    return placed;
}

juce::String bundleVersionOf (const juce::File& bundle)
{
    // 1 MiB. Larger files are not loaded: for VST3 that means no version, for LV2 the next file is
    // tried.
    constexpr juce::int64 largestRead = 1 << 20;
    const auto format = bundleFormatOf (bundle.getFileName());
    if (format == BundleFormat::vst3)
    {
        const auto info = bundle.getChildFile ("Contents/Resources/moduleinfo.json");
        if (! info.existsAsFile() || info.getSize() > largestRead)
            return {};
        // moduleinfo.json is JSON5: its "Version" is read by itself rather than the whole parsed.
        const auto text = info.loadFileAsString();
        // The quotes are part of the search, so a key such as "SDKVersion" does not match.
        const auto at = text.indexOf ("\"Version\"");
        if (at < 0)
            return {};
        // 9 is the length of "Version" with its quotes. From "Version": "1.4.2", this leaves
        // "1.4.2", with its opening quote, and the text between the quotes is then taken.
        const auto value = text.substring (at + 9).fromFirstOccurrenceOf (":", false, false).trimStart();
        if (! value.startsWithChar ('"'))
            return {};
        const auto version = value.substring (1).upToFirstOccurrenceOf ("\"", false, false);
        // Anything but digits and dots, such as 1.4-beta, gives an empty version rather than a
        // shortened one.
        return version.length() <= 32 && version.containsOnly ("0123456789.") ? version : juce::String();
    }
    if (format == BundleFormat::lv2)
    {
        // Reads the digits after the key's first occurrence: "lv2:minorVersion 2 ;" gives "2". A
        // key followed by something else gives an empty string, as do more than nine digits, which
        // keeps the number within 32 bits.
        const auto numberAfter = [] (const juce::String& text, const char* key)
        {
            const auto at = text.indexOf (key);
            if (at < 0)
                return juce::String();
            const auto digits = text.substring (at + (int) strlen (key))
                                    .trimStart()
                                    .initialSectionContainingOnly ("0123456789");
            return digits.length() <= 9 ? digits : juce::String();
        };
        // The manifest first, then the others by name, so that the same bundle always says the same.
        auto files = bundle.findChildFiles (juce::File::findFiles, false, "*.ttl");
        files.sort();
        files.insert (0, bundle.getChildFile ("manifest.ttl"));
        // The manifest put in front plus at most 64 files by name, which bounds the reading. An
        // existing manifest is also among those found and may be read twice, with the same result.
        files.resize (juce::jmin (files.size(), 65));
        for (const auto& file : files)
        {
            if (! file.existsAsFile() || file.getSize() > largestRead)
                continue;
            const auto text = file.loadFileAsString();
            const auto minor = numberAfter (text, "lv2:minorVersion"),
                       micro = numberAfter (text, "lv2:microVersion");
            // Both numbers must come from the same file, so the minor of one plug-in is not joined
            // to the micro of another file.
            if (minor.isNotEmpty() && micro.isNotEmpty())
                return minor + "." + micro;
        }
    }
    return {};
}

void finishInterruptedPlacing (const InstallMethod& method, const PluginRoots& roots)
{
    // Both scopes are visited because nothing records which one the interrupted run was placing
    // into.
    for (const auto& name : method.bundles)
        if (const auto format = bundleFormatOf (name))
            for (const auto scope : { InstallScope::currentUser, InstallScope::allUsers })
            {
                const auto folder = bundleFolderFor (*format, scope, platform::downloadKey(), roots);
                if (folder == juce::File())
                    continue;
                const auto target = folder.getChildFile (name);
                // Stopped between its two renames: the version it replaced goes back whole.
                if (! target.exists() && replacedOf (target).exists())
                    replacedOf (target).moveFileTo (target);
                // Staging goes even if its copy was complete, since nothing here tells a whole
                // copy from a half one; the product has to be placed again.
                if (stagingOf (target).exists())
                    platform::deleteTree (stagingOf (target));
                // Both present means the swap succeeded and only the clean-up was missed. Testing
                // the target again matters: if putting the old bundle back failed above, it is the
                // only copy and must stay.
                if (target.exists() && replacedOf (target).exists())
                    platform::deleteTree (replacedOf (target));
            }
}

int placedFilesMissing (const Placed& placed)
{
    int missing = 0;
    // A file altered without a change of size is not noticed, and missing folders are not counted.
    for (const auto& item : placed)
        if (! item.folder && (! item.path.existsAsFile() || item.path.getSize() != item.size))
            ++missing;
    return missing;
}
} // namespace mirapp
