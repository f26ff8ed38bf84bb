/*
 * Checks which catalogues are accepted by serving crafted HTTP answers from a local server to
 * fetchCatalogue and, for the issue number alone, by calling issuedOf and issuedIn directly. In
 * the fetching tests a fresh data folder comes first, then the keys file if the case has one, then
 * a server whose handler is set before it starts, and last the store address that fetchCatalogue
 * will ask. Signatures are made over the body's bytes with keys created in the test, so what a
 * case changes between signing and sending decides the error expected.
 */
#include "HttpTestServer.h"
#include "SigningKey.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "store/CatalogueSignature.h"
#include "store/StoreClient.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sodium.h>

using mirtest::HttpTestServer;
using mirtest::ScopedDataFolder;

namespace
{
using StoreKey = mirtest::SigningKey;

std::string catalogueIssued (int issued)
{
    return R"({"issued": )" + std::to_string (issued)
           + R"(, "products": [{"id": "aurora", "name": "Aurora Reverb"}]})";
}
} // namespace

TEST (CatalogueSignature, OnlyACatalogueTheTrustedKeySignedAndNoOlderOneIsUsed)
{
    // The vendor key is trusted wherever a keys file is written; the other one makes well-formed
    // signatures that fail only because nobody trusts it, except in the case that lists both.
    const StoreKey vendor, other;
    const auto body = catalogueIssued (5);
    // Signs the original body whatever the case sends, which is what makes the changed body a
    // mismatch.
    const auto signedBy = [&] (const StoreKey& key)
    { return "Mirelund-Signature: ed25519 " + key.signatureOf (body); };
    auto changed = body;
    // The search is case-sensitive, so it skips the id "aurora" and hits the name. Swapping one
    // letter keeps the length and the JSON valid, leaving the signature as the only thing that can
    // fail.
    changed[changed.find ("Aurora")] = 'a';
    // Encoded as proper base64 later, so it decodes well and is refused for its length: 63 bytes
    // where Ed25519 needs 64.
    const std::string shortSignature (crypto_sign_BYTES - 1, 'x');

    // An empty error means the catalogue was accepted.
    const juce::String notSigned = mirapp::notSignedCatalogue, older = mirapp::olderCatalogue, ok;

    struct Case
    {
        const char* name;
        std::string trustedKeys; // trusted-keys.txt; none when empty
        // Header lines without their line ending, which the handler adds; a list, so a case can
        // send none or the same one twice.
        std::vector<std::string> headers;
        std::string body;
        // The issue number already on show, passed to fetchCatalogue as the floor. The body is
        // numbered 5, so with a trusted key 6 is refused while 5 and 4 pass.
        juce::int64 shownIssued;
        juce::String error;
    };
    // Without a keys file neither signature nor age counts: number 5 is accepted although 9 was
    // shown. With one, exactly one valid header is needed, so two good copies are refused, and a
    // single junk line spoils the whole file even beside the right key.
    const Case cases[] = {
        { "no key trusted, no signature", "", {}, body, 0, ok },
        { "no key trusted, an older catalogue", "", {}, body, 9, ok },
        { "signed by the trusted key", vendor.publicLine(), { signedBy (vendor) }, body, 0, ok },
        { "no signature", vendor.publicLine(), {}, body, 0, notSigned },
        { "signed by another key", vendor.publicLine(), { signedBy (other) }, body, 0, notSigned },
        { "one byte changed after signing", vendor.publicLine(), { signedBy (vendor) }, changed, 0,
            notSigned },
        { "a signature that is no base64", vendor.publicLine(),
            { "Mirelund-Signature: ed25519 !!not base64!!" }, body, 0, notSigned },
        { "a signature one byte short", vendor.publicLine(),
            { "Mirelund-Signature: ed25519 "
                + StoreKey::base64 (shortSignature.data(), shortSignature.size()) },
            body, 0, notSigned },
        { "another kind of signature", vendor.publicLine(),
            { "Mirelund-Signature: rsa " + vendor.signatureOf (body) }, body, 0, notSigned },
        { "the header twice", vendor.publicLine(), { signedBy (vendor), signedBy (vendor) }, body, 0,
            notSigned },
        { "an older catalogue", vendor.publicLine(), { signedBy (vendor) }, body, 6, older },
        { "the same catalogue again", vendor.publicLine(), { signedBy (vendor) }, body, 5, ok },
        { "a newer catalogue", vendor.publicLine(), { signedBy (vendor) }, body, 4, ok },
        { "one of two trusted keys", other.publicLine() + "\n" + vendor.publicLine(), { signedBy (vendor) },
            body, 0, ok },
        { "comments and blank lines around the key", "# the vendor\n\n  " + vendor.publicLine() + "  \n",
            { signedBy (vendor) }, body, 0, ok },
        { "a byte-order mark before the key, as some editors write", "\xef\xbb\xbf" + vendor.publicLine(),
            { signedBy (vendor) }, body, 0, ok },
        { "a mistyped key refuses even a signed catalogue", vendor.publicLine() + "\nnot-a-key",
            { signedBy (vendor) }, body, 0, mirapp::keysFileWithJunk },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case, so that no keys file is left over from the one before.
        ScopedDataFolder data;
        // Empty stands for no file at all, not for an empty file.
        if (! c.trustedKeys.empty())
        {
            ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), c.trustedKeys));
        }

        HttpTestServer server;
        server.on ("/api/catalog",
            [&c] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
            {
                std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                for (const auto& line : c.headers)
                    head += line + "\r\n";
                // The length is taken from the body really sent, so the altered one still arrives
                // whole and is judged by its signature, not as a broken transfer.
                answer.write (head + "Content-Length: " + std::to_string (c.body.size())
                              + "\r\nConnection: close\r\n\r\n" + c.body);
            });
        server.start();
        mirtest::pointStoreAt (server.url());

        const auto reply = mirapp::fetchCatalogue (mirtest::data(), c.shownIssued);
        EXPECT_EQ (reply.error, c.error);
        // A refused catalogue must not come back along with its error.
        EXPECT_EQ (reply.catalogue.isObject(), c.error.isEmpty());
        if (c.error.isEmpty())
        {
            EXPECT_EQ (mirapp::issuedOf (reply.catalogue), 5);
        }
    }
}

// The signature here is valid, so the refusal has to come from the content: "[]" is sound JSON but
// not an object. The error must therefore be the one for an unreadable answer, not the one for a
// missing signature.
TEST (CatalogueSignature, ASignedAnswerThatIsNoCatalogueIsStillUnreadable)
{
    const StoreKey vendor;
    ScopedDataFolder data;
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), vendor.publicLine()));

    HttpTestServer server;
    server.on ("/api/catalog",
        [&vendor] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
        {
            answer.write ("HTTP/1.1 200 OK\r\nMirelund-Signature: ed25519 " + vendor.signatureOf ("[]")
                          + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]");
        });
    server.start();
    mirtest::pointStoreAt (server.url());

    EXPECT_EQ (mirapp::fetchCatalogue (mirtest::data()).error, mirapp::unreadableAnswer);
}

// Covers the reader that takes parsed JSON. Whatever is not a whole number, or not in an object,
// reads as 0, the same as no number. 8589934592 is 2 to the power 33 and shows that 64 bits are
// kept.
TEST (CatalogueSignature, IssuedCountsOnlyAsAWholeNumber)
{
    struct Case
    {
        const char* json;
        juce::int64 issued;
    };
    const Case cases[] = { { R"({"issued": 7})", 7 }, { R"({"issued": 8589934592})", 8589934592 },
        { R"({"issued": "7"})", 0 }, { R"({"issued": 7.5})", 0 }, { R"({})", 0 }, { "[]", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (mirapp::issuedOf (juce::JSON::parse (c.json)), c.issued);
    }
}

// Covers the reader that takes raw bytes and tells three outcomes apart: the number, 0 when the
// top level has no issued, and nullopt when it has one that cannot be used.
TEST (CatalogueSignature, IssuedIsReadFromTheBytesAndOnlyAsAWholeNumberThatFits)
{
    struct Case
    {
        const char* json;
        std::optional<juce::int64> issued;
    };
    // The limit is exact: 9223372036854775807 is read and one more is refused. 1e3 is refused
    // although it equals 1000, an issued inside a product is ignored, and a repeated key is
    // refused when its second value does not fit.
    const Case cases[] = {
        { R"({"issued": 7, "products": []})", 7 },
        { R"({"issued": 9223372036854775807})", std::numeric_limits<juce::int64>::max() },
        { R"({"issued": 9223372036854775808})", std::nullopt },
        { R"({"issued": 99999999999999999999})", std::nullopt },
        { R"({"issued": -5})", std::nullopt },
        { R"({"issued": 7.5})", std::nullopt },
        { R"({"issued": 1e3})", std::nullopt },
        { R"({"issued": "7"})", std::nullopt },
        { R"({"issued": [7]})", std::nullopt },
        { R"({"products": []})", 0 },
        { R"({"products": [{"issued": 99999999999999999999}], "note": ""issued": 3"})", 0 },
        { R"({"issued": 99999999999999999999})", std::nullopt },
        { R"({"issued": 3, "issued": 99999999999999999999})", std::nullopt },
        { "{\"issued\"\n :\t 12 }", 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // The block leaves out the terminating zero. Comparing optionals keeps a 0 from passing as
        // nullopt.
        EXPECT_EQ (mirapp::issuedIn (juce::MemoryBlock (c.json, std::strlen (c.json))), c.issued);
    }
}

// The catalogues here are all properly signed, so these refusals come from the checks on the
// number and on the store named.
TEST (CatalogueSignature, ASignedCatalogueMustBeNumberedAsItFitsAndBelongToTheStoreAsked)
{
    const StoreKey vendor;
    struct Case
    {
        const char* name;
        std::string body; // "BASE" is the store's address
        juce::String error;
    };
    const juce::String unreadableIssued = mirapp::unreadableIssued, another = mirapp::anotherStoresCatalogue;
    // A store name may be left out, but if present it must be text that matches the address asked.
    // Upper-case "HTTP" and a trailing slash still match.
    const Case cases[] = {
        { "issued beyond 64 bits", R"({"issued": 99999999999999999999, "products": []})", unreadableIssued },
        { "a negative issued", R"({"issued": -3, "products": []})", unreadableIssued },
        { "another store's name", R"({"issued": 5, "store": "https://staging.example.com", "products": []})",
            another },
        { "a store named by a number", R"({"issued": 5, "store": 7, "products": []})", another },
        { "its own store's name", R"({"issued": 5, "store": "BASE", "products": []})", "" },
        { "its own store's name, written otherwise",
            R"({"issued": 5, "store": "HTTP://127.0.0.1:PORT/", "products": []})", "" },
        { "no store named", R"({"issued": 5, "products": []})", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedDataFolder data;
        ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), vendor.publicLine()));
        HttpTestServer server;
        // The address and port are known before the server starts, and they must be filled in
        // before the handler signs the body, or the signature would cover the placeholders.
        const auto body = juce::String (c.body)
                              .replace ("BASE", server.url())
                              .replace ("PORT", juce::String (server.port))
                              .toStdString();
        server.on ("/api/catalog",
            [&] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
            {
                answer.write ("HTTP/1.1 200 OK\r\n" + vendor.headerFor (body) + "\r\nContent-Length: "
                              + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            });
        server.start();
        mirtest::pointStoreAt (server.url());

        EXPECT_EQ (mirapp::fetchCatalogue (mirtest::data()).error, c.error);
    }
}
