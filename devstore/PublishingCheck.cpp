/*
 * Checks a catalogue and the files it names before publishing, and gathers the findings in one
 * report of problems, notes and things left unchecked. checkForPublishing reads and parses
 * catalog.json, stopping only when that fails, and then passes the products one by one to a single
 * Checker. From an entry the path leads through checkAddress to the opened file, to its hash and
 * size, and, when these agree, into the download for the installer or bundles the app would use.
 * Findings do not end the run; an early return only skips what depends on the part that failed.
 */
#include "PublishingCheck.h"

#include "installer/BundlePlacing.h"
#include "installer/DebianPackage.h"
#include "installer/FileKind.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "installer/Unpacker.h"
#include "model/ProductSort.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/Picture.h"
#include "store/Product.h"
#include "store/Version.h"

#include "FileInFolder.h"

#include <algorithm>
#include <sodium.h>

namespace
{
// These are the keys looked up in "downloads", "sha256" and "size"; an entry for another system is
// neither checked nor mentioned.
const char* const systems[] = { "linux", "windows" };

// Traffic to these hosts stays on the machine, which is why checkAddress lets them use plain http.
// The IPv6 one has the brackets it carries within an address.
bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

struct Checker
{
    juce::File files;
    juce::String base; // empty, or ending in "/"
    PublishingReport report;

    // It gives nothing back, which lets a check report and leave in one statement, as in return
    // problem (who, what).
    void problem (const juce::String& who, const juce::String& what)
    {
        report.problems.add (who + ": " + what);
    }

    /** A file the catalogue names: a bare name in files/, or an address, which is read from files/
        when it lies below base/files/ and is named as unchecked otherwise. */
    void checkAddress (const juce::String& who, const juce::String& what, const juce::String& value,
        const std::function<void (const FileInFolder&, const juce::String&)>& checkFile)
    {
        juce::String name = value;
        if (value.startsWith ("http://") || value.startsWith ("https://"))
        {
            const juce::URL url (value);
            // This comes before the comparison with base, so a plain http address on another host
            // is a problem even when it lies below base.
            if (value.startsWith ("http://") && ! isLoopbackHost (url.getDomain()))
                return problem (who, what + " is not an https address: " + value);

            // An address elsewhere is not downloaded, so its hash, size and content stay untested.
            // That goes under unchecked, since it is no mistake in the catalogue.
            const auto below = filesBelowBase (value);
            if (below.isEmpty())
                return report.unchecked.add (
                    who + ": " + what + " at " + value + " (" + whyUnchecked (value) + ")");
            name = below;
        }
        else if (! mirapp::isPlainFileName (value))
            return problem (who, what + " is neither an address nor a file name in files/: " + value);

        // The name has only been judged as text so far; opening it adds what the disk knows:
        // whether it exists, where its links lead and whether it is a regular file.
        const FileInFolder file (files, name);
        if (! file.isOpen())
            return problem (who, what + " names files/" + name + ", which " + file.problem());
        // Called while file is still open and before this method returns, so the callback may use
        // its caller's locals by reference but must not keep the file.
        checkFile (file, name);
    }

    /** The path in files/ an address below base/files/ names, decoded; empty for any other. */
    juce::String filesBelowBase (const juce::String& address) const
    {
        const auto prefix = base + "files/";
        if (base.isEmpty() || ! address.startsWith (prefix) || address.containsAnyOf ("?#"))
            return {};
        // Decoded first and tested afterwards, so that %2e%2e%2f is judged as ../ and not as an
        // ordinary name. A rest of a%20b.zip becomes "a b.zip", the name looked for on disk.
        const auto path = juce::URL::removeEscapeChars (address.substring (prefix.length()));
        return mirapp::staysInside (path) && ! path.containsChar ('\\') && ! path.endsWithChar ('/')
                   ? path
                   : juce::String();
    }

    // Meant for an address for which filesBelowBase gave nothing. The last answer covers what lies
    // below base and is still no usable file: another folder than files/, a query or fragment, or
    // a path that was turned down.
    juce::String whyUnchecked (const juce::String& address) const
    {
        if (base.isEmpty())
            return "no --base address was given";
        if (! address.startsWith (base))
            return "not below " + base;
        return "not a file below " + base + "files/";
    }

    /** What the app finds in the download for system: in a zip, an installer by that system's naming
        (and the archive unpacked as the app unpacks it); where installers are Windows programs, one. */
    /** What the app places of a bundles download: every bundle the entry names, whole, and no
        program beside them that a vendor might think runs. */
    void checkBundlesInside (const juce::String& who, const juce::String& system, const juce::String& name,
        const mirapp::InstallMethod& method)
    {
        // The download has been opened and its hash compared by the time this runs, so here only
        // its content is in question.
        const auto download = files.getChildFile (name);
        const auto what = juce::String ("the ") + system + " download files/" + name;
        const auto& kind = mirapp::installerKindOf (mirapp::InstallerType::bundles);
        // Asked before the unpacking, because an entry the app would refuse makes the archive's
        // content irrelevant.
        if (const auto why = kind.unrunnableFor (method); why.isNotEmpty())
            return problem (who, "its \"installer\" would be refused: " + why);
        if (! mirapp::isArchive (mirapp::fileKindOf (download)))
            return problem (who, what + " is no zip or tar archive of plug-in bundles");
        // This only picks a free name. Once unpackWhole has run, each way out has to delete the
        // folder, also after a failure, which may leave part of the content behind.
        const auto unpacked = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("devstore-check", "", false);
        auto error = mirapp::unpackWhole (download, unpacked);
        juce::Array<juce::File> bundles;
        // The bundles are looked for only in a complete unpacking; a failure of either step leaves
        // its text in error and takes the same way out.
        if (error.isEmpty())
            error = mirapp::findBundles (unpacked, method.bundles, bundles);
        if (error.isNotEmpty())
        {
            unpacked.deleteRecursively();
            return problem (who, what + " would be refused: " + error);
        }
        // A program beside the bundles never runs: an installer there would be a mistake.
        for (const auto& item : juce::RangedDirectoryIterator (unpacked, true, "*", juce::File::findFiles))
        {
            const auto file = item.getFile();
            // A bundle can be a single file or a folder, hence both tests: the file is the bundle
            // itself, or it lies at any depth inside it.
            const bool inBundle = std::any_of (bundles.begin(), bundles.end(),
                [&] (const juce::File& bundle) { return file == bundle || file.isAChildOf (bundle); });
            const auto kindOfFile = mirapp::fileKindOf (file);
            // A note and not a problem: the bundles are still placed as they should be, and the
            // extra program only goes unused.
            if (! inBundle
                && (kindOfFile == mirapp::FileKind::windowsProgram
                    || kindOfFile == mirapp::FileKind::windowsInstallerPackage
                    || file.hasFileExtension (".sh")))
                report.notes.add (who + ": " + what + " holds "
                                  + file.getRelativePathFrom (unpacked).replaceCharacter ('\\', '/')
                                  + ", which the app never runs: it places the bundles alone");
        }
        unpacked.deleteRecursively();
    }

    void checkInstallerInside (const juce::String& who, const juce::String& system, const juce::String& name,
        const juce::var& entry)
    {
        // Bundles are placed and not run, so there is no installer to look for, and the rest of
        // this method would not fit them.
        if (const auto method = mirapp::installMethodOf (entry, system);
            method.type == mirapp::InstallerType::bundles)
            return checkBundlesInside (who, system, name, method);
        const auto download = files.getChildFile (name);
        const auto method = mirapp::installMethodOf (entry, system);
        const auto naming = mirapp::installerKindOf (mirapp::typeOn (method.type, system)).naming();
        const auto path = method.path;
        const bool msi = method.type == mirapp::InstallerType::msi;
        // A download that is no archive is taken as the installer itself; for an archive,
        // unpackInstaller replaces this with what it finds, or with an empty File.
        auto installer = download;

        const auto unpacked = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("devstore-check", "", false);
        if (mirapp::isArchive (mirapp::fileKindOf (download)))
        {
            juce::String error;
            installer = mirapp::unpackInstaller (download, unpacked, error, {}, naming, path);
            const auto what = juce::String ("the ") + system + " download files/" + name;
            // The order matters: the first two errors also leave installer empty, so asked later
            // they would be reported as a missing path. Each branch names the member of the entry
            // that has to change. Finding no installer at all is cleared in the last branch,
            // because the end of this method reports it with the naming that was expected.
            if (installer == juce::File() && error == mirapp::severalPrograms)
                error = what + " holds more than one program and its \"installer\" names no \"path\"";
            else if (installer == juce::File() && error == mirapp::bundlesBesideProgram)
                error =
                    what
                    + " holds plug-in bundles beside a program that its \"installer\" names as no \"path\"";
            else if (installer == juce::File() && path.isNotEmpty())
                error = what + " holds no " + path + ", which its \"installer\" names";
            else if (error.isNotEmpty() && error != mirapp::noInstallerFound)
                error = what + " would be refused: " + error;
            else
                error = {};
            if (error.isNotEmpty())
            {
                unpacked.deleteRecursively();
                return problem (who, error);
            }
        }
        // The kind of the file is compared only where the naming asks for one. This covers plain
        // downloads too: a file of another kind counts as not found, whatever its name.
        const bool found = installer != juce::File()
                           && (! naming.bytes.has_value() || mirapp::fileKindOf (installer) == *naming.bytes);
        // The package has to be read before the next line deletes the folder it may lie in. For a
        // download that was no archive, nothing was unpacked and the deletion finds nothing.
        if (found)
            checkPackage (who, system, name, method, entry[mirapp::key::version].toString(), installer);
        unpacked.deleteRecursively();
        if (found)
            return;
        // For this type the answer names the package kind that is missing; the general sentence
        // below describes the naming pattern instead.
        if (msi)
            return problem (who, juce::String ("the ") + system + " download files/" + name
                                     + " holds no Windows Installer package, which its \"installer\" names");
        problem (who,
            juce::String ("the ") + system + " download files/" + name + " holds no installer for " + system
                + " (" + naming.pattern
                + (naming.preferredName.isEmpty() ? juce::String() : ", one named " + naming.preferredName)
                + (naming.bytes == mirapp::FileKind::windowsProgram ? ", a Windows program" : "") + ")");
    }

    /** What a package says of itself against what the catalogue says of it: a Debian package's name
        and version (read by dpkg-deb), an MSI's product code (read by msitools' msiinfo). */
    void checkPackage (const juce::String& who, const juce::String& system, const juce::String& name,
        const mirapp::InstallMethod& method, const juce::String& version, const juce::File& installer)
    {
        const auto what = juce::String ("the ") + system + " download files/" + name;
        if (method.type == mirapp::InstallerType::deb)
        {
            const auto facts = mirapp::packageFactsOf (installer);
            if (facts.name.isEmpty())
                return problem (who, what + " is no Debian package that dpkg-deb can read");
            // The name is compared first and ends the check when it differs, since the version of
            // another package says nothing about this entry. Where the entry names no package, the
            // comparison is left out.
            if (method.package.isNotEmpty() && facts.name != method.package)
                return problem (who, what + " is the package " + facts.name + ", but its \"installer\" names "
                                         + method.package);
            // An entry without a version has nothing to compare and passes here.
            if (version.isNotEmpty() && ! mirapp::sameRelease (facts.version, version))
                problem (who, what + " is version " + facts.version + " of " + facts.name
                                  + ", but the entry offers " + version);
        }
        else if (method.type == mirapp::InstallerType::msi)
        {
            juce::ChildProcess msiinfo;
            // When the tool cannot be started, nothing is known about the package, so this counts
            // as unchecked and not as a problem.
            if (! msiinfo.start (
                    juce::StringArray { "msiinfo", "export", installer.getFullPathName(), "Property" }))
                return report.unchecked.add (
                    who + ": " + what + "'s product code (msiinfo, of msitools, is not installed)");
            // The output is read to its end before the wait. The other way round, msiinfo could
            // block on a full pipe while this side waits for it to finish.
            const auto table = msiinfo.readAllProcessOutput();
            msiinfo.waitForProcessToFinish (10000);
            juce::String code;
            // The table comes as one property a line, the name and the value separated by a tab.
            // Asking for the tab as well keeps a longer name that begins with ProductCode from
            // matching, and trim removes a carriage return at the end.
            for (const auto& line : juce::StringArray::fromLines (table))
                if (line.startsWith ("ProductCode\t"))
                    code = line.fromFirstOccurrenceOf ("\t", false, false).trim();
            if (code.isEmpty())
                return problem (who, what + " has no product code that can be read");
            // A product code is a GUID, whose hex digits mean the same in either case.
            if (method.productCode.isNotEmpty() && ! code.equalsIgnoreCase (method.productCode))
                problem (who, what + " has the product code " + code + ", but its \"installer\" names "
                                  + method.productCode);
        }
    }

    /** holdsInstaller: a product's download, which the app looks into for the installer (the app's
        own is its setup or package). */
    void checkDownloads (const juce::String& who, const juce::var& entry, bool holdsInstaller)
    {
        const auto& downloads = entry[mirapp::key::downloads];
        const auto& sums = entry[mirapp::key::sha256];
        // A missing member reads as void and passes here: without "downloads" each system gets its
        // note below. Only a value of another type ends the check, because nothing could be looked
        // up in it.
        if (! downloads.isVoid() && downloads.getDynamicObject() == nullptr)
            return problem (who, "\"downloads\" is not an object");
        if (! sums.isVoid() && sums.getDynamicObject() == nullptr)
            return problem (who, "\"sha256\" is not an object");

        for (const auto* system : systems)
        {
            // This stands before the look at the download, so a kind that does not fit a system is
            // reported even when the entry offers nothing for that system. The loop goes on, as
            // the hash and size can still be checked.
            if (holdsInstaller
                && mirapp::installMethodOf (entry, system).type == mirapp::InstallerType::unknown)
                problem (who,
                    juce::String ("its \"installer\" names a kind the app cannot run on ") + system);

            const auto& download = downloads[system];
            if (download.isVoid())
            {
                report.notes.add (who + ": no " + system + " download");
                continue;
            }
            if (! download.isString())
            {
                problem (who, juce::String ("the ") + system + " download is not a text");
                continue;
            }

            const auto& sum = sums[system];
            // Lowered because FileInFolder gives its hash in lower case; a sum written in capitals
            // is thus accepted and still compares equal.
            const auto expected = sum.toString().toLowerCase();
            if (! sum.isString() || expected.length() != 64 || ! expected.containsOnly ("0123456789abcdef"))
            {
                problem (who,
                    juce::String ("the ") + system
                        + " download has no sha256 of 64 hex digits, so no signed catalogue can install it");
                continue;
            }

            checkAddress (who, juce::String ("the ") + system + " download", download.toString(),
                [&] (const FileInFolder& file, const juce::String& name)
                {
                    // A file that cannot be read hashes to an empty text, which never equals the
                    // 64 digits tested above, so it is reported as a mismatch and does not pass.
                    const bool sumMatches = file.sha256() == expected;
                    if (! sumMatches)
                        problem (who,
                            juce::String ("the ") + system + " sha256 does not match files/" + name);
                    // A missing size, or one that is no whole number, leaves out this comparison
                    // alone; checkDetails reports the wrong type. The download is unpacked only
                    // when no size contradicts it and the sum matches, so a file that is not the
                    // one described is never opened as an archive.
                    if (const auto& size = entry["size"][system];
                        (size.isInt() || size.isInt64()) && (juce::int64) size != file.size())
                        problem (who, juce::String ("the ") + system + " size is " + size.toString()
                                          + ", but files/" + name + " has " + juce::String (file.size())
                                          + " bytes");
                    else if (sumMatches && holdsInstaller)
                        checkInstallerInside (who, system, name, entry);
                });
        }
    }

    /** The members only the details show: the app leaves out what it cannot use, quietly. */
    void checkDetails (const juce::String& who, const juce::var& entry)
    {
        if (const auto& sizes = entry["size"]; ! sizes.isVoid())
        {
            // Sizes must be integers above zero. A number written as 1024.0 is parsed as a double
            // and is reported too.
            if (sizes.getDynamicObject() == nullptr)
                problem (who, "\"size\" is not an object");
            else
                for (const auto* system : systems)
                    if (const auto& size = sizes[system];
                        ! size.isVoid() && ((! size.isInt() && ! size.isInt64()) || (juce::int64) size <= 0))
                        problem (who,
                            juce::String ("the ") + system + " size is not a whole number of bytes");
        }

        if (const auto& formats = entry["formats"]; ! formats.isVoid())
        {
            const auto* list = formats.getArray();
            // The null test has to come first, since the search goes through the list. An empty
            // list passes.
            if (list == nullptr
                || std::any_of (list->begin(), list->end(), [] (const auto& f) { return ! f.isString(); }))
                problem (who, "\"formats\" is not a list of texts");
        }

        if (const auto& links = entry["links"]; ! links.isVoid())
        {
            if (links.getDynamicObject() == nullptr)
                problem (who, "\"links\" is not an object");
            else
                for (const auto& [name, address] : links.getDynamicObject()->getProperties())
                    if (mirapp::webAddress (address, false).isEmpty())
                        problem (who, "the " + name.toString()
                                          + " link is not an https address: " + address.toString());
        }

        if (const auto& history = entry["history"]; ! history.isVoid())
        {
            const auto* list = history.getArray();
            // "history" is the last member looked at, so returning here skips nothing else; a
            // check added below it would be left out for such an entry.
            if (list == nullptr)
                return problem (who, "\"history\" is not a list");
            for (int i = 0; i < list->size(); ++i)
            {
                // An entry that is no object gives void for each member asked of it, so it is
                // reported as having no version text and needs no test of its own.
                const auto& earlier = list->getReference (i);
                const auto where = "history entry " + juce::String (i + 1);
                if (! earlier[mirapp::key::version].isString())
                    problem (who, where + " has no \"version\" text");
                if (const auto& notes = earlier[mirapp::key::notes]; ! notes.isVoid() && ! notes.isString())
                    problem (who, where + ": \"notes\" is not a text");
                // Only a text is tested as a date, so an earlier version without "released"
                // passes.
                if (earlier["released"].isString() && mirapp::releasedDate (earlier).isEmpty())
                    problem (who, where + ": \"released\" is not a date (YYYY-MM-DD): "
                                      + earlier["released"].toString());
            }
        }
    }

    void checkProduct (int index, const juce::var& entry, juce::StringArray& ids)
    {
        const auto id = entry[mirapp::key::id];
        // Without a usable id the findings name the place in the list, counted from one: the entry
        // at index 0 is "product 1".
        const auto who = id.isString() ? id.toString() : "product " + juce::String (index + 1);
        if (entry.getDynamicObject() == nullptr)
            return problem (who, "is not an object");
        if (! id.isString() || ! mirapp::isPlainFileName (id.toString()))
            return problem (who, "has no \"id\" that can name a file");
        // A repeated id does not end the check: the later product is still looked at in full, so
        // its other mistakes appear in the same run.
        if (ids.contains (id.toString()))
            problem (who, "the id is used by an earlier product too");
        ids.add (id.toString());

        // This loop judges only the type and lets missing members pass; the name is the one among
        // them that must be there, which the test after the loop sees to. A name that is a number
        // gets both messages.
        for (const auto& member : { mirapp::key::name, mirapp::key::version, mirapp::key::description,
                 mirapp::key::notes, juce::Identifier ("image"), juce::Identifier ("released") })
            if (const auto& value = entry[member]; ! value.isVoid() && ! value.isString())
                problem (who, "\"" + member.toString() + "\" is not a text");

        if (! entry[mirapp::key::name].isString())
            problem (who, "has no \"name\"");
        // By the app's own rule: what it would not sort as a date.
        if (const auto& released = entry["released"];
            released.isString() && mirapp::releasedDate (entry).isEmpty())
            problem (who, "\"released\" is not a date (YYYY-MM-DD): " + released.toString());

        // A picture that is no text has been reported by the loop above, so here it is passed over
        // without a second message.
        if (const auto& image = entry["image"]; image.isString())
            checkAddress (who, "the picture", image.toString(),
                [&] (const FileInFolder& file, const juce::String& name)
                {
                    juce::MemoryBlock bytes;
                    // readWhole refuses by the size taken at opening, before it reads anything, so
                    // an oversized picture is never loaded. Too large, unreadable and unusable all
                    // end in the same sentence, which states the whole rule.
                    if (! file.readWhole (bytes, mirapp::maxPictureBytes)
                        || ! mirapp::isUsablePicture (bytes))
                        problem (who, "the picture files/" + name
                                          + " is not a PNG or JPEG of at most 2 MiB and 2048 pixels a side");
                });

        checkDownloads (who, entry, true);
        checkDetails (who, entry);
    }
};
} // namespace

PublishingReport checkForPublishing (const juce::File& content, juce::int64 lastIssued,
    const juce::String& base)
{
    // The slash at the end makes the comparisons with base stop at a whole path part: a base
    // ending in /store/ does not match an address that goes on with /store2/. An empty base stays
    // empty, because that means that none was given.
    Checker checker { content.getChildFile ("files"),
        base.isEmpty() || base.endsWithChar ('/') ? base : base + "/", {} };

    // A customer's app follows no link out of the store, and neither does the store.
    for (const auto& link : linksLeadingOut (checker.files))
        checker.problem ("files/" + link,
            "is a link that leads out of files/, which the store does not serve");

    // Opened by the same class as the downloads, so a catalog.json that is a link out of content
    // is refused here too.
    const FileInFolder catalogueFile (content, "catalog.json");
    juce::MemoryBlock bytes;
    // The limit is 32 * 1048576 = 33554432 bytes, and a file of exactly that size is still read.
    // When the file did not open at all, its own problem text is reported in place of the one
    // about the size.
    if (! catalogueFile.readWhole (bytes, (juce::int64) 32 << 20))
    {
        checker.problem ("catalog.json",
            catalogueFile.isOpen() ? "is larger than the 32 MiB the app reads" : catalogueFile.problem());
        return checker.report;
    }

    juce::var catalogue;
    // Valid JSON is not enough: a list or a bare number parses well, but has no members to look
    // up, so it ends the check too.
    if (const auto parsed = juce::JSON::parse (bytes.toString(), catalogue);
        parsed.failed() || catalogue.getDynamicObject() == nullptr)
    {
        checker.problem ("catalog.json", "is not a JSON object");
        return checker.report;
    }

    // Two cases are told apart: no value in read means that "issued" is there but cannot be used,
    // while 0 means that there is none. value_or folds both into 0, so read has to be asked first,
    // or an unusable number would be reported as a missing one.
    const auto read = mirapp::issuedIn (bytes);
    const auto issued = read.value_or (0);
    if (! read)
        checker.problem ("catalog.json",
            "\"issued\" is not a whole number from 1 to 9223372036854775807, so the "
            "app refuses the catalogue");
    else if (issued <= 0)
        checker.problem ("catalog.json",
            "has no \"issued\" whole number, so the app cannot refuse an older one");
    else if (issued <= lastIssued)
        checker.problem ("catalog.json", "\"issued\" is " + juce::String (issued)
                                             + ", not above the published " + juce::String (lastIssued));

    const auto* products = catalogue[mirapp::key::products].getArray();
    if (products == nullptr)
        checker.problem ("catalog.json", "has no \"products\" list");
    else
    {
        // One list serves all the products: checkProduct adds each id to it, and finds a repeated
        // one by looking at those that came before.
        juce::StringArray ids;
        for (int i = 0; i < products->size(); ++i)
            checker.checkProduct (i, products->getReference (i), ids);
    }

    // A catalogue without "app" is complete, so its absence brings neither a problem nor a note.
    if (const auto& app = catalogue[mirapp::key::app]; ! app.isVoid())
    {
        if (! app[mirapp::key::version].isString())
            checker.problem ("app", "has no \"version\" text");
        // The type of "download" chooses the form: a text means one file with one sum, while
        // anything else, also a missing member, goes on to checkDownloads with an entry for each
        // system. There false keeps it from looking for an installer inside.
        if (const auto& download = app[mirapp::key::download]; download.isString())
        {
            // The one-download form: "download" with one "sha256" text.
            const auto expected = app[mirapp::key::sha256].toString().toLowerCase();
            if (! app[mirapp::key::sha256].isString() || expected.length() != 64)
                checker.problem ("app", "the download has no sha256 of 64 hex digits");
            else
                checker.checkAddress ("app", "the download", download.toString(),
                    [&] (const FileInFolder& file, const juce::String& name)
                    {
                        if (file.sha256() != expected)
                            checker.problem ("app", "the sha256 does not match files/" + name);
                    });
        }
        else
            checker.checkDownloads ("app", app, false);
    }
    return checker.report;
}
