// Plug-in bundles the app places itself: the standard folders, the refusals, and install, update
// and removal through the pipeline against a loopback server, checked in the folders themselves.

#include "HttpTestServer.h"
#include "Installers.h"
#include "RawZip.h"
#include "TestFolders.h"
#include "data/ShownPath.h"
#include "installer/BundlePlacing.h"
#include "installer/ElevatedPlacing.h"
#include "installer/InstallPipeline.h"
#include "installer/PluginBundles.h"
#include "model/ProductRules.h"
#include "platform/Platform.h"
#include "platform/UnpackFolder.h"
#include "store/InstallMethod.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

using Scope = mirapp::InstallScope;
using Format = mirapp::BundleFormat;

namespace
{
using mirtest::treeBelow;

// The five roots lie below one folder the caller gives, so what a test places stays inside its
// temporary folder. They are given in the order of PluginRoots' fields. The tests below spell
// these folder names again when they list what was placed, so a rename has to be made in both
// places.
mirapp::PluginRoots rootsIn (const juce::File& folder)
{
    return { folder.getChildFile ("home"), folder.getChildFile ("usr-local-lib"),
        folder.getChildFile ("local"), folder.getChildFile ("roaming"), folder.getChildFile ("common") };
}

// The names go in as given, without the filter that installMethodOf applies to a catalogue entry.
mirapp::InstallMethod bundlesMethod (const juce::StringArray& names)
{
    auto method = mirtest::namedMethod (mirapp::InstallerType::bundles);
    method.bundles = names;
    return method;
}

/** A loopback store of archives by name, which the test fills before its first request. */
struct BundleStore
{
    // The handler holds a pointer to this object, so a BundleStore must stay where it was built.
    // It is set before the server starts, so the first request already finds it.
    BundleStore()
    {
        // The map is searched at each request and not copied here, which is why a test can add
        // archives after construction. A path nobody filled, such as "/2.0-missing" below, gets a
        // 404 and so stands for a failed download. No lock guards the map.
        server.on ("*",
            [this] (const mirtest::HttpTestServer::Request& request, mirtest::HttpTestServer::Answer& answer)
            {
                const auto found = archives.find (request.path.toStdString());
                if (found == archives.end())
                    answer.send (404, "text/plain", "none");
                else
                    answer.send (200, "application/zip", found->second);
            });
        server.start();
    }

    // The archives outlive the server, whose thread reads them.
    std::map<std::string, std::string> archives;
    mirtest::HttpTestServer server;
};

// The archive passes through a file because writeZip writes to one; what is returned is its bytes,
// which do not depend on the temporary folder. An entry's name is its path inside the archive.
std::string zipOf (const std::vector<std::pair<juce::String, std::string>>& entries)
{
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("a.zip");
    mirtest::writeZip (zip, entries);
    return mirtest::readBytes (zip);
}
} // namespace

TEST (PluginBundles, EachFormatGoesToItsStandardFolderForTheScope)
{
    // The five roots differ from one another, so a folder built on the wrong root cannot equal the
    // expected one. They are only paths: nothing is created on the disk.
    const mirapp::PluginRoots roots { juce::File ("/home/ana"), juce::File ("/usr/local/lib"),
        juce::File ("/w/Local"), juce::File ("/w/Roaming"), juce::File ("/w/Common Files") };
    struct Case
    {
        const char* system;
        Format format;
        Scope scope;
        const char* folder;
    };
    // The system is passed in as a word and not taken from the machine, so the folders of each
    // system are checked wherever the test runs. An empty folder means that no place is known for
    // that system, and the function must then give an empty File.
    const Case cases[] = {
        { "linux", Format::vst3, Scope::currentUser, "/home/ana/.vst3" },
        { "linux", Format::clap, Scope::currentUser, "/home/ana/.clap" },
        { "linux", Format::lv2, Scope::currentUser, "/home/ana/.lv2" },
        { "linux", Format::vst3, Scope::allUsers, "/usr/local/lib/vst3" },
        { "linux", Format::clap, Scope::allUsers, "/usr/local/lib/clap" },
        { "linux", Format::lv2, Scope::allUsers, "/usr/local/lib/lv2" },
        { "windows", Format::vst3, Scope::currentUser, "/w/Local/Programs/Common/VST3" },
        { "windows", Format::clap, Scope::currentUser, "/w/Local/Programs/Common/CLAP" },
        { "windows", Format::lv2, Scope::currentUser, "/w/Roaming/LV2" },
        { "windows", Format::vst3, Scope::allUsers, "/w/Common Files/VST3" },
        { "windows", Format::lv2, Scope::allUsers, "/w/Common Files/LV2" },
        { "macos", Format::vst3, Scope::currentUser, "" }, // written down for later
        { "haiku", Format::lv2, Scope::allUsers, "" },
    };
    // The expected path goes through juce::File too, so whatever the platform does to an absolute
    // path happens on both sides, and the slashes are then made alike. An empty File has an empty
    // full path, which is what the rows without a folder compare with.
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::bundleFolderFor (c.format, c.scope, c.system, roots)
                       .getFullPathName()
                       .replaceCharacter ('\\', '/'),
            juce::String (c.folder).isEmpty()
                ? juce::String()
                : juce::File (c.folder).getFullPathName().replaceCharacter ('\\', '/'))
            << c.system << " " << (int) c.format << " " << (int) c.scope;

    // Only a bundle's own extension names its format.
    EXPECT_EQ (mirapp::bundleFormatOf ("Aurora Reverb.vst3"), Format::vst3);
    // The extension is matched whatever its case.
    EXPECT_EQ (mirapp::bundleFormatOf ("darc.LV2"), Format::lv2);
    // An extension with no name before it is not a bundle.
    EXPECT_EQ (mirapp::bundleFormatOf (".clap"), std::nullopt);
    EXPECT_EQ (mirapp::bundleFormatOf ("Aurora.vst"), std::nullopt);

    // What the catalogue names is a plain name: one that climbs, or says a folder, is dropped.
    const auto method = mirapp::installMethodOf (
        juce::JSON::parse (R"({"installer": {"linux": {"type": "bundles", "bundles": ["a.lv2", "../up.lv2",
            "x/b.lv2", "C:\\c.vst3", ".hidden.clap", "a.lv2", 7, "Good Name.clap"]},
            "windows": {"type": "bundles", "bundles": ["a.lv2", "../up.lv2",
            "x/b.lv2", "C:\\c.vst3", ".hidden.clap", "a.lv2", 7, "Good Name.clap"]}}})"),
        mirapp::platform::downloadKey());
    // The same list stands under both systems because downloadKey picks the entry of the machine
    // the test runs on.
    EXPECT_EQ (method.type, mirapp::InstallerType::bundles);
    // Of eight entries two are left. Three hold a folder or a drive, one begins with a dot, the
    // second "a.lv2" is a duplicate and 7 is not a string. The two that stay keep the catalogue's
    // order, and a space within a name is allowed.
    EXPECT_EQ (method.bundles, juce::StringArray ({ "a.lv2", "Good Name.clap" }));
}

TEST (PluginBundles, ADownloadThatIsNotWhatTheCatalogueNamesPlacesNothingAndLeavesWhatWasThere)
{
    const mirtest::InstallPlaces places;
    const auto roots = rootsIn (places.temp.folder);
    // The folder is asked of the same function the install uses, so the test follows the platform:
    // home/.lv2 on Linux, roaming/LV2 on Windows.
    const auto lv2Folder =
        mirapp::bundleFolderFor (Format::lv2, Scope::currentUser, mirapp::platform::downloadKey(), roots);
    // Another product's bundle, put there by someone else, of a name this product has too.
    ASSERT_TRUE (lv2Folder.getChildFile ("theirs.lv2").createDirectory()
                 && lv2Folder.getChildFile ("theirs.lv2/manifest.ttl").replaceWithText ("theirs"));
    // Each archive below is wrong in one way, so each refusal has one cause. The one at "/theirs"
    // is a whole bundle in itself; it is refused for what already lies in the target folder.
    BundleStore store;
    const std::string manifest = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n";
    store.archives["/missing"] = zipOf ({ { "Foo/other.lv2/manifest.ttl", manifest } });
    // Bundles are looked for below the archive's top level, so two folders can hold the same name.
    // Nothing says which of the two is meant, hence a refusal and not a choice.
    store.archives["/twice"] =
        zipOf ({ { "a/darc.lv2/manifest.ttl", manifest }, { "b/darc.lv2/manifest.ttl", manifest } });
    // An LV2 bundle needs its manifest.ttl and a VST3 bundle its Contents folder; a folder with
    // merely the right name does not count as whole.
    store.archives["/no-manifest"] = zipOf ({ { "darc.lv2/darc.so", "so" } });
    store.archives["/no-contents"] = zipOf ({ { "Aurora.vst3/readme.txt", "x" } });
    store.archives["/theirs"] = zipOf ({ { "theirs.lv2/manifest.ttl", manifest } });
    store.archives["/a-program"] = mirtest::installerProgram (0);
    {
        mirtest::TempFolder temp;
        const auto zip = temp.folder.getChildFile ("l.zip");
        // writeRawZip is used because this archive needs a link entry. The link points to a file
        // in the same bundle, which shows that a link is refused even when its target lies inside.
        mirtest::writeRawZip (zip, { { "darc.lv2/manifest.ttl", manifest },
                                       { "darc.lv2/lib.so", "lib.so.1", mirtest::RawZipEntry::Kind::link },
                                       { "darc.lv2/lib.so.1", "elf" } });
        store.archives["/a-link"] = mirtest::readBytes (zip);
    }
    // Where the unpacked folder keeps links, the bundle's own check finds this one; elsewhere the
    // unpacking already refuses the archive. The message differs, but in both cases nothing is
    // placed.
    const bool linksKept = mirapp::platform::UnpackFolder::keepsLinks();
    struct Case
    {
        const char* path;
        juce::StringArray bundles;
        juce::String expected;
    };
    const Case cases[] = {
        { "/missing", { "darc.lv2" },
            "The download holds no darc.lv2, which the catalogue names, so nothing was placed." },
        { "/twice", { "darc.lv2" }, "The download holds darc.lv2 more than once, so nothing was placed." },
        { "/no-manifest", { "darc.lv2" },
            "The download's darc.lv2 is no whole bundle of its kind, so nothing was placed." },
        { "/no-contents", { "Aurora.vst3" },
            "The download's Aurora.vst3 is no whole bundle of its kind, so nothing was placed." },
        { "/theirs", { "theirs.lv2" },
            mirapp::shownPath (lv2Folder)
                + " already holds theirs.lv2, which the app did not place there, so nothing was placed." },
        { "/a-program", { "darc.lv2" },
            "The download is no zip or tar archive of plug-in bundles, so nothing was placed." },
        { "/a-link", { "darc.lv2" },
            linksKept ? "The download's darc.lv2 holds a link, so nothing was placed."
                      : "The download tries to place files outside its own folder, so it was not unpacked." },
    };
    // Taken after the other product's bundle was made, so that bundle is part of what must still
    // be there after each refusal. The tree is a list of paths, which shows anything added or
    // gone.
    const auto before = treeBelow (places.temp.folder.getChildFile ("home"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Cases share one set of places, so something left behind by one refusal would also show
        // in the next.
        auto source = mirapp::InstallerSource { store.server.url (c.path), {}, places.downloads,
            mirapp::downloadNameFor ("verb", bundlesMethod (c.bundles)), bundlesMethod (c.bundles) };
        // The roots are handed over with the source, which keeps the placing below the temporary
        // folder and off the machine's own plug-in folders.
        source.roots = roots;
        EXPECT_EQ (mirapp::installProduct (source, places.record, { "1.0", Scope::currentUser, {} },
                       [] (const mirapp::DownloadProgress&) { return true; }, {}),
            c.expected);
        // A refusal must leave neither a record nor a list of placed files, for either would tell
        // of an install that did not happen.
        EXPECT_FALSE (places.record.exists());
        EXPECT_FALSE (mirapp::placedListFor (places.record).exists());
        EXPECT_EQ (treeBelow (places.temp.folder.getChildFile ("home")), before);
        EXPECT_EQ (treeBelow (places.downloads), juce::StringArray()) << "the download stayed";
    }
}

TEST (PluginBundles, InstalledUpdatedAndRemovedExactlyAsPlacedWithNothingFetchedToRemove)
{
    const mirtest::InstallPlaces places;
    const auto roots = rootsIn (places.temp.folder);
    const auto system = mirapp::platform::downloadKey();
    const auto vst3 = mirapp::bundleFolderFor (Format::vst3, Scope::currentUser, system, roots);
    const auto clap = mirapp::bundleFolderFor (Format::clap, Scope::currentUser, system, roots);
    // In the first archive both bundles lie below a folder named for the version, next to a
    // program and a readme. The program's name takes the platform's ending: installerName is cut
    // from its first dot, with the dot kept.
    BundleStore store;
    // A vendor's archive: the two bundles, and what the app must leave alone.
    store.archives["/1.0"] =
        zipOf ({ { "Aurora 1.0/Aurora.vst3/Contents/x86_64-linux/Aurora.so", "vst3 one" },
            { "Aurora 1.0/Aurora.vst3/Contents/Resources/old.png", "old" },
            { "Aurora 1.0/Aurora.clap", "clap one" },
            { "Aurora 1.0/Aurora Standalone"
                    + mirtest::installerName ("").fromFirstOccurrenceOf (".", true, false),
                mirtest::installerProgram (0) },
            { "Aurora 1.0/readme.txt", "Read me." } });
    // This archive has no top folder, so the bundles must be found at either depth. It drops
    // old.png and adds new.png to show a real swap. The library inside has the same name as its
    // bundle and must not be taken for a second Aurora.vst3, which would be refused as "more than
    // once".
    store.archives["/2.0"] = zipOf ({ { "Aurora.vst3/Contents/x86_64-linux/Aurora.so", "vst3 two" },
        { "Aurora.vst3/Contents/x86_64-win/Aurora.vst3", "the library, named as its bundle" },
        { "Aurora.vst3/Contents/Resources/new.png", "new" }, { "Aurora.clap", "clap two" } });
    // Whole as far as it goes, but the method names two bundles. The good VST3 must not be placed
    // when the CLAP is missing.
    store.archives["/2.0-without-clap"] =
        zipOf ({ { "Aurora.vst3/Contents/x86_64-linux/Aurora.so", "vst3 three" } });
    const auto method = bundlesMethod ({ "Aurora.vst3", "Aurora.clap" });
    // Each call builds a new source from the same method and roots; only the address differs.
    const auto source = [&] (const char* path)
    {
        auto s = mirapp::InstallerSource { store.server.url (path), {}, places.downloads,
            mirapp::downloadNameFor ("verb", method), method };
        s.roots = roots;
        return s;
    };
    // Calls share one record, so the first success is an install and a later one an update of it.
    // The version is what the caller says and is not read from the archive.
    const auto install = [&] (const char* path, const char* version)
    {
        return mirapp::installProduct (source (path), places.record, { version, Scope::currentUser, {} },
            [] (const mirapp::DownloadProgress&) { return true; }, {});
    };

    // Installed: the two bundles in their folders, nothing else of the archive anywhere.
    ASSERT_EQ (install ("/1.0", "1.0"), "");
    // The whole tree is compared, folders included, so an extra file fails as surely as a missing
    // one.
    EXPECT_EQ (treeBelow (vst3),
        juce::StringArray ({ "Aurora.vst3", "Aurora.vst3/Contents", "Aurora.vst3/Contents/Resources",
            "Aurora.vst3/Contents/Resources/old.png", "Aurora.vst3/Contents/x86_64-linux",
            "Aurora.vst3/Contents/x86_64-linux/Aurora.so" }));
    // This CLAP is a single file and not a folder, so a bundle may be placed in either shape.
    EXPECT_EQ (clap.getChildFile ("Aurora.clap").loadFileAsString(), "clap one");
    // All five roots are searched, not only the two used, so a stray file is found wherever it was
    // put.
    for (const auto* root : { "home", "local", "roaming", "common", "usr-local-lib" })
        for (const auto& path : treeBelow (places.temp.folder.getChildFile (root)))
            EXPECT_FALSE (path.contains ("readme") || path.contains ("Standalone")) << path;
    const auto placed = mirapp::placedFrom (mirapp::placedListFor (places.record).loadFileAsString());
    // Folders are listed along with files: Aurora.vst3, Contents, Resources, old.png, x86_64-linux
    // and Aurora.so make six, and Aurora.clap is the seventh.
    EXPECT_EQ (placed.size(), 7u);
    const auto so = vst3.getChildFile ("Aurora.vst3/Contents/x86_64-linux/Aurora.so");
    const auto soItem =
        std::find_if (placed.begin(), placed.end(), [&] (const auto& item) { return item.path == so; });
    // This stops the test when the path is not listed, since the lines below read through the
    // iterator.
    ASSERT_NE (soItem, placed.end());
    // "vst3 one" is eight bytes long. The hash below is taken over those bytes, without the
    // terminating zero.
    EXPECT_EQ (soItem->size, 8);
    EXPECT_EQ (soItem->sha256, juce::SHA256 (juce::String ("vst3 one").toUTF8()).toHexString());
    EXPECT_EQ (mirapp::installRecordFrom (places.record.loadFileAsString()).version, "1.0");
    EXPECT_EQ (mirapp::placedFilesMissing (placed), 0);

    // A file missing or changed in size is counted without a file being read.
    so.replaceWithText ("changed, and longer");
    clap.getChildFile ("Aurora.clap").deleteFile();
    EXPECT_EQ (mirapp::placedFilesMissing (placed), 2);

    // An update that cannot be whole changes nothing; one that can swaps each bundle whole, and what
    // the old version had and the new one has not goes.
    EXPECT_NE (install ("/2.0-missing", "2.0"), "") << "a download that is not there";
    EXPECT_EQ (install ("/2.0-without-clap", "2.0"),
        "The download holds no Aurora.clap, which the catalogue names, so nothing was placed.");
    // The changed text serves as a marker. Had the VST3 bundle been swapped before the missing
    // CLAP was noticed, this would read "vst3 three".
    EXPECT_EQ (so.loadFileAsString(), "changed, and longer");
    EXPECT_EQ (mirapp::installRecordFrom (places.record.loadFileAsString()).version, "1.0");
    // The update goes through although one placed file was changed and another deleted since the
    // install, so it also mends a damaged one.
    ASSERT_EQ (install ("/2.0", "2.0"), "");
    EXPECT_EQ (so.loadFileAsString(), "vst3 two");
    EXPECT_FALSE (vst3.getChildFile ("Aurora.vst3/Contents/Resources/old.png").exists());
    EXPECT_EQ (vst3.getChildFile ("Aurora.vst3/Contents/Resources/new.png").loadFileAsString(), "new");
    EXPECT_EQ (clap.getChildFile ("Aurora.clap").loadFileAsString(), "clap two");
    EXPECT_EQ (mirapp::installRecordFrom (places.record.loadFileAsString()).version, "2.0");
    // The paths are joined so that one search covers the names at each depth of the folder.
    EXPECT_EQ (treeBelow (vst3).joinIntoString (" ").contains ("mirelund"), false)
        << "a staging folder stayed";

    // What the user put inside a bundle stays when it is removed; nothing is fetched to remove.
    ASSERT_TRUE (vst3.getChildFile ("Aurora.vst3/Contents/Resources/my-preset.txt").replaceWithText ("mine"));
    // The address given for the removal does hold an archive, so a fetch would succeed unnoticed;
    // comparing the number of requests is what reveals it.
    const auto requestsBefore = store.server.requests().size();
    EXPECT_EQ (mirapp::removeProduct ("verb", source ("/2.0"), places.record, Scope::currentUser,
                   [] (const mirapp::DownloadProgress&) { return true; }, {}),
        "");
    EXPECT_EQ (store.server.requests().size(), requestsBefore) << "the removal fetched something";
    // Only the folders that lead to the user's file stay. Both library folders are gone, along
    // with new.png, though they lay in the same bundle.
    EXPECT_EQ (treeBelow (vst3),
        juce::StringArray ({ "Aurora.vst3", "Aurora.vst3/Contents", "Aurora.vst3/Contents/Resources",
            "Aurora.vst3/Contents/Resources/my-preset.txt" }));
    EXPECT_EQ (treeBelow (clap), juce::StringArray());
    EXPECT_FALSE (places.record.exists());
    EXPECT_FALSE (mirapp::placedListFor (places.record).exists());
}

TEST (PluginBundles, BundlesAreTheUsersOwnUnlessAskedForEveryone)
{
    // The installer is given for both systems so that the product has one on whichever of them the
    // test runs.
    mirapp::ProductState product;
    product.product = mirapp::productFrom (juce::JSON::parse (
        R"({"id": "mda", "name": "MDA", "version": "1.0", "downloads": {"linux": "https://x.invalid/a.zip",
            "windows": "https://x.invalid/a.zip"}, "installer": {"linux": {"type": "bundles", "bundles": ["mda.lv2"]},
            "windows": {"type": "bundles", "bundles": ["mda.lv2"]}}})"));
    using Rights = mirapp::platform::UserRights;
    // The catalogue text does not mention userInstall, so for bundles it is true unless said
    // otherwise.
    EXPECT_TRUE (product.product.userInstall);
    EXPECT_EQ (mirapp::installScopeOf (product, Rights::standard), Scope::currentUser);
    // Administrator rights alone do not widen the scope; only root gets everyone's folders without
    // asking.
    EXPECT_EQ (mirapp::installScopeOf (product, Rights::administrator), Scope::currentUser);
    EXPECT_EQ (mirapp::installScopeOf (product, Rights::root), Scope::allUsers);
    // An administrator may place them into everyone's folders, through the app's own helper.
    EXPECT_TRUE (mirapp::offersInstallForAllUsers (product, Rights::administrator));
    // A version must be set before the removal is asked about, as it is what marks the product as
    // installed.
    product.installedVersion = "1.0";
    EXPECT_EQ (mirapp::removalOf (product), mirapp::Removal::offered);

    // A vendor may say they are for everyone only.
    const auto forEveryone = mirapp::productFrom (juce::JSON::parse (
        R"({"id": "mda", "userInstall": false, "installer": {"linux": {"type": "bundles", "bundles": ["mda.lv2"]},
            "windows": {"type": "bundles", "bundles": ["mda.lv2"]}}})"));
    EXPECT_FALSE (forEveryone.userInstall);
}

// The elevated side places for everyone only what the user's side listed, as it listed it; a
// bundle's name may hold spaces.
TEST (PluginBundles, TheHelperPlacesForEveryoneOnlyWhatTheHandedOverListSays)
{
    mirtest::TempFolder temp;
    const auto roots = rootsIn (temp.folder);
    const auto system = mirapp::platform::downloadKey();
    // Everyone's folder is usr-local-lib/lv2 on Linux and common/LV2 on Windows, which is why both
    // roots are checked for being empty after the refusals.
    const auto lv2 = mirapp::bundleFolderFor (Format::lv2, Scope::allUsers, system, roots);
    const auto downloads = temp.folder.getChildFile ("Downloads");
    const auto bundle = downloads.getChildFile ("mda-unpacked/mda/Dark Arc.lv2");
    ASSERT_TRUE (bundle.getChildFile ("lib").createDirectory());
    ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").replaceWithText ("@prefix"));
    ASSERT_TRUE (bundle.getChildFile ("lib/darc.so").replaceWithText ("elf one"));
    const auto list = downloads.getChildFile ("mda.handover");
    // Returns the hash of the text just written, which stands for the list as it was checked.
    // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    const auto write = [&] (const juce::String& text)
    {
        EXPECT_TRUE (list.replaceWithText (text));
        return mirapp::sha256OfList (list);
    };
    // Paths in the list are relative to the downloads folder. The path comes last on its line, so
    // a name with a space, such as "Dark Arc.lv2", needs no quotes.
    const auto listed = mirapp::handOverListOf ({ bundle }, mirapp::placedListOf ({ bundle }), downloads, {});
    ASSERT_TRUE (listed.contains ("bundle mda-unpacked/mda/Dark Arc.lv2\n"));
    // The private folder is emptied before each try, so nothing copied by an earlier one can be
    // used again. The check on placed holds for each call: it is filled exactly when there is no
    // error.
    const auto place = [&] (const juce::String& sha256)
    {
        const auto privateFolder = temp.folder.getChildFile ("private");
        privateFolder.deleteRecursively();
        privateFolder.createDirectory();
        mirapp::Placed placed;
        const auto error = mirapp::placeHandedOver (list, sha256, roots, privateFolder, placed);
        EXPECT_EQ (error.isEmpty(), ! placed.empty());
        return error;
    };
    const juce::String refused = "The bundles were changed after they were checked, so nothing was placed.";

    // A list that is not the one checked, a file changed after it was listed, a path that climbs:
    // nothing placed.
    const auto sha256 = write (listed);
    // The hash was taken before this line was added, so the list no longer matches it.
    list.replaceWithText (listed + "file 4 " + juce::String::repeatedString ("0", 64) + " ../../escape\n");
    EXPECT_EQ (place (sha256), refused);
    // Here the hash is that of the altered list, so it matches, and the climbing path itself has
    // to be refused. The next case does the same with the path of the bundle.
    EXPECT_EQ (place (write (listed + "folder ../..\n")), refused);
    EXPECT_EQ (place (write (listed.replace ("mda-unpacked/mda/Dark Arc.lv2\n", "../../etc/Dark Arc.lv2\n"))),
        refused);
    // "elf two" is as long as "elf one", so the size cannot tell them apart and only the file's
    // hash can.
    bundle.getChildFile ("lib/darc.so").replaceWithText ("elf two");
    EXPECT_EQ (place (write (listed)), refused);
    EXPECT_EQ (treeBelow (temp.folder.getChildFile ("usr-local-lib")), juce::StringArray());
    EXPECT_EQ (treeBelow (temp.folder.getChildFile ("common")), juce::StringArray());
    // Put back, so that the list describes the bundle again and the next call can succeed.
    bundle.getChildFile ("lib/darc.so").replaceWithText ("elf one");

    // As listed: placed for everyone; a file the list does not name stays behind.
    ASSERT_TRUE (bundle.getChildFile ("unlisted.txt").replaceWithText ("not checked"));
    // A file that is not on the list does not stop the placing; it is just not copied.
    ASSERT_EQ (place (write (listed)), "");
    EXPECT_EQ (lv2.getChildFile ("Dark Arc.lv2/lib/darc.so").loadFileAsString(), "elf one");
    EXPECT_TRUE (lv2.getChildFile ("Dark Arc.lv2/manifest.ttl").existsAsFile());
    EXPECT_FALSE (lv2.getChildFile ("Dark Arc.lv2/unlisted.txt").exists());

    // Again, as an update: only with "replace" may the bundle there be swapped.
    EXPECT_TRUE (place (write (listed)).contains ("which the app did not place there"));
    // The line gives the bundle's name alone, without a path, and stands before the rest of the
    // list. It is part of the hashed text, so leave to replace is covered by the same check.
    ASSERT_EQ (place (write ("replace Dark Arc.lv2\n" + listed)), "");

    // Removal takes only what lies in a bundle of its own name in everyone's folders.
    const auto placedList = temp.folder.getChildFile ("darc.placed");
    // An entry holds the path, whether it is a folder, the size and the hash. This one lies
    // outside the plug-in folders.
    const mirapp::Placed outside { { temp.folder.getChildFile ("victim.txt"), false, 1,
        juce::String::repeatedString ("0", 64) } };
    ASSERT_TRUE (temp.folder.getChildFile ("victim.txt").replaceWithText ("x"));
    placedList.replaceWithText (mirapp::placedText (outside));
    // The hash matches the list, so the refusal comes from where the entry lies.
    EXPECT_TRUE (mirapp::removeHandedOver (placedList, mirapp::sha256OfList (placedList), roots)
                     .contains ("in no plug-in folder"));
    EXPECT_TRUE (temp.folder.getChildFile ("victim.txt").existsAsFile());
    // Folder entries have no size and no hash. Both files are 7 bytes long, "@prefix" and "elf
    // one".
    const mirapp::Placed ours { { lv2.getChildFile ("Dark Arc.lv2"), true, 0, {} },
        { lv2.getChildFile ("Dark Arc.lv2/manifest.ttl"), false, 7, juce::String::repeatedString ("0", 64) },
        { lv2.getChildFile ("Dark Arc.lv2/lib"), true, 0, {} },
        { lv2.getChildFile ("Dark Arc.lv2/lib/darc.so"), false, 7, juce::String::repeatedString ("0", 64) } };
    placedList.replaceWithText (mirapp::placedText (ours));
    // "0" is not the hash of this list, so the removal stops before it touches the bundle, as the
    // next line confirms.
    EXPECT_EQ (mirapp::removeHandedOver (placedList, "0", roots),
        "The list of what to remove was changed, so nothing was removed.");
    EXPECT_TRUE (lv2.getChildFile ("Dark Arc.lv2").exists());
    EXPECT_EQ (mirapp::removeHandedOver (placedList, mirapp::sha256OfList (placedList), roots), "");
    EXPECT_FALSE (lv2.getChildFile ("Dark Arc.lv2").exists());
}

TEST (PluginBundles, ABundleSaysItsVersionWhereItsFormatKeepsOne)
{
    mirtest::TempFolder temp;
    // Makes the parent folders first, so a test can name a path of any depth in one call.
    const auto write = [&] (const juce::String& path, const juce::String& text)
    {
        const auto file = temp.folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    };
    // The space before the colon, the trailing comma and the comment are not strict JSON, and the
    // version must be found all the same.
    write ("A.vst3/Contents/Resources/moduleinfo.json",
        "{\n  \"Name\": \"A\",\n  \"Version\" : \"1.4.2\",\n  // JSON5\n}");
    // A value with more in it than a version gives an empty string, not the "1.0" it begins with.
    write ("B.vst3/Contents/Resources/moduleinfo.json", "{ \"Version\": \"1.0; rm -rf\" }");
    write ("C.vst3/Contents/x86_64-linux/C.so", "elf");
    write ("a.lv2/manifest.ttl", "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n");
    // The numbers stand in a file beside the manifest, so that file has to be read as well. Minor
    // 3 and micro 12 give "3.12".
    write ("a.lv2/z.ttl", "<x> lv2:minorVersion 3 ;\n    lv2:microVersion 12 .");
    // With a minor version but no micro version there is nothing to show, so the result is empty
    // and not "2".
    write ("b.lv2/manifest.ttl", "<x> lv2:minorVersion 2 .");
    write ("a.clap", "clap");
    const std::pair<const char*, const char*> cases[] = {
        { "A.vst3", "1.4.2" },
        { "B.vst3", "" },
        { "C.vst3", "" },
        { "a.lv2", "3.12" },
        { "b.lv2", "" },
        { "a.clap", "" },
    };
    for (const auto& [bundle, version] : cases)
        EXPECT_EQ (mirapp::bundleVersionOf (temp.folder.getChildFile (bundle)), version) << bundle;
}
