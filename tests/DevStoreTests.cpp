/*
 * Runs the store program as a child process and checks it from outside: through the app's own
 * client functions, through raw sockets where a request must be odd or unfinished, and by looking
 * at the files and memory it uses. A DevStore starts the program, reads the address it prints
 * first and points the app there, so later calls through mirtest::data() reach that process.
 * Calling start again replaces the process but keeps its data folder, so accounts, the signing key
 * and the issue count carry over. The publishing check is instead run as a one-off command on a
 * content folder and judged by its exit code and output. Several tests need Linux tools, two need
 * root, and some bounds are left out under ThreadSanitizer.
 */
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/StoreClient.h"
#include "transfer/Downloader.h"

#include "Installers.h"
#include "TestFolders.h"
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace
{
/** The real devstore program with the demo content and a fresh data folder, and the data folder
    of the app pointed at it, so the app's own client talks to it. */
struct DevStore
{
    // The constructor already runs the store without options. A test that wants options, a wrapper
    // or another data folder calls start again, so there the program runs twice, one after the
    // other.
    explicit DevStore (const juce::String& content = MIRELUND_DEMO_CONTENT) { start (content); }

    /** Starts the store anew; wrapper (a command line the store's own is appended to) runs it, for
        one under limits of its own. */
    void start (const juce::String& content, const juce::StringArray& options = {},
        const juce::StringArray& wrapper = {})
    {
        // Ends the store of an earlier start, so that two processes do not share one data folder.
        // On the first start there is no process yet and the call does nothing.
        process.kill();
        // The wrapper's words come first and the options last. With the wrapper { "prlimit",
        // "--nproc=1:4096", "--" } the command becomes prlimit --nproc=1:4096 -- devstore
        // --content ... --data ..., while an empty wrapper leaves the store's program in front.
        auto command = wrapper;
        command.addArray ({ program, "--content", content, "--data", storeData.folder.getFullPathName() });
        command.addArray (options);
        process.start (command);
        // One byte at a time up to the line break: asking for more could block until the running
        // store prints that much or ends. The array starts zeroed and at most 255 of its 256 bytes
        // are filled, so the text stays terminated. If the process ends before it prints a line,
        // the read gives no byte and the loop stops.
        char line[256] = {};
        for (int i = 0;
             i < (int) sizeof (line) - 1 && process.readProcessOutput (line + i, 1) == 1 && line[i] != '\n';
             ++i)
        {
        }
        // Takes off the line break the loop has stored. A store that failed to start leaves an
        // empty address, which the tests' checks of how the address begins then report.
        address = juce::String (line).trim();
        mirtest::pointStoreAt (address);
    }

    // Destroying a juce::ChildProcess does not end the process, so it is killed here. This body
    // runs before the members are destroyed, thus before storeData goes.
    ~DevStore() { process.kill(); }

    static juce::var credentials (const juce::String& email, const juce::String& password)
    {
        // The returned var shares ownership of the object by reference count, so nothing has to
        // delete it.
        auto* body = new juce::DynamicObject();
        body->setProperty ("email", email);
        body->setProperty ("password", password);
        return body;
    }

    // The members are ready before the constructor's body calls start, which needs the first of
    // them when it points the app at the store and the last one for the command.
    mirtest::ScopedDataFolder data;
    // Stays the same across restarts unless a test assigns another folder, and start reads it anew
    // each time.
    mirtest::TempFolder storeData;
    juce::ChildProcess process;
    // Set by each start. A copy taken before a restart may name a port that is no longer in use.
    juce::String address;
    juce::String program = MIRELUND_DEVSTORE; // the store's program, or a copy of it
};
} // namespace

// Reads the catalogue as the app does, then fetches each product's download through the app's
// downloader and compares it with the demo file of the same name.
TEST (DevStore, ServesTheCatalogueWithDownloadsOnItself)
{
    DevStore store;
    ASSERT_TRUE (store.address.startsWith ("http://127.0.0.1:")) << store.address;

    const auto reply = mirapp::call (mirtest::data(), "GET", "/api/catalog", {}, {});
    ASSERT_EQ (reply.error, "");
    const auto* products = reply.json["products"].getArray();
    // getArray gives null when "products" is no array, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE (products, nullptr);
    EXPECT_GE (products->size(), 5);

    // Products without a download are skipped in the loop. The count makes sure that the loop has
    // not passed by skipping them all: at least three must have been fetched.
    int withDownload = 0;
    for (const auto& product : *products)
    {
        const auto url = mirapp::downloadAddress (product);
        if (url.isEmpty())
            continue;
        ++withDownload;
        EXPECT_TRUE (url.startsWith (store.address + "/files/")) << url;

        // Served with its length: the downloader's own length check passes and the bytes match.
        const auto target = store.storeData.folder.getChildFile ("got").getChildFile (
            url.fromLastOccurrenceOf ("/", false, false));
        ASSERT_EQ (mirapp::downloadWithFraction (url, target, nullptr), "") << url;
        EXPECT_EQ (target.getSize(), juce::File (MIRELUND_DEMO_CONTENT)
                                         .getChildFile ("files")
                                         .getChildFile (target.getFileName())
                                         .getSize());

        // A checksum is compared just where the product gives one. An empty text from
        // checkDownload means that the file matches.
        const auto sha = mirapp::expectedChecksum (product);
        if (sha.isNotEmpty())
        {
            EXPECT_EQ (mirapp::checkDownload (target, sha), "");
        }
    }
    EXPECT_GE (withDownload, 3);
    // The app's own entry sits beside the products rather than among them, so the loop has not
    // covered it.
    EXPECT_TRUE (mirapp::downloadAddress (reply.json["app"]).startsWith (store.address + "/files/"));
}

// Takes one account through refusals, registration, log-in and log-out. The order matters: the
// later steps use the account and the two tokens that the earlier ones created.
TEST (DevStore, AccountsRegisterLogInAndLogOut)
{
    DevStore store;
    const auto post = [] (const char* path, const juce::var& body, const juce::String& token = {})
    { return mirapp::call (mirtest::data(), "POST", path, body, token); };

    struct Case
    {
        // Shown when a check fails, to tell the refusals apart.
        const char* name;
        const char* path;
        juce::var body;
        const char* error;
    };
    // "1234567" has seven characters, one below the least allowed. The second and third cases
    // reach the same answer in two ways: a body that is no object, and an object that lacks one of
    // the two members.
    const Case refusals[] = {
        { "short password", "/api/account/register", DevStore::credentials ("ana@example.com", "1234567"),
            "The password must have at least 8 characters." },
        { "not an object", "/api/account/register", juce::var ("just text"),
            "The request must be a JSON object with an \"email\" and a \"password\"." },
        { "missing password", "/api/account/login", juce::JSON::parse (R"({"email": "ana@example.com"})"),
            "The request must be a JSON object with an \"email\" and a \"password\"." },
        { "unknown e-mail", "/api/account/login", DevStore::credentials ("nobody@example.com", "whatever1"),
            "Wrong e-mail or password." },
    };
    for (const auto& c : refusals)
    {
        const auto reply = post (c.path, c.body);
        EXPECT_EQ (reply.error, c.error) << c.name;
        // The status must lie from 400 to 499, so a refusal counts as the client's mistake and not
        // as a failure of the store.
        EXPECT_GE (reply.status, 400) << c.name;
        EXPECT_LT (reply.status, 500) << c.name;
    }

    // Registered with capitals on purpose. The lower-case address below must be refused as a
    // second account and accepted for logging in.
    const auto registered =
        post ("/api/account/register", DevStore::credentials ("Ana@Example.com", "correct horse"));
    ASSERT_EQ (registered.error, "");
    EXPECT_EQ (registered.json["email"].toString(), "Ana@Example.com");
    const auto firstToken = registered.json["token"].toString();
    EXPECT_EQ (firstToken.length(), 64);

    EXPECT_EQ (post ("/api/account/register", DevStore::credentials ("ana@example.com", "another one")).error,
        "This e-mail address already has a Mirelund ID.");
    // The same words as for the unknown address above, so the answer does not tell whether an
    // address has an account.
    EXPECT_EQ (post ("/api/account/login", DevStore::credentials ("ana@example.com", "wrong horse")).error,
        "Wrong e-mail or password.");

    const auto loggedIn =
        post ("/api/account/login", DevStore::credentials ("ana@example.com", "correct horse"));
    ASSERT_EQ (loggedIn.error, "");
    EXPECT_EQ (loggedIn.json["email"].toString(), "Ana@Example.com"); // as the store keeps it
    const auto secondToken = loggedIn.json["token"].toString();
    // Logging in creates a further token and leaves the first one valid, which the log-out with
    // firstToken below confirms.
    EXPECT_NE (secondToken, firstToken);

    // Logging out revokes that token and no other.
    EXPECT_EQ (post ("/api/account/logout", {}, secondToken).error, "");
    // A token works for one log-out. The second try with it gets the same answer as a request
    // without a token.
    EXPECT_EQ (post ("/api/account/logout", {}, secondToken).error, "You are not logged in.");
    EXPECT_EQ (post ("/api/account/logout", {}, firstToken).error, "");
    EXPECT_EQ (post ("/api/account/logout", {}, {}).error, "You are not logged in.");

    // Nothing secret is kept in the clear: salted Argon2id hashes, and tokens only as hashes.
    juce::MemoryBlock db;
    store.storeData.folder.getChildFile ("accounts.db").loadFileAsData (db);
    // Built with its size, since a database file can hold zero bytes at which a plain C string
    // would end.
    const std::string bytes ((const char*) db.getData(), db.getSize());
    // Also shows that the right file was read: on an empty buffer the two searches below would
    // find nothing and pass.
    EXPECT_NE (bytes.find ("$argon2id$"), std::string::npos);
    EXPECT_EQ (bytes.find ("correct horse"), std::string::npos);
    EXPECT_EQ (bytes.find (firstToken.toStdString()), std::string::npos);
}

// Follows the issued number through a repeated fetch, a changed catalogue and a lost counter file.
// The store is restarted on the same data folder each time, so what it remembers must come from
// its files.
TEST (DevStore, SignsEveryCatalogueWithItsOwnKeyAndRaisesIssuedOnlyWhenTheCatalogueChanges)
{
    // A copy of the catalogue, because the test appends to it and the demo content must stay as it
    // is.
    mirtest::TempFolder content;
    const auto catalogue = content.folder.getChildFile ("catalog.json");
    ASSERT_TRUE (juce::File (MIRELUND_DEMO_CONTENT).getChildFile ("catalog.json").copyFileTo (catalogue));

    DevStore store (content.folder.getFullPathName());
    const auto publicKey = store.storeData.folder.getChildFile ("store-key.pub");
    ASSERT_TRUE (publicKey.existsAsFile());
    // The store makes its key itself, so its public half has to be among the app's trusted keys
    // before the first fetch.
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), publicKey.loadFileAsString()));
    struct stat info
    {
    };
    ASSERT_EQ (
        ::stat (store.storeData.folder.getChildFile ("store-key").getFullPathName().toRawUTF8(), &info), 0);
    // The mask leaves the nine permission bits of st_mode and drops the file type. 0600 lets the
    // owner read and write the private key, and nobody else.
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    const auto first = mirapp::fetchCatalogue (mirtest::data());
    ASSERT_EQ (first.error, "");
    const auto issued = mirapp::issuedOf (first.catalogue);
    EXPECT_GE (issued, 1);
    // Fetched again with the number already seen: an unchanged catalogue is still accepted and
    // keeps its number.
    EXPECT_EQ (mirapp::issuedOf (mirapp::fetchCatalogue (mirtest::data(), issued).catalogue), issued);

    // A changed catalogue is a newer one; the key and the count outlive a restart.
    ASSERT_TRUE (catalogue.appendText ("\n"));
    // The line break just appended is white space to JSON, so the products are the same, yet it
    // counts as a change. If issued was 1, the fetch after this restart must give 2.
    store.start (content.folder.getFullPathName());
    const auto changed = mirapp::fetchCatalogue (mirtest::data(), issued);
    ASSERT_EQ (changed.error, "");
    EXPECT_EQ (mirapp::issuedOf (changed.catalogue), issued + 1);

    // With its counter's file lost, the count goes on from the last catalogue it signed, never back.
    ASSERT_TRUE (store.storeData.folder.getChildFile ("catalogue-issued.txt").deleteFile());
    store.start (content.folder.getFullPathName());
    const auto afterLoss = mirapp::fetchCatalogue (mirtest::data(), issued + 1);
    ASSERT_EQ (afterLoss.error, "");
    // At least the last number rather than exactly that one: without its counter file the store
    // may count one up or repeat the number, but a lower one would be a step back.
    EXPECT_GE (mirapp::issuedOf (afterLoss.catalogue), issued + 1);

    // The trusted key is still in place, so the refusal comes from the catalogue arriving without
    // a signature.
    store.start (content.folder.getFullPathName(), { "--unsigned" });
    EXPECT_EQ (mirapp::fetchCatalogue (mirtest::data()).error, mirapp::notSignedCatalogue);
}

// Checks the rate option by the clock and the file by its bytes, then asks for names that must not
// be served. %2F and %2E are the percent-encoded slash and dot, so "..%2Fcatalog.json" stands for
// "../catalog.json", a file that exists one folder up.
TEST (DevStore, ARateServesFilesSlowlyWholeAndOnlyFromItsFilesFolder)
{
    DevStore store;
    // Replaces the store the constructor started without a rate.
    store.start (MIRELUND_DEMO_CONTENT, { "--files-rate", "4000" });
    const auto files = juce::File (MIRELUND_DEMO_CONTENT).getChildFile ("files");
    const auto name = juce::String ("AuroraReverb-1.4.2-linux.zip");
    ASSERT_GT (files.getChildFile (name).getSize(), 2000000); // a few megabytes, to watch it arrive

    const auto target = store.storeData.folder.getChildFile ("got.zip");
    // More than 2,000,000 bytes at 4,000,000 bytes a second need over 500 ms. The limit of 450 ms
    // below leaves some slack for how the sending starts and how the clock is read.
    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_EQ (mirapp::downloadWithFraction (store.address + "/files/" + name, target, nullptr), "");
    // At 4,000 kB/s two megabytes cannot arrive in much under half a second.
    EXPECT_GE ((int) (juce::Time::getMillisecondCounter() - started), 450);
    juce::MemoryBlock got, expected;
    target.loadFileAsData (got);
    files.getChildFile (name).loadFileAsData (expected);
    // Equal in size and in content, so sending in slow pieces has neither lost nor repeated
    // anything.
    EXPECT_TRUE (got == expected);

    // Nothing but a file of the folder itself.
    for (const auto* path : { "/files/..%2Fcatalog.json", "/files/%2E%2E", "/files/missing.zip", "/files/" })
        EXPECT_NE (mirapp::downloadWithFraction (store.address + path,
                       store.storeData.folder.getChildFile ("x"), nullptr),
            "")
            << path;
}

// Fills one files folder with good and bad samples, then writes a catalogue for each case, runs
// the check on the folder and looks for the expected line and exit code. The samples stay the same
// throughout, so a case differs from the others just by its catalogue, the last issued number and
// the base address.
TEST (DevStore, ThePublishingCheckNamesWhatACustomerWouldHit)
{
    mirtest::TempFolder content;
    const auto files = content.folder.getChildFile ("files");
    ASSERT_TRUE (files.createDirectory().wasOk());
    // The text is 12 bytes long, which the size cases rely on: "size" 12 passes and 13 is refused.
    // It is no archive despite its name, and serves below as the Debian and the MSI package that
    // are none.
    ASSERT_TRUE (files.getChildFile ("a.zip").replaceWithText ("an installer"));
    // Well formed with its 64 hex digits, but not the checksum of a.zip, so the check gets past
    // the form and fails on the comparison.
    const juce::String sum = "c8d1d4ff3f9cb4e37ee7e8aa8b8e4bc0bb09b42dd0ec1d17a1bb27e4e6e76c7b";
    ASSERT_TRUE (files.getChildFile ("not-a-picture.png").replaceWithText ("<html>"));
    // The smallest PNG head that says 4096 x 1 pixels: over the side limit.
    const unsigned char wide[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
        'R', 0, 0, 0x10, 0, 0, 0, 0, 1, 8, 6, 0, 0, 0 };
    ASSERT_TRUE (files.getChildFile ("wide.png").replaceWithData (wide, sizeof (wide)));
    // Archives as vendors upload them: one whose installer the app would find, one without, one of
    // Windows programs only, and one cut short.
    mirtest::writeZip (files.getChildFile ("with installer.zip"), { { "Aurora/install.sh", "#!/bin/sh\n" } });
    mirtest::writeZip (files.getChildFile ("no-installer.zip"), { { "Aurora/readme.txt", "Read me." } });
    // Has the right ending but plain text inside. The case expects it to be refused, so a name
    // ending in .exe is not enough.
    mirtest::writeZip (files.getChildFile ("windows.zip"), { { "Aurora/setup.exe", "not a program" } });
    // Holds a single install.sh. Its case names Aurora/setup.sh instead, to show that a wrong path
    // is reported even where an installer could be found.
    mirtest::writeZip (files.getChildFile ("two.zip"), { { "Aurora/install.sh", "#!/bin/sh\n" } });
    // A plug-in bundle beside a script. With the bundles named in the entry the script earns just
    // a note and the exit code stays 0.
    mirtest::writeZip (files.getChildFile ("bundles.zip"),
        { { "Aurora/Aurora.lv2/manifest.ttl", "@prefix" }, { "Aurora/setup.sh", "#!/bin/sh\n" } });
    // Unlike setup.sh above, this program's name does not say installer, and it stands beside a
    // bundle. The entry gives no "path", so the check refuses to leave the choice open.
    mirtest::writeZip (files.getChildFile ("standalone.zip"),
        { { "Aurora/Aurora.lv2/manifest.ttl", "@prefix" },
            { "Aurora/Aurora Standalone.sh", "#!/bin/sh\n" } });
    // Two scripts, neither called install.sh: refused without a "path" and accepted once the entry
    // names Aurora/setup.sh.
    mirtest::writeZip (files.getChildFile ("scripts.zip"),
        { { "Aurora/setup.sh", "#!/bin/sh\n" }, { "Aurora/uninstall.sh", "#!/bin/sh\n" } });
    // Packages as the systems' own tools make them: a Debian package and a WiX one.
    {
        // The package tree is built in a folder that goes at the end of this block. Just the
        // finished packages are written into files.
        mirtest::TempFolder deb;
        const auto root = deb.folder.getChildFile ("root");
        ASSERT_TRUE (root.getChildFile ("DEBIAN").createDirectory().wasOk());
        // The cases depend on these fields. Version 1.0-1 has to pass for an entry that offers 1.0
        // and fail for one that offers 2.0, and the package name is compared with the one in
        // "installer".
        ASSERT_TRUE (
            root.getChildFile ("DEBIAN/control")
                .replaceWithText ("Package: mirelund-check-verb\nVersion: 1.0-1\nArchitecture: all\n"
                                  "Maintainer: Tests <tests@example.invalid>\nDescription: a plug-in\n"));
        juce::ChildProcess build;
        // With --root-owner-group the packaged files belong to root although the test need not run
        // as root.
        ASSERT_TRUE (build.start (juce::StringArray { "dpkg-deb", "--root-owner-group", "--build",
            root.getFullPathName(), files.getChildFile ("verb.deb").getFullPathName() }));
        // Reads until the tool closes its output. Waiting first could hang, because a tool that
        // fills the pipe stops until somebody reads it.
        build.readAllProcessOutput();
        ASSERT_TRUE (build.waitForProcessToFinish (30000));
        juce::ChildProcess wixl;
        // The fixture is found from this source file's own path, so the source tree must still be
        // there when the test runs.
        const auto windowsFixtures = juce::File (__FILE__).getParentDirectory().getChildFile ("windows");
        // Words after the command string become $0 and $1 for the shell, so paths with spaces
        // arrive whole. Because of the cd, verb.wxs is found by its bare name, and the output path
        // has to be absolute.
        ASSERT_TRUE (wixl.start (juce::StringArray { "sh", "-c", "cd \"$0\" && wixl -o \"$1\" verb.wxs",
            windowsFixtures.getFullPathName(), files.getChildFile ("verb.msi").getFullPathName() }));
        wixl.readAllProcessOutput();
        ASSERT_TRUE (wixl.waitForProcessToFinish (30000));
        // The waits above say just that the tools ended, not that they succeeded. The two files
        // are the proof.
        ASSERT_TRUE (
            files.getChildFile ("verb.deb").existsAsFile() && files.getChildFile ("verb.msi").existsAsFile());
    }
    {
        juce::MemoryBlock whole;
        ASSERT_TRUE (files.getChildFile ("with installer.zip").loadFileAsData (whole));
        // A ZIP archive ends with a closing record of at least 22 bytes that says where its list
        // of entries is. Cutting 30 bytes removes or damages that record, while the entries' own
        // data at the front stays.
        ASSERT_TRUE (files.getChildFile ("cut.zip").replaceWithData (whole.getData(), whole.getSize() - 30));
    }

    // sha256sum prints the digest, a space and then the name, so the text up to the first space is
    // the digest even for "with installer.zip". Using an outside tool keeps the expected value
    // independent of the code under test.
    const auto sumOf = [&] (const juce::String& name)
    {
        juce::ChildProcess sha;
        sha.start (juce::StringArray { "sha256sum", files.getChildFile (name).getFullPathName() });
        return sha.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    };
    const auto realSum = sumOf ("a.zip");
    // Stops here when sha256sum gave no digest, rather than letting the many cases below fail for
    // a reason that is hard to see.
    ASSERT_EQ (realSum.length(), 64);
    // Builds an entry for one system. The address and the file whose checksum it carries are
    // separate, so a case can name a.zip with the checksum of another file, or a web address for a
    // file in the folder. The result ends in a brace, so a case can drop that last character and
    // append more members.
    const auto at = [&] (const juce::String& system, const juce::String& address, const juce::String& file)
    {
        return R"({"id": "aurora", "name": "Aurora", "downloads": {")" + system + "\": \"" + address
               + R"("}, "sha256": {")" + system + "\": \"" + sumOf (file) + "\"}}";
    };
    const juce::String base = "https://store.example.com/";

    // The default text includes its own comma, so passing an empty one leaves out the whole member
    // and still gives valid JSON.
    const auto catalogue = [&] (const juce::String& product, const juce::String& issued = "\"issued\": 3, ")
    { return "{" + issued + "\"products\": [" + product + "]}"; };
    // The entry that passes. Cases drop its closing brace and append members: {...} becomes {...,
    // "size": {"linux": 13}}, with a single thing wrong.
    const auto good =
        R"({"id": "aurora", "name": "Aurora", "released": "2026-11-20", "downloads": {"linux": "a.zip"},
        "sha256": {"linux": ")"
        + realSum + "\"}}";

    struct Case
    {
        const char* name;
        juce::String catalogue;
        juce::String line; // a line the check must print; empty: none but the verdict
        int exitCode;
        // Passed as the number published last. The catalogues here say 3, which is above 0 and
        // passes, while the case that sets 3 is refused because the number has to rise.
        juce::int64 lastIssued = 0;
        // Left empty, no --base is passed, and a download at a web address is then reported as not
        // checked.
        juce::String base = {};
    };
    // The trailing numbers are the exit code and the last issued number. Faults to mend give 1,
    // while notes and addresses left unchecked give 0. The line may be just a part of what is
    // printed, as for the archive cut short, where the text stops before the reason. Cases with a
    // base show that an address below base + "files/" is read from the folder, with %20 taken as a
    // space, while another host, a path with ".." or a query leaves it unchecked.
    const Case cases[] = {
        { "all well", catalogue (good), "Ready to publish.", 0 },
        { "not JSON", "{\"products\": [", "catalog.json: is not a JSON object", 1 },
        { "no issued", catalogue (good, ""), "catalog.json: has no \"issued\" whole number", 1 },
        { "issued not raised", catalogue (good), "catalog.json: \"issued\" is 3, not above the published 3",
            1, 3 },
        { "issued beyond 64 bits", catalogue (good, "\"issued\": 99999999999999999999, "),
            "catalog.json: \"issued\" is not a whole number from 1 to 9223372036854775807", 1 },
        { "no checksum", catalogue (R"({"id": "aurora", "name": "Aurora", "downloads": {"linux": "a.zip"}})"),
            "aurora: the linux download has no sha256 of 64 hex digits", 1 },
        { "a checksum that does not match",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "downloads": {"linux": "a.zip"}, "sha256": {"linux": ")"
                + sum + "\"}}"),
            "aurora: the linux sha256 does not match files/a.zip", 1 },
        { "a file that is not there",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "downloads": {"linux": "b.zip"}, "sha256": {"linux": ")"
                + sum + "\"}}"),
            "aurora: the linux download names files/b.zip, which is not there", 1 },
        { "plain http elsewhere",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "downloads": {"linux": "http://cdn.example.com/a.zip"},
                "sha256": {"linux": ")"
                + sum + "\"}}"),
            "aurora: the linux download is not an https address: http://cdn.example.com/a.zip", 1 },
        { "plain http on loopback is fine",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "downloads": {"linux": "http://127.0.0.1:8080/a.zip"},
                "sha256": {"linux": ")"
                + sum + "\"}}"),
            "not checked: aurora: the linux download at http://127.0.0.1:8080/a.zip (no --base address was given)",
            0 },
        { "an archive with its installer",
            catalogue (at ("linux", "with installer.zip", "with installer.zip")), "Ready to publish.", 0 },
        { "an archive without an installer", catalogue (at ("linux", "no-installer.zip", "no-installer.zip")),
            "aurora: the linux download files/no-installer.zip holds no installer for linux (*.sh, one named "
            "install.sh)",
            1 },
        { "a Windows archive whose program is none", catalogue (at ("windows", "windows.zip", "windows.zip")),
            "aurora: the windows download files/windows.zip holds no installer for windows (*.exe, a Windows "
            "program)",
            1 },
        { "several programs, none named", catalogue (at ("linux", "scripts.zip", "scripts.zip")),
            "aurora: the linux download files/scripts.zip holds more than one program and its \"installer\" names "
            "no \"path\"",
            1 },
        { "a standalone program beside a bundle",
            catalogue (at ("linux", "standalone.zip", "standalone.zip")),
            "aurora: the linux download files/standalone.zip holds plug-in bundles beside a program that its "
            "\"installer\" names as no \"path\"",
            1 },
        { "bundles as the entry names them",
            catalogue (at ("linux", "bundles.zip", "bundles.zip").dropLastCharacters (1)
                       + R"(, "installer": {"linux": {"type": "bundles", "bundles": ["Aurora.lv2"]}}})"),
            "note: aurora: the linux download files/bundles.zip holds Aurora/setup.sh, which the app never runs: it "
            "places the bundles alone",
            0 },
        { "a bundle the download lacks",
            catalogue (
                at ("linux", "bundles.zip", "bundles.zip").dropLastCharacters (1)
                + R"(, "installer": {"linux": {"type": "bundles", "bundles": ["Aurora.lv2", "Aurora.clap"]}}})"),
            "aurora: the linux download files/bundles.zip would be refused: The download holds no Aurora.clap, which "
            "the catalogue names, so nothing was placed.",
            1 },
        { "several programs, one named",
            catalogue (at ("linux", "scripts.zip", "scripts.zip").dropLastCharacters (1)
                       + R"(, "installer": {"linux": {"type": "script", "path": "Aurora/setup.sh"}}})"),
            "Ready to publish.", 0 },
        { "a named path it does not hold",
            catalogue (at ("linux", "two.zip", "two.zip").dropLastCharacters (1)
                       + R"(, "installer": {"linux": {"type": "script", "path": "Aurora/setup.sh"}}})"),
            "aurora: the linux download files/two.zip holds no Aurora/setup.sh, which its \"installer\" names",
            1 },
        // Each kind's own check: what the package says of itself against what the entry says.
        { "a kind the app cannot run",
            catalogue (at ("windows", "a.zip", "a.zip").dropLastCharacters (1)
                       + R"(, "installer": {"windows": {"type": "pkg"}}})"),
            "aurora: its \"installer\" names a kind the app cannot run on windows", 1 },
        { "a Debian package as the entry says",
            catalogue (
                at ("linux", "verb.deb", "verb.deb").dropLastCharacters (1)
                + R"(, "version": "1.0", "installer": {"linux": {"type": "deb", "package": "mirelund-check-verb"}}})"),
            "Ready to publish.", 0 },
        { "another package than the entry names",
            catalogue (
                at ("linux", "verb.deb", "verb.deb").dropLastCharacters (1)
                + R"(, "version": "1.0", "installer": {"linux": {"type": "deb", "package": "foo-verb"}}})"),
            "aurora: the linux download files/verb.deb is the package mirelund-check-verb, but its \"installer\" "
            "names foo-verb",
            1 },
        { "a package of another version",
            catalogue (at ("linux", "verb.deb", "verb.deb").dropLastCharacters (1)
                       + R"(, "version": "2.0", "installer": {"linux": {"type": "deb"}}})"),
            "aurora: the linux download files/verb.deb is version 1.0-1 of mirelund-check-verb, but the entry offers "
            "2.0",
            1 },
        { "a Debian package that is none",
            catalogue (at ("linux", "a.zip", "a.zip").dropLastCharacters (1)
                       + R"(, "installer": {"linux": {"type": "deb"}}})"),
            "aurora: the linux download files/a.zip is no Debian package that dpkg-deb can read", 1 },
        { "an MSI package as the entry says",
            catalogue (
                at ("windows", "verb.msi", "verb.msi").dropLastCharacters (1)
                + R"(, "installer": {"windows": {"type": "msi", "productCode": "{6F0C1F0E-2B7A-4C4B-9E55-0A1B2C3D4E5F}"}}})"),
            "Ready to publish.", 0 },
        { "an MSI package of another product code",
            catalogue (
                at ("windows", "verb.msi", "verb.msi").dropLastCharacters (1)
                + R"(, "installer": {"windows": {"type": "msi", "productCode": "{00000000-0000-0000-0000-000000000001}"}}})"),
            "aurora: the windows download files/verb.msi has the product code {6F0C1F0E-2B7A-4C4B-9E55-0A1B2C3D4E5F}, "
            "but its \"installer\" names {00000000-0000-0000-0000-000000000001}",
            1 },
        { "an MSI package that is none",
            catalogue (at ("windows", "a.zip", "a.zip").dropLastCharacters (1)
                       + R"(, "installer": {"windows": {"type": "msi"}}})"),
            "aurora: the windows download files/a.zip holds no Windows Installer package, which its \"installer\" "
            "names",
            1 },
        { "an archive cut short", catalogue (at ("linux", "cut.zip", "cut.zip")),
            "aurora: the linux download files/cut.zip would be refused: The download", 1 },
        // Published with absolute addresses, as customers fetch them: read from the folder all the same.
        { "absolute addresses below the base",
            catalogue (
                at ("linux", base + "files/with%20installer.zip", "with installer.zip").dropLastCharacters (1)
                + R"(, "image": "https://store.example.com/files/wide.png"})"),
            "aurora: the picture files/wide.png is not a PNG or JPEG", 1, 0, base },
        { "an absolute address whose checksum is off",
            catalogue (at ("linux", base + "files/a.zip", "with installer.zip")),
            "aurora: the linux sha256 does not match files/a.zip", 1, 0, base },
        { "an absolute address of a file that is not there",
            catalogue (at ("linux", base + "files/b.zip", "a.zip")),
            "aurora: the linux download names files/b.zip, which is not there", 1, 0, base },
        { "an absolute address of an archive without an installer",
            catalogue (at ("linux", base + "files/no-installer.zip", "no-installer.zip")),
            "holds no installer for linux", 1, 0, base },
        { "an absolute address of an archive with its installer",
            catalogue (at ("linux", base + "files/with%20installer.zip", "with installer.zip")),
            "Ready to publish.", 0, 0, "https://store.example.com" },
        { "an address of another host is named unchecked",
            catalogue (at ("linux", "https://cdn.example.com/files/a.zip", "a.zip")),
            "not checked: aurora: the linux download at https://cdn.example.com/files/a.zip (not below "
            "https://store.example.com/)",
            0, 0, base },
        { "an address out of files/ is named unchecked",
            catalogue (at ("linux", base + "files/../catalog.json", "a.zip")),
            "(not a file below https://store.example.com/files/)", 0, 0, base },
        { "an address with a query is named unchecked",
            catalogue (at ("linux", base + "files/a.zip?token=1", "a.zip")),
            "Nothing to mend in what was checked, but 1 address(es) above were not checked", 0, 0, base },
        { "a picture that is none",
            catalogue (R"({"id": "aurora", "name": "Aurora", "image": "not-a-picture.png"})"),
            "aurora: the picture files/not-a-picture.png is not a PNG or JPEG", 1 },
        { "a picture too wide", catalogue (R"({"id": "aurora", "name": "Aurora", "image": "wide.png"})"),
            "aurora: the picture files/wide.png is not a PNG or JPEG", 1 },
        { "a member of the wrong type", catalogue (R"({"id": "aurora", "name": ["Aurora"]})"),
            "aurora: \"name\" is not a text", 1 },
        { "downloads of the wrong type",
            catalogue (R"({"id": "aurora", "name": "Aurora", "downloads": "a.zip"})"),
            "aurora: \"downloads\" is not an object", 1 },
        { "an impossible date", catalogue (R"({"id": "aurora", "name": "Aurora", "released": "2026-13-45"})"),
            "aurora: \"released\" is not a date (YYYY-MM-DD): 2026-13-45", 1 },
        { "an id that cannot name a file", catalogue (R"({"id": "../aurora", "name": "Aurora"})"),
            "../aurora: has no \"id\" that can name a file", 1 },
        { "an id twice", catalogue (good + ", " + good), "aurora: the id is used by an earlier product too",
            1 },
        { "no download for a system is only a note", catalogue (good), "note: aurora: no windows download",
            0 },
        { "details as the app reads them",
            catalogue (
                good.dropLastCharacters (1)
                + R"(, "size": {"linux": 12}, "formats": ["VST3"], "links": {"homepage": "https://a.example.com/"},
                       "history": [{"version": "1.0", "released": "2026-01-02", "notes": "First."}]})"),
            "Ready to publish.", 0 },
        { "a size that is not the file's",
            catalogue (good.dropLastCharacters (1) + R"(, "size": {"linux": 13}})"),
            "aurora: the linux size is 13, but files/a.zip has 12 bytes", 1 },
        { "a size that is no number",
            catalogue (R"({"id": "aurora", "name": "Aurora", "size": {"linux": "12"}})"),
            "aurora: the linux size is not a whole number of bytes", 1 },
        { "sizes not by system", catalogue (R"({"id": "aurora", "name": "Aurora", "size": 12})"),
            "aurora: \"size\" is not an object", 1 },
        { "formats that are no texts",
            catalogue (R"({"id": "aurora", "name": "Aurora", "formats": ["VST3", 3]})"),
            "aurora: \"formats\" is not a list of texts", 1 },
        { "a link that is not https",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "links": {"manual": "http://a.example.com/m"}})"),
            "aurora: the manual link is not an https address: http://a.example.com/m", 1 },
        { "links as a list",
            catalogue (R"({"id": "aurora", "name": "Aurora", "links": ["https://a.example.com/"]})"),
            "aurora: \"links\" is not an object", 1 },
        { "a history entry without a version",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "history": [{"version": "1.0"}, {"notes": "x"}]})"),
            "aurora: history entry 2 has no \"version\" text", 1 },
        { "a history entry's impossible date",
            catalogue (
                R"({"id": "aurora", "name": "Aurora", "history": [{"version": "1.0", "released": "2026-02-30"}]})"),
            "aurora: history entry 1: \"released\" is not a date (YYYY-MM-DD): 2026-02-30", 1 },
        { "history that is no list", catalogue (R"({"id": "aurora", "name": "Aurora", "history": "1.0"})"),
            "aurora: \"history\" is not a list", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case overwrites the catalogue of the one before.
        ASSERT_TRUE (content.folder.getChildFile ("catalog.json").replaceWithText (c.catalogue));
        juce::StringArray command { MIRELUND_DEVSTORE, "check", content.folder.getFullPathName(),
            "--last-issued", juce::String (c.lastIssued) };
        if (c.base.isNotEmpty())
            command.addArray ({ "--base", c.base });
        juce::ChildProcess check;
        ASSERT_TRUE (check.start (command));
        // Has to come before the wait: the check could stall on a full pipe if its output were not
        // being read.
        const auto output = check.readAllProcessOutput();
        ASSERT_TRUE (check.waitForProcessToFinish (10000));
        // Read after the process has ended, since there is no exit code before that. The output is
        // shown on failure because it names what the check found instead.
        EXPECT_EQ ((int) check.getExitCode(), c.exitCode) << output;
        EXPECT_TRUE (output.contains (c.line)) << output;
    }
}

// Measures one sign-in alone and one behind 300 unfinished requests, and compares the two. The
// second half sends complete heads with many header lines and looks at the status.
TEST (DevStore, HundredsOfHalfOpenConnectionsDelayNoSignInAndTooManyHeaderLinesAreRefused)
{
    DevStore store;
    ASSERT_EQ (mirapp::registerAccount (mirtest::data(), "ana@example.com", "password1").error, "");
    // The address has a colon after "http" too, so the port is what follows the last one.
    const auto port = store.address.fromLastOccurrenceOf (":", false, false).getIntValue();

    // What a sign-in costs on this machine (its password hash takes most of it; far more under
    // ThreadSanitizer), so that only a wait behind the others counts below.
    const auto alone = juce::Time::getMillisecondCounterHiRes();
    ASSERT_EQ (mirapp::signIn (mirtest::data(), "ana@example.com", "password1").error, "");
    const auto aloneTook = juce::Time::getMillisecondCounterHiRes() - alone;

    // Clients that connect and stop part way through their request head.
    juce::OwnedArray<juce::StreamingSocket> halfOpen;
    // The array owns the sockets and lives to the end of the test, so the connections stay open
    // while the sign-in below is timed.
    for (int i = 0; i < 300; ++i)
    {
        auto* client = halfOpen.add (new juce::StreamingSocket());
        ASSERT_TRUE (client->connect ("127.0.0.1", port, 2000)) << i;
        // Without the empty line that ends a request head, the store has to keep waiting for more
        // from this client.
        const std::string start = "POST /api/account/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ (client->write (start.data(), (int) start.size()), (int) start.size());
    }

    // If a lone sign-in takes 200 ms, this one may take up to 1,200 ms. A store that served its
    // clients one after another would wait behind the open heads for longer than that.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto signedIn = mirapp::signIn (mirtest::data(), "ana@example.com", "password1");
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_EQ (signedIn.error, "");
#if ! defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer each of the store's 300 threads costs milliseconds to start, so only
    // the answer itself counts there.
    EXPECT_LT (took, aloneTook + 1000.0) << "a sign-in waited behind the half-open connections";
#else
    // Keeps the build free of warnings about unused variables where the comparison is left out.
    juce::ignoreUnused (took, aloneTook);
#endif

    const auto headWith = [port] (int lines)
    {
        juce::StreamingSocket client;
        EXPECT_TRUE (client.connect ("127.0.0.1", port, 2000));
        // Two header lines of its own, so a call with 90 sends 92 in all.
        std::string head = "GET /api/catalog HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (int i = 0; i < lines; ++i)
            head += "X-Filler-" + std::to_string (i) + ": x\r\n";
        head += "\r\n";
        client.write (head.data(), (int) head.size());
        // Exactly as long as "HTTP/1.1 200": eight characters, a space and three digits. There is
        // no room for a closing zero, so the string below is built with its length.
        char status[12] = {};
        // The last argument makes the read wait until the 12 bytes are there, so a status that
        // arrives in pieces is still whole.
        client.read (status, (int) sizeof (status), true);
        return std::string (status, sizeof (status));
    };
    // The limit lies somewhere between the two calls. 431 is HTTP's status for request header
    // fields that are too large.
    EXPECT_EQ (headWith (90), "HTTP/1.1 200");
    EXPECT_EQ (headWith (1000), "HTTP/1.1 431");
}

namespace
{
/** A content folder of the test's own: an empty catalogue and whatever files a test puts in files/. */
struct Content
{
    Content()
    {
        // Made here so that tests can write into files without creating it first.
        files.createDirectory();
        folder.folder.getChildFile ("catalog.json").replaceWithText (R"({"issued": 1, "products": []})");
    }

    // The second folder is for what must stay out of reach: a link in files/ can point into it.
    mirtest::TempFolder folder, outside;
    // Built from folder, so it must be declared after it: members are initialised in the order of
    // their declaration.
    juce::File files = folder.folder.getChildFile ("files");
};

/** The store's process id, found by the data folder only it was started with. */
int processOf (const DevStore& store)
{
    // Walks the system's process list, where each process has a folder named by its number.
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;
        // Its arguments, each ended by a zero byte; the system gives the file no size to read by.
        std::ifstream in (entry.getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
        std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        // A zero byte would end the text after the program's name. As spaces, the arguments become
        // one line in which the data folder can be found.
        std::replace (text.begin(), text.end(), '\0', ' ');
        if (juce::String (text).contains (store.storeData.folder.getFullPathName()))
            return entry.getFileName().getIntValue();
    }
    // No such process, for example when the store has already ended. Callers check for a number
    // above 0 before they use it.
    return -1;
}

/** The most memory the process has held, in MiB. (ThreadSanitizer's shadow memory counts too, so
    the tests built with it read no figure.) */
[[maybe_unused]] int peakMemoryMiB (int pid)
{
    juce::StringArray lines;
    // The line looks like "VmHWM: 51200 kB". The number after the colon is in KiB, so 51200 gives
    // 50, and getIntValue stops at the unit.
    juce::File ("/proc/" + juce::String (pid) + "/status").readLines (lines);
    for (const auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue() / 1024;
    return -1;
}

/** One raw request and the whole answer the store gives. */
std::string rawExchange (int port, const std::string& request)
{
    juce::StreamingSocket client;
    if (! client.connect ("127.0.0.1", port, 2000))
        return {};
    client.write (request.data(), (int) request.size());
    std::string answer;
    char piece[4096];
    // Goes on until the store closes the connection or sends nothing for 20 seconds. A request the
    // store answers without closing would therefore take those 20 seconds longer, which is why
    // loginRequest asks for a close.
    while (client.waitUntilReady (true, 20000) == 1)
    {
        // Takes what has arrived without waiting for the buffer to fill. A connection that is
        // ready but gives no bytes has been closed by the other side.
        const auto got = client.read (piece, (int) sizeof (piece), false);
        if (got <= 0)
            break;
        answer.append (piece, (size_t) got);
    }
    return answer;
}

// Puts both values into the JSON as they are, so they must not contain quotes or backslashes.
std::string loginRequest (const std::string& email, const std::string& password)
{
    const auto body = R"({"email": ")" + email + R"(", "password": ")" + password + "\"}";
    return "POST /api/account/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
           "application/json\r\nContent-Length: "
           + std::to_string (body.size()) + "\r\n\r\n" + body;
}
} // namespace

// Sets up ordinary files, links, a device and a named pipe in files/, then asks for each with two
// rates. What lies inside the folder has to arrive, a link that stays inside included, and the
// rest has to look as if it did not exist.
TEST (DevStore, ServesOnlyRegularFilesFromInsideItsFilesFolder)
{
    Content content;
    const auto secret = content.outside.folder.getChildFile ("shadow");
    secret.replaceWithText ("root:secret");
    content.files.getChildFile ("ok.bin").replaceWithText ("ok");
    content.files.getChildFile ("sub").createDirectory();
    content.files.getChildFile ("sub/nested.bin").replaceWithText ("nested");
    // A failed ASSERT leaves just this lambda and not the test, but it still marks the test as
    // failed.
    const auto link = [&] (const juce::String& target, const char* name)
    {
        ASSERT_EQ (
            ::symlink (target.toRawUTF8(), content.files.getChildFile (name).getFullPathName().toRawUTF8()),
            0);
    };
    link (secret.getFullPathName(), "shadow");
    // Reading /dev/zero never comes to an end, so a store that followed this link would send
    // without stopping.
    link ("/dev/zero", "zero");
    // Relative to the link's own folder, so this is the content folder's real catalogue: within
    // the content but outside files/.
    link ("../catalog.json", "catalogue");
    link ("ok.bin", "inner");
    // Opening a pipe for reading normally blocks until somebody writes to it. Nobody does here, so
    // a store that simply opened it would hang.
    ASSERT_EQ (::mkfifo (content.files.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);

    // The rule has to hold for both rates, so each gets a store of its own on the same folder.
    for (const auto* rate : { "0", "4000" })
    {
        SCOPED_TRACE (juce::String ("rate ") + rate);
        DevStore store (content.folder.folder.getFullPathName());
        store.start (content.folder.folder.getFullPathName(), { "--files-rate", rate });
        const auto target = store.storeData.folder.getChildFile ("got");
        for (const auto& [path, expected] : std::initializer_list<std::pair<const char*, const char*>> {
                 { "ok.bin", "ok" }, { "sub/nested.bin", "nested" }, { "inner", "ok" } })
        {
            EXPECT_EQ (mirapp::downloadWithFraction (store.address + "/files/" + path, target, nullptr), "")
                << path;
            EXPECT_EQ (target.loadFileAsString(), expected) << path;
        }
        for (const auto* path : { "shadow", "zero", "catalogue", "fifo", "sub", "missing" })
        {
            // The last good download left a file here. With it gone, a file found afterwards can
            // come just from the refused request.
            target.deleteFile();
            const auto started = juce::Time::getMillisecondCounter();
            EXPECT_EQ (mirapp::downloadWithFraction (store.address + "/files/" + path, target, nullptr),
                "Download failed (404).")
                << path;
            // A store stuck on the pipe or on the endless device would run past this limit.
            EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u) << path;
            EXPECT_FALSE (target.exists()) << path;
        }
    }
}

// Runs the check on a pipe, an endless device and a 1 GiB file, under a memory limit, and expects
// it to name each problem and end soon.
TEST (DevStore, ThePublishingCheckNeverBlocksNeverReadsAFileWholeAndNamesEveryLinkOut)
{
    Content content;
    const auto files = content.files;
    ASSERT_EQ (::mkfifo (files.getChildFile ("fifo.zip").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", files.getChildFile ("zero.zip").getFullPathName().toRawUTF8()), 0);
    // No product names this file, yet the check must report it: links are looked for in the whole
    // folder, not just among the downloads.
    ASSERT_EQ (::symlink ("/etc/hostname", files.getChildFile ("unnamed").getFullPathName().toRawUTF8()), 0);
    // A large installer, larger than the memory the check may take: sparse, so it costs no disk.
    {
        juce::FileOutputStream large (files.getChildFile ("large.zip"));
        ASSERT_TRUE (large.openedOk());
        // Moves 1 GiB ahead and writes a single byte, so the file is 1,073,741,825 bytes long
        // while the gap takes no room. The block's end closes the stream before the check reads
        // the file.
        ASSERT_TRUE (large.setPosition ((juce::int64) 1 << 30));
        large.write ("x", 1);
    }
    // Has the form of a checksum, so the check goes on to look at the file itself.
    const auto sum = std::string (64, 'a');
    const auto product = [&] (const char* id, const char* file)
    {
        return juce::String (R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "downloads": {"linux": ")"
               + file + R"("}, "sha256": {"linux": ")" + sum + "\"}}";
    };
    content.folder.folder.getChildFile ("catalog.json")
        .replaceWithText (R"({"issued": 2, "products": [)" + product ("pipe", "fifo.zip") + ", "
                          + product ("zero", "zero.zip") + ", " + product ("large", "large.zip") + "]}");

    // At most 512 MiB of address space: a check that read the 1 GiB file whole would not survive.
    // (ThreadSanitizer reserves far more than that for itself.)
#if ! defined(__SANITIZE_THREAD__)
    juce::StringArray command { "prlimit", "--as=536870912" };
#else
    juce::StringArray command;
#endif
    command.addArray ({ MIRELUND_DEVSTORE, "check", content.folder.folder.getFullPathName() });
    juce::ChildProcess check;
    ASSERT_TRUE (check.start (command));
    const auto started = juce::Time::getMillisecondCounter();
    // Returns once the check has closed its output, so the time measured below covers its whole
    // run.
    const auto output = check.readAllProcessOutput();
    ASSERT_TRUE (check.waitForProcessToFinish (60000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u);
    EXPECT_EQ ((int) check.getExitCode(), 1) << output;
    // zero.zip has to be named twice, once as a product's download and once as a link in the
    // folder.
    for (const auto* line : { "pipe: the linux download names files/fifo.zip, which is not a regular file",
             "zero: the linux download names files/zero.zip, which leads out of the folder through a link",
             "large: the linux sha256 does not match files/large.zip",
             "files/unnamed: is a link that leads out of files/",
             "files/zero.zip: is a link that leads out of files/" })
        EXPECT_TRUE (output.contains (line)) << line << "\n" << output;
}

// Registers an address whose first letter lies outside ASCII, then uses it in the other case, so
// comparing without regard to case has to go beyond A to Z.
TEST (DevStore, AnAddressIsOneAccountInAnyCaseAndOnlyAUsableOneIsTaken)
{
    DevStore store;
    ASSERT_EQ (mirapp::registerAccount (mirtest::data(), juce::CharPointer_UTF8 ("\xc3\x84NNE@example.com"),
                   "password1")
                   .error,
        "");
    EXPECT_EQ (mirapp::registerAccount (mirtest::data(), juce::CharPointer_UTF8 ("\xc3\xa4nne@example.com"),
                   "password1")
                   .error,
        "This e-mail address already has a Mirelund ID.");
    const auto signedIn =
        mirapp::signIn (mirtest::data(), juce::CharPointer_UTF8 ("\xc3\xa4nne@EXAMPLE.com"), "password1");
    EXPECT_EQ (signedIn.error, "");
    // The account comes back spelled as it was registered, not as it was typed for this sign-in.
    EXPECT_EQ (signedIn.account.email, juce::String (juce::CharPointer_UTF8 ("\xc3\x84NNE@example.com")));

    // Far too long, with a line break, with a space, with two @ signs, with nothing before the @
    // and with nothing after it. The message shows just the first 40 characters, because one
    // address has 60,000 letters.
    for (const auto& address : { juce::String::repeatedString ("a", 60000) + "@example.com",
             juce::String ("ana\n@example.com"), juce::String ("ana@exa mple.com"),
             juce::String ("a@b@example.com"), juce::String ("@example.com"), juce::String ("ana@") })
        EXPECT_EQ (mirapp::registerAccount (mirtest::data(), address, "password1").error,
            "Please use a valid e-mail address.")
            << address.substring (0, 40);
}

// A quicker answer for an unknown address would reveal which addresses have accounts, even though
// the words are the same. The test therefore compares how long both kinds of failure take.
TEST (DevStore, AWrongPasswordAndAnUnknownAddressTakeAsLong)
{
    DevStore store;
    ASSERT_EQ (mirapp::registerAccount (mirtest::data(), "ana@example.com", "password1").error, "");
    std::vector<double> wrong, unknown;
    const auto timed = [] (const juce::String& email)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (mirapp::signIn (mirtest::data(), email, "not-the-password").error,
            "Wrong e-mail or password.");
        return juce::Time::getMillisecondCounterHiRes() - started;
    };
    // The two kinds take turns, so a slow moment of the machine affects both. Each unknown address
    // is a new one, so nothing remembered from an earlier round can speed it up.
    for (int i = 0; i < 9; ++i)
    {
        wrong.push_back (timed ("ana@example.com"));
        unknown.push_back (timed ("nobody" + juce::String (i) + "@example.com"));
    }
    std::sort (wrong.begin(), wrong.end());
    std::sort (unknown.begin(), unknown.end());
    // The middle one of nine sorted times, so a few unusually slow rounds do not count. With 100
    // and 108 ms the difference of 8 is below a tenth of the larger, 10.8, and passes; with 88 and
    // 100 ms it is 12 against 10 and fails.
    const auto a = wrong[4], b = unknown[4];
    EXPECT_LT (std::abs (a - b), 0.1 * std::max (a, b))
        << "wrong password " << a << " ms, unknown address " << b << " ms";
}

// Sends 32 sign-ins at once and sorts the answers by status: 401 for a password that was checked
// and found wrong, 503 for a client that was turned away.
TEST (DevStore, PasswordsAreHashedAFewAtATimeAndTheRestAreToldWhenToComeBack)
{
    DevStore store;
    ASSERT_EQ (mirapp::registerAccount (mirtest::data(), "ana@example.com", "password1").error, "");
    const auto port = store.address.fromLastOccurrenceOf (":", false, false).getIntValue();
    const auto pid = processOf (store);
    ASSERT_GT (pid, 0);

    // Given its full size first and not resized afterwards, so the reference each thread holds
    // stays valid and each writes to an element of its own.
    std::vector<std::string> answers (32);
    std::vector<std::thread> clients;
    for (auto& answer : answers)
        clients.emplace_back (
            [&answer, port] { answer = rawExchange (port, loginRequest ("ana@example.com", "wrong-one")); });
    // The answers may be read just after the threads have ended.
    for (auto& client : clients)
        client.join();

    int refused = 0, busy = 0;
    for (const auto& answer : answers)
    {
        const juce::String text (answer);
        refused += text.startsWith ("HTTP/1.1 401") ? 1 : 0;
        if (text.startsWith ("HTTP/1.1 503"))
        {
            ++busy;
            EXPECT_TRUE (text.containsIgnoreCase ("\r\nRetry-After: ")) << answer;
        }
    }
    // No third kind of answer is allowed: an empty one from a dropped connection would make the
    // sum smaller than 32.
    EXPECT_EQ (refused + busy, 32);
    EXPECT_GT (busy, 0);
    // The memory limit below follows from this number: 64 x 4 + 200 = 456 MiB. It has to be
    // changed together with the store's limit.
    constexpr int hashesAtOnce = 4; // the store's own limit
    EXPECT_GE (refused, hashesAtOnce);
#if ! defined(__SANITIZE_THREAD__)
    // Each hash takes 64 MiB: 32 at once would be 2 GiB. (ThreadSanitizer's shadow memory counts too.)
    EXPECT_LT (peakMemoryMiB (pid), 64 * hashesAtOnce + 200);
#endif
}

// Puts the store's data on a 2 MiB file system of its own, first filled up and then made
// read-only. In both states registering and signing in must be refused with the same message and
// without a token.
TEST (DevStore, AFullDiskOrAReadOnlyDatabaseAnswers503AndNeverATokenItDidNotKeep)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";

    const juce::String unavailable = "The store cannot keep accounts just now. Please try again later.";
    mirtest::TempFolder place;
    const auto mounted = place.folder.getChildFile ("store");
    mounted.createDirectory();
    ASSERT_EQ (
        std::system (("mount -t tmpfs -o size=2m tmpfs '" + mounted.getFullPathName() + "'").toRawUTF8()), 0);

    {
        DevStore store;
        // The constructor has already run the store on its temporary folder, so the folder is
        // changed first and the restart below then uses the small disk.
        store.storeData.folder = mounted; // the store keeps its data on the small disk
        store.start (MIRELUND_DEMO_CONTENT);
        ASSERT_EQ (mirapp::registerAccount (mirtest::data(), "first@example.com", "password1").error, "");

        // The disk fills up.
        {
            juce::FileOutputStream filler (mounted.getChildFile ("filler"));
            const std::string block (4096, 'x');
            // Writes until the disk refuses. The flush pushes each block out of the stream's
            // buffer, so a full disk shows at once, and the limit of 4 MiB, twice the disk's size,
            // ends the loop in any case.
            while (filler.write (block.data(), block.size()) && filler.getPosition() < (4 << 20))
                filler.flush();
        }
        for (int i = 0; i < 20; ++i)
        {
            const auto reply = mirapp::registerAccount (mirtest::data(),
                "new" + juce::String (i) + "@example.com", "password1");
            EXPECT_EQ (reply.error, unavailable) << i;
            EXPECT_EQ (reply.account.token, "");
        }
        // The right password is not enough: signing in hands out a new token, which the store must
        // be able to keep.
        EXPECT_EQ (mirapp::signIn (mirtest::data(), "first@example.com", "password1").error, unavailable);
        mounted.getChildFile ("filler").deleteFile();
        // With room again the account works as before, without a restart of the store.
        EXPECT_EQ (mirapp::signIn (mirtest::data(), "first@example.com", "password1").error, "");
        store.process.kill();
        // The process has to be gone before the remount, since a file system cannot be made
        // read-only while a file on it is open for writing.
        store.process.waitForProcessToFinish (5000);
        // Leads storeData away from the mount before the store object ends, so that its clean-up
        // cannot reach the data the next block needs.
        store.storeData.folder = place.folder.getChildFile ("unused");
    }

    // The same data, read-only.
    ASSERT_EQ (std::system (("mount -o remount,ro '" + mounted.getFullPathName() + "'").toRawUTF8()), 0);
    {
        DevStore store;
        store.storeData.folder = mounted;
        store.start (MIRELUND_DEMO_CONTENT);
        // A read-only data folder must not keep the store from starting. Just the accounts are
        // unavailable.
        ASSERT_TRUE (store.address.startsWith ("http://")) << store.address;
        const auto reply = mirapp::registerAccount (mirtest::data(), "second@example.com", "password1");
        EXPECT_EQ (reply.error, unavailable);
        EXPECT_EQ (reply.account.token, "");
        EXPECT_EQ (mirapp::signIn (mirtest::data(), "first@example.com", "password1").error, unavailable);
        store.process.kill();
        store.process.waitForProcessToFinish (5000);
        store.storeData.folder = place.folder.getChildFile ("unused");
    }
    EXPECT_EQ (std::system (("umount '" + mounted.getFullPathName() + "'").toRawUTF8()), 0);
}

// Sends one endless request head, one head that is complete but too large, and one that trickles
// in, and checks that the store stops each without holding much memory or waiting for long.
TEST (DevStore, AHeadPastItsLimitIsRefusedUnreadAndAClientThatTricklesIsDropped)
{
    // Writing on after the store has hung up must fail, not end this process.
    const auto previous = std::signal (SIGPIPE, SIG_IGN);
    DevStore store;
    const auto port = store.address.fromLastOccurrenceOf (":", false, false).getIntValue();
    const auto pid = processOf (store);
    ASSERT_GT (pid, 0);

    // 30,000 header lines of 8 KB: the store stops reading at its limit and says so.
    {
        juce::StreamingSocket client;
        ASSERT_TRUE (client.connect ("127.0.0.1", port, 2000));
        // Sent once together with the first filler line and then cleared, so the later rounds send
        // filler lines alone and the head never ends.
        std::string head = "GET /api/catalog HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // 10 + 8,000 + 2 bytes make 8,012, so 30,000 of them would be some 240 million bytes.
        const std::string line = "X-Filler: " + std::string (8000, 'x') + "\r\n";
        size_t sent = 0;
        for (int i = 0;
             i < 30000 && client.write ((head + line).data(), (int) (head.size() + line.size())) > 0; ++i)
        {
            sent += head.size() + line.size();
            head.clear();
        }
        // What was sent includes bytes waiting in the system's socket buffers, which the store
        // need not have read. The bound of 64 MiB is thus generous, yet far below the whole.
        EXPECT_LT (sent, (size_t) 64 << 20) << "the store read on past its limit";
    }
#if ! defined(__SANITIZE_THREAD__)
    EXPECT_LT (peakMemoryMiB (pid), 200);
#endif
    // This head is complete and small enough to be sent whole, so the answer can be read reliably.
    const auto tooLarge =
        rawExchange (port, "GET /api/catalog HTTP/1.1\r\nX-Filler: " + std::string (20000, 'x') + "\r\n\r\n");
    EXPECT_EQ (tooLarge.substr (0, 12), "HTTP/1.1 431");

    // A client that sends a byte now and then, each soon enough to pass any wait for the next, is
    // dropped once the time for a whole request has passed.
    juce::StreamingSocket slow;
    ASSERT_TRUE (slow.connect ("127.0.0.1", port, 2000));
    const auto started = juce::Time::getMillisecondCounter();
    const std::string request =
        "POST /api/account/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n";
    bool dropped = false;
    // Each round sends one byte and waits up to 500 ms, about two bytes a second. After ten
    // seconds some 20 bytes have gone out, so even the first line is unfinished. The 200 rounds
    // end the loop after about 100 seconds if the store never hangs up.
    for (size_t i = 0; i < 200 && ! dropped; ++i)
    {
        // A failed write means the connection is gone. A socket that becomes readable has either
        // an answer waiting or the end of the connection, and both count as dropped.
        dropped = slow.write (request.data() + (i % request.size()), 1) != 1
                  || (slow.waitUntilReady (true, 500) == 1 && slow.read (nullptr, 0, false) <= 0);
        char answer[64] = {};
        if (! dropped && slow.waitUntilReady (true, 0) == 1)
            dropped = slow.read (answer, (int) sizeof (answer), false) >= 0;
    }
    const auto took = juce::Time::getMillisecondCounter() - started;
    EXPECT_TRUE (dropped);
    EXPECT_LT (took, 16000u);
    // The lower bound matters as much as the upper one: a slow client must be given its time, not
    // be cut off after the first pause.
    EXPECT_GE (took, 9000u);
    // The setting belongs to the whole process, so the tests after this one get back what was
    // there before.
    std::signal (SIGPIPE, previous);
}

// Runs the store as a user without privileges, so that limits on threads and descriptors take
// effect, and changes those limits while it runs. Clients it cannot serve must be turned away, and
// it must serve again once the limits allow it.
TEST (DevStore, AThreadOrDescriptorItCannotGetRefusesThatClientAndTheStoreGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the store as another user, whose threads can be limited";

    // The store runs as the other user, on folders that user can reach (the clone may be private).
    Content content;
    ::chmod (content.folder.folder.getFullPathName().toRawUTF8(), 0755);
    ::chmod (content.files.getFullPathName().toRawUTF8(), 0755);
    ::chmod (content.folder.folder.getChildFile ("catalog.json").getFullPathName().toRawUTF8(), 0644);
    DevStore store (content.folder.folder.getFullPathName());
    // The first start has put the store's files into the data folder. They must be at rest before
    // they are handed to the other user.
    store.process.kill();
    store.process.waitForProcessToFinish (5000);
    ASSERT_EQ (
        std::system (("chown -R 65534:65534 '" + store.storeData.folder.getFullPathName() + "'").toRawUTF8()),
        0);
    // The build folder may be this user's alone: the other user runs a copy it can reach.
    const auto copy = content.folder.folder.getChildFile ("devstore");
    ASSERT_TRUE (juce::File (MIRELUND_DEVSTORE).copyFileTo (copy));
    ::chmod (copy.getFullPathName().toRawUTF8(), 0755);
    // Has to be set before start, which builds its command from it.
    store.program = copy.getFullPathName();
    // The other user may start hardly any thread, and the store no more descriptors than it has.
    store.start (content.folder.folder.getFullPathName(), {},
        { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "prlimit", "--nproc=1:4096",
            "--nofile=1024:1024", "--" });
    ASSERT_TRUE (store.address.startsWith ("http://")) << store.address;
    const auto port = store.address.fromLastOccurrenceOf (":", false, false).getIntValue();
    // setpriv and prlimit replace themselves with the command they are given, so the process found
    // here is the store itself and not a wrapper.
    const auto pid = processOf (store);
    ASSERT_GT (pid, 0);

    // Only the store's own user may change its limits here; the soft ones go up to the hard ones.
    const auto limit = [pid] (const char* which)
    {
        return std::system (("setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --pid "
                             + juce::String (pid) + " " + which)
                                .toRawUTF8());
    };
    const std::string get = "GET /api/catalog HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // With a soft limit of one, the system refuses a new thread. Each client gets an empty answer,
    // and five in a row show that the store survives the failure.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rawExchange (port, get), "") << "served without a thread of its own";
    // Raises the soft limit to the hard one of 4,096, which a process may do without privileges.
    // The same running store must then answer normally.
    ASSERT_EQ (limit ("--nproc=4096:4096"), 0);
    EXPECT_EQ (rawExchange (port, get).substr (0, 12), "HTTP/1.1 200");

    // Without a descriptor for a new connection, that client is told no at once.
    ASSERT_EQ (limit ("--nofile=12:1024"), 0);
    juce::OwnedArray<juce::StreamingSocket> held;
    // A soft limit of 12 allows the descriptors 0 to 11, and the store already uses some of them.
    // Twelve open connections are therefore sure to use up the rest.
    for (int i = 0; i < 12; ++i)
    {
        auto* client = held.add (new juce::StreamingSocket());
        // Connecting works even when the store has no descriptor left, because the system
        // completes the connection before the store accepts it.
        ASSERT_TRUE (client->connect ("127.0.0.1", port, 2000));
    }
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_EQ (rawExchange (port, get), "");
    // An empty answer alone could also come from rawExchange giving up after 20 seconds. The time
    // shows that the store closed the connection itself.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    // Deletes the sockets and so closes the connections, which lets the store free their
    // descriptors.
    held.clear();
    ASSERT_EQ (limit ("--nofile=1024:1024"), 0);
    // Given up to 15 seconds instead of a single try, as the store may need a moment to notice
    // that the held connections have closed.
    EXPECT_TRUE (
        mirtest::runUntil ([&] { return rawExchange (port, get).substr (0, 12) == "HTTP/1.1 200"; }, 15000));
}
