#include "TestSupport.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"
#include "store/Downloader.h"
#include "store/StoreClient.h"

#include "TestFolders.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
/** The real devstore program with the demo content and a fresh data folder, and the data folder
    of the app pointed at it, so the app's own client talks to it. */
struct DevStore
{
    explicit DevStore (const juce::String& content = MIRELUND_DEMO_CONTENT) { start (content); }

    void start (const juce::String& content, const juce::StringArray& options = {})
    {
        process.kill();
        auto command = juce::StringArray { MIRELUND_DEVSTORE, "--content", content, "--data",
            storeData.folder.getFullPathName() };
        command.addArray (options);
        process.start (command);
        char line[256] = {};
        for (int i = 0;
             i < (int) sizeof (line) - 1 && process.readProcessOutput (line + i, 1) == 1 && line[i] != '\n';
             ++i)
        {
        }
        address = juce::String (line).trim();
        mirtest::pointStoreAt (address);
    }

    ~DevStore() { process.kill(); }

    static juce::var credentials (const juce::String& email, const juce::String& password)
    {
        auto* body = new juce::DynamicObject();
        body->setProperty ("email", email);
        body->setProperty ("password", password);
        return body;
    }

    mirtest::ScopedDataFolder data;
    mirtest::TempFolder storeData;
    juce::ChildProcess process;
    juce::String address;
};
} // namespace

TEST (DevStore, ServesTheCatalogueWithDownloadsOnItself)
{
    DevStore store;
    ASSERT_TRUE (store.address.startsWith ("http://127.0.0.1:")) << store.address;

    const auto reply = mirapp::call ("GET", "/api/catalog", {}, {});
    ASSERT_EQ (reply.error, "");
    const auto* products = reply.json["products"].getArray();
    ASSERT_NE (products, nullptr);
    EXPECT_GE (products->size(), 5);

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

        const auto sha = mirapp::expectedChecksum (product);
        if (sha.isNotEmpty())
        {
            EXPECT_EQ (mirapp::checkDownload (target, sha), "");
        }
    }
    EXPECT_GE (withDownload, 3);
    EXPECT_TRUE (mirapp::downloadAddress (reply.json["app"]).startsWith (store.address + "/files/"));
}

TEST (DevStore, AccountsRegisterLogInAndLogOut)
{
    DevStore store;
    const auto post = [] (const char* path, const juce::var& body, const juce::String& token = {})
    { return mirapp::call ("POST", path, body, token); };

    struct Case
    {
        const char* name;
        const char* path;
        juce::var body;
        const char* error;
    };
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
        EXPECT_GE (reply.status, 400) << c.name;
        EXPECT_LT (reply.status, 500) << c.name;
    }

    const auto registered =
        post ("/api/account/register", DevStore::credentials ("Ana@Example.com", "correct horse"));
    ASSERT_EQ (registered.error, "");
    EXPECT_EQ (registered.json["email"].toString(), "Ana@Example.com");
    const auto firstToken = registered.json["token"].toString();
    EXPECT_EQ (firstToken.length(), 64);

    EXPECT_EQ (post ("/api/account/register", DevStore::credentials ("ana@example.com", "another one")).error,
        "This e-mail address already has a Mirelund ID.");
    EXPECT_EQ (post ("/api/account/login", DevStore::credentials ("ana@example.com", "wrong horse")).error,
        "Wrong e-mail or password.");

    const auto loggedIn =
        post ("/api/account/login", DevStore::credentials ("ana@example.com", "correct horse"));
    ASSERT_EQ (loggedIn.error, "");
    EXPECT_EQ (loggedIn.json["email"].toString(), "Ana@Example.com"); // as the store keeps it
    const auto secondToken = loggedIn.json["token"].toString();
    EXPECT_NE (secondToken, firstToken);

    // Logging out revokes that token and no other.
    EXPECT_EQ (post ("/api/account/logout", {}, secondToken).error, "");
    EXPECT_EQ (post ("/api/account/logout", {}, secondToken).error, "You are not logged in.");
    EXPECT_EQ (post ("/api/account/logout", {}, firstToken).error, "");
    EXPECT_EQ (post ("/api/account/logout", {}, {}).error, "You are not logged in.");

    // Nothing secret is kept in the clear: salted Argon2id hashes, and tokens only as hashes.
    juce::MemoryBlock db;
    store.storeData.folder.getChildFile ("accounts.db").loadFileAsData (db);
    const std::string bytes ((const char*) db.getData(), db.getSize());
    EXPECT_NE (bytes.find ("$argon2id$"), std::string::npos);
    EXPECT_EQ (bytes.find ("correct horse"), std::string::npos);
    EXPECT_EQ (bytes.find (firstToken.toStdString()), std::string::npos);
}

TEST (DevStore, SignsEveryCatalogueWithItsOwnKeyAndRaisesIssuedOnlyWhenTheCatalogueChanges)
{
    mirtest::TempFolder content;
    const auto catalogue = content.folder.getChildFile ("catalog.json");
    ASSERT_TRUE (juce::File (MIRELUND_DEMO_CONTENT).getChildFile ("catalog.json").copyFileTo (catalogue));

    DevStore store (content.folder.getFullPathName());
    const auto publicKey = store.storeData.folder.getChildFile ("store-key.pub");
    ASSERT_TRUE (publicKey.existsAsFile());
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), publicKey.loadFileAsString()));
    struct stat info
    {
    };
    ASSERT_EQ (
        ::stat (store.storeData.folder.getChildFile ("store-key").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    const auto first = mirapp::fetchCatalogue();
    ASSERT_EQ (first.error, "");
    const auto issued = mirapp::issuedOf (first.catalogue);
    EXPECT_GE (issued, 1);
    EXPECT_EQ (mirapp::issuedOf (mirapp::fetchCatalogue (issued).catalogue), issued);

    // A changed catalogue is a newer one; the key and the count outlive a restart.
    ASSERT_TRUE (catalogue.appendText ("\n"));
    store.start (content.folder.getFullPathName());
    const auto changed = mirapp::fetchCatalogue (issued);
    ASSERT_EQ (changed.error, "");
    EXPECT_EQ (mirapp::issuedOf (changed.catalogue), issued + 1);

    store.start (content.folder.getFullPathName(), { "--unsigned" });
    EXPECT_EQ (mirapp::fetchCatalogue().error, mirapp::notSignedCatalogue);
}

TEST (DevStore, ARateServesFilesSlowlyWholeAndOnlyFromItsFilesFolder)
{
    DevStore store;
    store.start (MIRELUND_DEMO_CONTENT, { "--files-rate", "4000" });
    const auto files = juce::File (MIRELUND_DEMO_CONTENT).getChildFile ("files");
    const auto name = juce::String ("AuroraReverb-1.4.2-linux.zip");
    ASSERT_GT (files.getChildFile (name).getSize(), 2000000); // a few megabytes, to watch it arrive

    const auto target = store.storeData.folder.getChildFile ("got.zip");
    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_EQ (mirapp::downloadWithFraction (store.address + "/files/" + name, target, nullptr), "");
    // At 4,000 kB/s two megabytes cannot arrive in much under half a second.
    EXPECT_GE ((int) (juce::Time::getMillisecondCounter() - started), 450);
    juce::MemoryBlock got, expected;
    target.loadFileAsData (got);
    files.getChildFile (name).loadFileAsData (expected);
    EXPECT_TRUE (got == expected);

    // Nothing but a file of the folder itself.
    for (const auto* path : { "/files/..%2Fcatalog.json", "/files/%2E%2E", "/files/missing.zip", "/files/" })
        EXPECT_NE (mirapp::downloadWithFraction (store.address + path,
                       store.storeData.folder.getChildFile ("x"), nullptr),
            "")
            << path;
}

TEST (DevStore, ThePublishingCheckNamesWhatACustomerWouldHit)
{
    mirtest::TempFolder content;
    const auto files = content.folder.getChildFile ("files");
    ASSERT_TRUE (files.createDirectory().wasOk());
    ASSERT_TRUE (files.getChildFile ("a.zip").replaceWithText ("an installer"));
    const juce::String sum = "c8d1d4ff3f9cb4e37ee7e8aa8b8e4bc0bb09b42dd0ec1d17a1bb27e4e6e76c7b";
    ASSERT_TRUE (files.getChildFile ("not-a-picture.png").replaceWithText ("<html>"));
    // The smallest PNG head that says 4096 x 1 pixels: over the side limit.
    const unsigned char wide[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
        'R', 0, 0, 0x10, 0, 0, 0, 0, 1, 8, 6, 0, 0, 0 };
    ASSERT_TRUE (files.getChildFile ("wide.png").replaceWithData (wide, sizeof (wide)));

    const auto realSum = [&]
    {
        juce::ChildProcess sha;
        sha.start (juce::StringArray { "sha256sum", files.getChildFile ("a.zip").getFullPathName() });
        return sha.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
    }();
    ASSERT_EQ (realSum.length(), 64);

    const auto catalogue = [&] (const juce::String& product, const juce::String& issued = "\"issued\": 3, ")
    { return "{" + issued + "\"products\": [" + product + "]}"; };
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
        juce::int64 lastIssued = 0;
    };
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
            "Ready to publish.", 0 },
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
        ASSERT_TRUE (content.folder.getChildFile ("catalog.json").replaceWithText (c.catalogue));
        juce::ChildProcess check;
        ASSERT_TRUE (check.start (juce::StringArray { MIRELUND_DEVSTORE, "check",
            content.folder.getFullPathName(), "--last-issued", juce::String (c.lastIssued) }));
        const auto output = check.readAllProcessOutput();
        ASSERT_TRUE (check.waitForProcessToFinish (10000));
        EXPECT_EQ ((int) check.getExitCode(), c.exitCode) << output;
        EXPECT_TRUE (output.contains (c.line)) << output;
    }
}

TEST (DevStore, HundredsOfHalfOpenConnectionsDelayNoSignInAndTooManyHeaderLinesAreRefused)
{
    DevStore store;
    ASSERT_EQ (mirapp::registerAccount ("ana@example.com", "password1").error, "");
    const auto port = store.address.fromLastOccurrenceOf (":", false, false).getIntValue();

    // What a sign-in costs on this machine (its password hash takes most of it; far more under
    // ThreadSanitizer), so that only a wait behind the others counts below.
    const auto alone = juce::Time::getMillisecondCounterHiRes();
    ASSERT_EQ (mirapp::signIn ("ana@example.com", "password1").error, "");
    const auto aloneTook = juce::Time::getMillisecondCounterHiRes() - alone;

    // Clients that connect and stop part way through their request head.
    juce::OwnedArray<juce::StreamingSocket> halfOpen;
    for (int i = 0; i < 300; ++i)
    {
        auto* client = halfOpen.add (new juce::StreamingSocket());
        ASSERT_TRUE (client->connect ("127.0.0.1", port, 2000)) << i;
        const std::string start = "POST /api/account/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ (client->write (start.data(), (int) start.size()), (int) start.size());
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto signedIn = mirapp::signIn ("ana@example.com", "password1");
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_EQ (signedIn.error, "");
#if ! defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer each of the store's 300 threads costs milliseconds to start, so only
    // the answer itself counts there.
    EXPECT_LT (took, aloneTook + 1000.0) << "a sign-in waited behind the half-open connections";
#else
    juce::ignoreUnused (took, aloneTook);
#endif

    const auto headWith = [port] (int lines)
    {
        juce::StreamingSocket client;
        EXPECT_TRUE (client.connect ("127.0.0.1", port, 2000));
        std::string head = "GET /api/catalog HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (int i = 0; i < lines; ++i)
            head += "X-Filler-" + std::to_string (i) + ": x\r\n";
        head += "\r\n";
        client.write (head.data(), (int) head.size());
        char status[12] = {};
        client.read (status, (int) sizeof (status), true);
        return std::string (status, sizeof (status));
    };
    EXPECT_EQ (headWith (90), "HTTP/1.1 200");
    EXPECT_EQ (headWith (1000), "HTTP/1.1 431");
}
