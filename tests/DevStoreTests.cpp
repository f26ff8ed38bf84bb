#include "TestSupport.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"
#include "store/Downloader.h"
#include "store/StoreClient.h"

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
        const auto target =
            store.storeData.folder.getChildFile ("got").getChildFile (mirapp::downloadFileName (url, "x"));
        ASSERT_EQ (mirapp::download (url, target, nullptr), "") << url;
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
    ASSERT_TRUE (mirapp::writeTextFile (mirapp::trustedKeysFile(), publicKey.loadFileAsString()));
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
    ASSERT_EQ (mirapp::download (store.address + "/files/" + name, target, nullptr), "");
    // At 4,000 kB/s two megabytes cannot arrive in much under half a second.
    EXPECT_GE ((int) (juce::Time::getMillisecondCounter() - started), 450);
    juce::MemoryBlock got, expected;
    target.loadFileAsData (got);
    files.getChildFile (name).loadFileAsData (expected);
    EXPECT_TRUE (got == expected);

    // Nothing but a file of the folder itself.
    for (const auto* path : { "/files/..%2Fcatalog.json", "/files/%2E%2E", "/files/missing.zip", "/files/" })
        EXPECT_NE (
            mirapp::download (store.address + path, store.storeData.folder.getChildFile ("x"), nullptr), "")
            << path;
}
