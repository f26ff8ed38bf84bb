// The trusted keys file in every form a damaged or planted file takes, and catalogues signed with
// the real minisign tool, as a vendor signs them for a static host.

#include "HttpTestServer.h"
#include "TestFolders.h"
#include "data/DataFolder.h"
#include "store/CatalogueCache.h"
#include "store/CatalogueSignature.h"
#include "store/StoreClient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using mirtest::HttpTestServer;
using mirtest::ScopedDataFolder;

namespace
{
/** Runs minisign with args; its output when it ends with 0, else a failure of the test. */
juce::String minisign (juce::StringArray args)
{
    // args is this function's own copy, so the caller's list stays as it was.
    args.insert (0, "minisign");
    juce::ChildProcess tool;
    if (! tool.start (args))
    {
        ADD_FAILURE() << "minisign could not be started (scripts/deps.sh installs it)";
        return {};
    }
    // Reading comes before waiting: it drains the pipe until the tool closes it. The other way
    // round, a tool with much to say could block on a full pipe and never finish.
    const auto output = tool.readAllProcessOutput();
    EXPECT_TRUE (tool.waitForProcessToFinish (10000));
    EXPECT_EQ (tool.getExitCode(), 0u) << args.joinIntoString (" ") << "\n" << output;
    return output;
}

/** A key pair made by minisign, with no password, in a folder of its own. */
struct MinisignKey
{
    explicit MinisignKey (const juce::File& folder)
        : publicFile (folder.getChildFile ("key.pub"))
        , secretFile (folder.getChildFile ("key.secret"))
    {
        folder.createDirectory();
        // -W makes a key without a password, so neither this call nor a later signing stops at a
        // prompt nobody answers. -f overwrites a pair that is already there.
        minisign (
            { "-G", "-f", "-W", "-p", publicFile.getFullPathName(), "-s", secretFile.getFullPathName() });
    }

    /** minisign's signature file for bytes: pre-hashed unless legacy. */
    std::string sign (const std::string& bytes, bool legacy = false,
        const juce::String& comment = "issued 5") const
    {
        // Both file names are fixed, so each call overwrites the last one's files. The signature
        // is returned as text, which is why a test can hold several signatures from one key. Two
        // threads must not sign with the same key at once.
        const auto message = publicFile.getSiblingFile ("message");
        const auto signature = publicFile.getSiblingFile ("message.minisig");
        message.replaceWithData (bytes.data(), bytes.size());
        juce::StringArray args { "-S", "-s", secretFile.getFullPathName(), "-m", message.getFullPathName(),
            "-x", signature.getFullPathName(), "-t", comment };
        if (legacy)
            args.add ("-l");
        minisign (args);
        return signature.loadFileAsString().toStdString();
    }

    /** The public key file's text, as minisign wrote it. */
    std::string publicText() const { return publicFile.loadFileAsString().toStdString(); }

    juce::File publicFile, secretFile;
};

// For 5 this gives {"issued": 5, "products": [...]}. The tests look up "Aurora" in it to change
// one byte, so that name has to stay in the text.
std::string catalogueIssued (int issued)
{
    return R"({"issued": )" + std::to_string (issued)
           + R"(, "products": [{"id": "aurora", "name": "Aurora Reverb"}]})";
}

/** A store that serves a catalogue, with extra head lines, and, when it has one, its detached
    signature. */
struct DetachedStore
{
    // Both handlers are in place before the server starts. They read the strings under the lock
    // because serve() can replace them from the test's thread.
    DetachedStore()
    {
        server.on ("/api/catalog",
            [this] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
            {
                const std::lock_guard<std::mutex> guard (lock);
                // Written by hand so that extraHead can add whole head lines; each line in it must
                // end with \r\n or it would run into Content-Length.
                answer.write ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extraHead
                              + "Content-Length: " + std::to_string (body.size())
                              + "\r\nConnection: close\r\n\r\n" + body);
            });
        server.on ("/api/catalog.minisig",
            [this] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
            {
                const std::lock_guard<std::mutex> guard (lock);
                ++signatureRequests;
                // An empty signature stands for a store that has none, and the answer is a 404.
                if (signature.empty())
                    answer.send (404, "text/plain", "not found");
                else
                    answer.send (200, "application/octet-stream", signature);
            });
        server.start();
        mirtest::pointStoreAt (server.url());
    }

    // Swaps all three strings under one lock, but a client fetches body and signature in two
    // requests. Called between those, it would pair an old body with a new signature, so call it
    // between whole fetches.
    void serve (std::string newBody, std::string newSignature, std::string newExtraHead = {})
    {
        const std::lock_guard<std::mutex> guard (lock);
        body = std::move (newBody);
        signature = std::move (newSignature);
        extraHead = std::move (newExtraHead);
    }

    std::mutex lock;
    std::string body, signature, extraHead;
    // Atomic because the tests read it without taking the lock.
    std::atomic<int> signatureRequests { 0 };
    // Declared last so that it is destroyed first, while the mutex and strings its handlers use
    // still exist.
    HttpTestServer server;
};

/** A data folder that trusts a vendor's minisign key, and a store that serves beside it. */
struct TrustedVendor
{
    TrustedVendor()
    {
        // The members are built before this body runs, so the key pair exists by the time its
        // public half is written to the trusted keys file.
        EXPECT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), vendor.publicText()));
    }

    // The order matters: vendor's initializer asks data for its folder, and destruction in reverse
    // takes the store down before the folder. The tests also unpack these members by position, as
    // data, vendor, store.
    ScopedDataFolder data;
    MinisignKey vendor { data.folder().getChildFile ("vendor") };
    DetachedStore store;
};

/** The text with one of its lines (counted from 0) replaced. */
std::string replaceLine (const std::string& text, int line, const std::string& with)
{
    auto lines = juce::StringArray::fromLines (juce::String (text));
    lines.set (line, juce::String (with));
    return lines.joinIntoString ("\n").toStdString();
}
} // namespace

TEST (TrustedKeys, AKeysFileThatCannotBeUsedRefusesEveryCatalogueAndOnlyAnAbsentOneAddsNothing)
{
    ScopedDataFolder data;
    const MinisignKey vendor (data.folder().getChildFile ("vendor-keys"));
    const auto minisignPublic = vendor.publicText();
    const auto bareKey = std::string ("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    // 700 lines of 65 bytes make 45500 bytes, which the reader must still accept as a usable file.
    std::string comments;
    for (int i = 0; i < 700; ++i)
        comments += "# an operator's note about one of the keys below, kept for later\n";

    // ok is left empty, and the checks below take an empty problem to mean that the file can be
    // used.
    const juce::String ok, unreadable = mirapp::unreadableKeysFile, junk = mirapp::keysFileWithJunk,
                           none = mirapp::keysFileWithoutKey;

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> plant;
        juce::String problem;
        size_t keys; // when there is no problem
    };
    // Returns a function that plants the text, holding its own copy because it runs long after
    // this call. An ASSERT that fails inside a planter leaves only the planter, and the case goes
    // on.
    const auto text = [] (std::string t)
    {
        // replaceWithData deletes the file for no bytes.
        return [t] (const juce::File& f)
        { ASSERT_TRUE (t.empty() ? f.create().wasOk() : f.replaceWithData (t.data(), t.size())); };
    };
    const auto link = [] (const char* target)
    {
        return [target] (const juce::File& f)
        { ASSERT_EQ (::symlink (target, f.getFullPathName().toRawUTF8()), 0); };
    };

    // Dropping 4 of the bare key's 44 characters leaves well-formed base64 for 29 bytes instead of
    // 32. The NUL is built with std::string (1, '\0') because a literal would end there. Opening a
    // FIFO that has no writer can block for ever and /dev/zero has no end, so a reader that merely
    // opened the path and read to the end would hang on either.
    const Case cases[] = {
        { "absent", [] (const juce::File&) {}, ok, 0 },
        { "a bare key", text (bareKey + "\n"), ok, 1 },
        { "minisign's public key file", text (minisignPublic), ok, 1 },
        { "a key and 700 comment lines", text (comments + bareKey + "\n"), ok, 1 },
        { "two keys of both forms", text ("# old\n" + bareKey + "\n" + minisignPublic), ok, 2 },
        { "empty", text (""), none, 0 },
        { "comments only", text ("# nothing yet\n\nuntrusted comment: none\n"), none, 0 },
        { "a junk line after a key", text (bareKey + "\nnot-a-key\n"), junk, 1 },
        { "a key of the wrong length", text (bareKey.substr (4) + "\n"), junk, 0 },
        { "over the cap", text (bareKey + "\n" + std::string (mirapp::readLimit::trustedKeys, '#')),
            unreadable, 0 },
        { "a NUL hiding the rest", text (bareKey + "\n" + std::string (1, '\0') + "junk\n"), unreadable, 0 },
        { "not UTF-8", text (bareKey + "\n# \xff\xfe\n"), unreadable, 0 },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); }, unreadable,
            0 },
        { "a FIFO",
            [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); },
            unreadable, 0 },
        { "a link to /dev/zero", link ("/dev/zero"), unreadable, 0 },
        { "a link to nowhere", link ("/nonexistent/trusted-keys.txt"), unreadable, 0 },
    };

    DetachedStore store;
    store.serve (catalogueIssued (5), {});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = mirtest::data().trustedKeysFile();
        // Clears what the case before planted, which may be a folder; symlink and mkfifo would
        // fail on a path that exists.
        file.deleteRecursively();
        c.plant (file);

        const auto trusted = mirapp::trustedStoreKeys (mirtest::data());
        EXPECT_EQ (trusted.problem, c.problem);
        if (c.problem.isEmpty())
        {
            EXPECT_EQ (trusted.keys.size(), c.keys);
        }

        // Unsigned, the catalogue is taken only when no key is asked for at all.
        const auto reply = mirapp::fetchCatalogue (mirtest::data());
        // A problem with the file comes first and is reported as it stands. Otherwise one key is
        // enough to demand a signature: "a bare key" expects notSignedCatalogue, while "absent"
        // has no key and expects the catalogue.
        const auto expected = c.problem.isNotEmpty() ? c.problem
                              : c.keys > 0           ? juce::String (mirapp::notSignedCatalogue)
                                                     : ok;
        EXPECT_EQ (reply.error, expected);
        EXPECT_EQ (reply.catalogue.isObject(), expected.isEmpty());
    }
}

TEST (TrustedKeys, ACatalogueCountsAsSignedOnlyByAWholeMinisignSignatureOfATrustedKey)
{
    ScopedDataFolder data;
    const MinisignKey vendor (data.folder().getChildFile ("vendor")),
        other (data.folder().getChildFile ("other"));
    ASSERT_TRUE (
        mirapp::writeTextFile (mirtest::data().trustedKeysFile(), "# the vendor\n" + vendor.publicText()));

    const auto body = catalogueIssued (5);
    auto changed = body;
    // Turning the "A" into "a" keeps the length and leaves valid JSON, so only the signature can
    // tell the two bodies apart.
    changed[changed.find ("Aurora")] = 'a';
    const auto prehashed = vendor.sign (body), legacy = vendor.sign (body, true);
    // Makes sure that the two signatures really are of different kinds. Two base64 characters
    // cover the first 12 bits: "ED" (45 44 in hex) gives 17 and 20, which are R and U, and "Ed"
    // (45 64) gives 17 and 22, which are R and W.
    ASSERT_EQ (juce::StringArray::fromLines (prehashed)[1].substring (0, 2), "RU"); // "ED"
    ASSERT_EQ (juce::StringArray::fromLines (legacy)[1].substring (0, 2), "RW");    // "Ed"

    const juce::String ok, notSigned = mirapp::notSignedCatalogue, older = mirapp::olderCatalogue;
    struct Case
    {
        const char* name;
        std::string body, signature, extraHead;
        // The issue number of the catalogue the caller already shows. The body says 5, so 6 makes
        // it older and 0 lets it pass.
        juce::int64 shownIssued;
        juce::String error;
    };
    // Most cases spoil one part of a good signature. The global signature covers the trusted
    // comment, so changing either line alone must fail. "huge" adds as many newlines as the whole
    // size limit to a valid signature, which puts it over. With a Mirelund-Signature header the
    // good detached signature must not be used as a fallback.
    const Case cases[] = {
        { "pre-hashed (minisign's default)", body, prehashed, "", 0, ok },
        { "legacy", body, legacy, "", 0, ok },
        { "with Windows line ends", body, juce::String (prehashed).replace ("\n", "\r\n").toStdString(), "",
            0, ok },
        { "another key", body, other.sign (body), "", 0, notSigned },
        { "a byte changed", changed, prehashed, "", 0, notSigned },
        { "the trusted comment changed", body, replaceLine (prehashed, 2, "trusted comment: issued 9"), "", 0,
            notSigned },
        { "the global signature of another comment", body,
            replaceLine (prehashed, 3,
                juce::StringArray::fromLines (vendor.sign (body, false, "x"))[3].toStdString()),
            "", 0, notSigned },
        { "cut short", body, prehashed.substr (0, prehashed.size() / 2), "", 0, notSigned },
        { "no base64", body, replaceLine (prehashed, 1, "!!not base64!!"), "", 0, notSigned },
        { "no untrusted comment line", body, prehashed.substr (prehashed.find ('\n') + 1), "", 0, notSigned },
        { "huge", body, prehashed + std::string (mirapp::maxDetachedSignatureBytes, '\n'), "", 0, notSigned },
        { "missing", body, "", "", 0, notSigned },
        { "a header signature is what counts when there is one", body, prehashed,
            "Mirelund-Signature: ed25519 AAAA\r\n", 0, notSigned },
        { "older than the one shown", body, prehashed, "", 6, older },
    };

    DetachedStore store;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.serve (c.body, c.signature, c.extraHead);

        const auto reply = mirapp::fetchCatalogue (mirtest::data(), c.shownIssued);
        EXPECT_EQ (reply.error, c.error);
        EXPECT_EQ (reply.catalogue.isObject(), c.error.isEmpty());
    }
}

TEST (TrustedKeys, AnUnchangedCatalogueIsNotCheckedAgain)
{
    TrustedVendor trusted;
    // Binds by position to the members in the order they are declared, and by reference, so
    // serve() acts on the live store.
    auto& [data, vendor, store] = trusted;
    const auto body = catalogueIssued (5);
    store.serve (body, vendor.sign (body), "ETag: \"v5\"\r\n");

    const auto first = mirapp::fetchCatalogue (mirtest::data());
    ASSERT_EQ (first.error, "");
    EXPECT_EQ (first.validator.etag, "\"v5\"");
    EXPECT_EQ (store.signatureRequests, 1);

    // Takes over the path for the second fetch. A request without the stored ETag gets a 500,
    // which would show up as an error below.
    store.server.on ("/api/catalog",
        [] (const HttpTestServer::Request& request, HttpTestServer::Answer& answer)
        {
            if (request.header ("If-None-Match") == "\"v5\"")
                answer.write ("HTTP/1.1 304 Not Modified\r\nETag: \"v5\"\r\nConnection: close\r\n\r\n");
            else
                answer.send (500, "text/plain", "asked without the validator");
        });
    const auto second = mirapp::fetchCatalogue (mirtest::data(), 5, first.validator);
    EXPECT_EQ (second.error, "");
    EXPECT_TRUE (second.unchanged);
    // Still 1 after the second fetch: a 304 brings no new bytes to check, so the signature isn't
    // asked for again.
    EXPECT_EQ (store.signatureRequests, 1);
}

TEST (TrustedKeys, AKeptCatalogueKeepsItsDetachedSignatureAndIsCheckedWithIt)
{
    TrustedVendor trusted;
    auto& [data, vendor, store] = trusted;
    const auto body = catalogueIssued (5);
    store.serve (body, vendor.sign (body));
    const auto reply = mirapp::fetchCatalogue (mirtest::data());
    ASSERT_EQ (reply.error, "");
    ASSERT_TRUE (mirapp::writeCatalogueCache (reply.answer, mirtest::data()));
    // The cache must hold the exact bytes served, because the signature covers bytes; the same
    // JSON written out afresh would no longer match it.
    EXPECT_EQ (mirtest::readBytes (mirtest::data().catalogueCacheFile()), body);
    // Signing again gives the same text, since Ed25519 signatures are deterministic and the
    // comment is the same, so the two can be compared byte for byte.
    EXPECT_EQ (mirtest::readBytes (mirapp::catalogueSignatureCacheFile (mirtest::data())),
        vendor.sign (body));

    // Reading back succeeds only with the signature stored beside the catalogue, as the trusted
    // key is still in place.
    EXPECT_EQ (mirapp::issuedOf (mirapp::readCatalogueCache (mirtest::data()).catalogue), 5);

    auto edited = body;
    edited[edited.find ("Aurora")] = 'a';
    // Only the catalogue file changes and its signature file stays, so the pair no longer matches.
    // The read must then give no catalogue and name the problem.
    ASSERT_TRUE (mirtest::data().catalogueCacheFile().replaceWithData (edited.data(), edited.size()));
    const auto cached = mirapp::readCatalogueCache (mirtest::data());
    EXPECT_TRUE (cached.catalogue.isVoid());
    EXPECT_EQ (cached.problem, mirapp::unsignedCache);
}
