/*
 * Checks the store client at the level of HTTP: what it sends, how it turns answers into a result
 * or an error text, and what it refuses to follow or read. The tests call the general request
 * function and the endpoint functions built on it, against servers on the loopback address. Some
 * servers answer through handlers chosen by path, others give one fixed raw answer and keep the
 * raw requests for comparison. The client reads the store's address from a file in the data
 * folder, so each test sets up a temporary folder first, then a server, and then points the store
 * at it. The calls block, so their results and the recorded requests can be read straight
 * afterwards.
 */
#include "HostileServer.h"
#include "HttpTestServer.h"
#include "TestFolders.h"
#include "store/StoreClient.h"

#include <gtest/gtest.h>

using mirtest::HttpTestServer;
using mirtest::ScopedDataFolder;

namespace
{
/** The header lines of a raw request, without the request line. */
juce::StringArray headerLines (const std::string& request)
{
    // Splitting treats CR and LF as separate breaks, which leaves an empty string between any two
    // lines. Those are removed first, so that index 0 is the request line when it is dropped. The
    // order is kept, and the tests compare positions in it.
    const auto head = juce::String (request).upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    auto lines = juce::StringArray::fromTokens (head, "\r\n", "");
    lines.removeEmptyStrings();
    lines.remove (0);
    return lines;
}

juce::String body (const std::string& request)
{
    // Gives an empty string both for a request without a body and for one without the blank line
    // that ends its header.
    return juce::String (request).fromFirstOccurrenceOf ("\r\n\r\n", false, false);
}

int indexStartingWith (const juce::StringArray& lines, const juce::String& prefix)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWithIgnoreCase (prefix))
            return i;
    // Indexing a juce::StringArray with -1 yields an empty string, so a check on a missing header
    // fails with a readable message and does not crash.
    return -1;
}
} // namespace

// An error text in the answer is used whatever the status. Without one, an error status gives a
// general message with its number, and a 200 gives no error. So {"error": 42} becomes "The store
// answered with an error (422)." under a 422, while an error that is no text under a 200 is
// ignored.
TEST (StoreClient, RepliesMapToJsonStatusAndError)
{
    struct Case
    {
        const char* name;
        int status;
        const char* contentType;
        const char* body;
        bool objectExpected;
        const char* error;
    };
    const Case cases[] = {
        { "404 with an HTML page", 404, "text/html", "<html><body>Not here</body></html>", false,
            "The store answered with an error (404)." },
        { "401 with an error text", 401, "application/json", R"({"error": "Wrong e-mail or password."})",
            true, "Wrong e-mail or password." },
        { "200 with an error text", 200, "application/json",
            R"({"error": "The store is closed for maintenance."})", true,
            "The store is closed for maintenance." },
        { "200 with an empty error", 200, "application/json", R"({"error": "", "products": []})", true, "" },
        { "200 with a null error", 200, "application/json", R"({"error": null, "products": []})", true, "" },
        { "200 with a body that is not JSON", 200, "text/plain", "all good, not json", false, "" },
        { "500 without a body", 500, "", "", false, "The store answered with an error (500)." },
        { "422 with an error that is not text", 422, "application/json", R"({"error": 42})", true,
            "The store answered with an error (422)." },
        { "200 with an error that is not text", 200, "application/json", R"({"error": {"code": 1}})", true,
            "" },
        { "503 with an object but no error", 503, "application/json", R"({"retry": true})", true,
            "The store answered with an error (503)." },
    };

    ScopedDataFolder data;
    HttpTestServer server;
    // Gives every case a path of its own, /case0, /case1 and so on, and a copy of its data, so the
    // answer does not depend on the order of the calls.
    for (size_t i = 0; i < std::size (cases); ++i)
        server.on ("/case" + juce::String ((int) i),
            [c = cases[i]] (auto&, auto& answer) { answer.send (c.status, c.contentType, c.body); });
    server.start();
    mirtest::pointStoreAt (server.url());

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto reply = mirapp::call (mirtest::data(), "GET", "/case" + juce::String ((int) i), {}, {});
        EXPECT_EQ (reply.status, c.status);
        EXPECT_EQ (reply.error, juce::String (c.error));
        EXPECT_EQ (reply.json.isObject(), c.objectExpected);
        // Anything but an object is dropped and not passed on as text or a list, so callers have a
        // single form to check for.
        if (! c.objectExpected)
        {
            EXPECT_TRUE (reply.json.isVoid());
        }
    }
}

// Compares the raw text of each request, including the order of the headers: Accept, then
// Authorization if there is a token, then Content-Type if there is a body.
TEST (StoreClient, SendsExactlyTheRequestsTheStoreExpects)
{
    struct Case
    {
        const char* name;
        const char* method;
        juce::var body;
        const char* token;
        const char* requestLine;
        const char* expectedBody; // nullptr: no body and no Content-Type
    };

    // Reference counted: the juce::var objects made from this pointer below share the one object
    // and free it with the last of them, so it must not be deleted here.
    auto* credentials = new juce::DynamicObject();
    credentials->setProperty ("email", "ana@example.com");
    credentials->setProperty ("password", "pass word");

    const Case cases[] = {
        { "GET without token", "GET", {}, "", "GET /api/catalog HTTP/1.1", nullptr },
        { "GET ignores its body and sends the token", "GET", juce::var (credentials), "tok123",
            "GET /api/catalog HTTP/1.1", nullptr },
        { "POST with a void body sends an empty object", "POST", {}, "tok123", "POST /api/catalog HTTP/1.1",
            "{\r\n}" },
        { "POST without token, multi-line JSON", "POST", juce::var (credentials), "",
            "POST /api/catalog HTTP/1.1",
            "{\r\n  \"email\": \"ana@example.com\",\r\n  \"password\": \"pass word\"\r\n}" },
        { "any method but POST is a GET", "post", juce::var (credentials), "", "GET /api/catalog HTTP/1.1",
            nullptr },
    };

    ScopedDataFolder data;
    // This fixed answer goes to every request. Its Content-Length of 2 is the size of "{}", and it
    // has to stay in step with the body.
    HttpTestServer server ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                           "Connection: close\r\n\r\n{}");
    mirtest::pointStoreAt (server.url());

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto reply = mirapp::call (mirtest::data(), c.method, "/api/catalog", c.body, c.token);
        ASSERT_EQ (reply.error, "");
        // One more request for each case. This also shows that none was sent twice, and it makes
        // back() the request of this case.
        ASSERT_EQ (server.requests().size(), i + 1);

        const auto request = server.requests().back();
        EXPECT_EQ (juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false), c.requestLine);

        const auto lines = headerLines (request);
        // Looks for the exact line, while the searches below go by prefix. The colon belongs to
        // the prefix: without it "Accept" would also match Accept-Encoding.
        const int accept = lines.indexOf ("Accept: application/json");
        const int authorization = indexStartingWith (lines, "Authorization:");
        const int contentType = indexStartingWith (lines, "Content-Type:");

        EXPECT_GE (accept, 0);
        EXPECT_EQ (indexStartingWith (lines, "Accept:"), accept); // only our Accept line

        if (*c.token != 0)
        {
            EXPECT_EQ (lines[authorization], "Authorization: Bearer " + juce::String (c.token));
            EXPECT_EQ (authorization, accept + 1);
            // The first and the last occurrence are at the same place, so the header was sent
            // once.
            EXPECT_EQ (lines.joinIntoString ("\n").indexOf ("Authorization"),
                lines.joinIntoString ("\n").lastIndexOf ("Authorization"));
        }
        else
        {
            EXPECT_EQ (authorization, -1);
        }

        if (c.expectedBody != nullptr)
        {
            EXPECT_EQ (lines[contentType], "Content-Type: application/json");
            // Content-Type follows directly on the last header before it, which is Authorization
            // with a token and Accept without one.
            EXPECT_EQ (contentType, (*c.token != 0 ? authorization : accept) + 1);
            EXPECT_EQ (body (request), juce::String (c.expectedBody));
        }
        else
        {
            EXPECT_EQ (contentType, -1);
            EXPECT_EQ (body (request), "");
        }
    }
}

// The address is read from server.txt for each use, and anything unusable in the file falls back
// to the built-in one. Usable text loses the blanks and line breaks around it and its trailing
// slashes, but keeps a path.
TEST (StoreClient, ServerFileChoosesTheBaseAddress)
{
    ScopedDataFolder data;
    HttpTestServer server;
    // Answers any path and sends it back in the JSON, so the test can see how base address and
    // endpoint were joined.
    server.on ("*", [] (const HttpTestServer::Request& request, HttpTestServer::Answer& answer)
        { answer.send (200, "application/json", R"({"path": ")" + request.path.toStdString() + "\"}"); });
    server.start();

    // No file at all.
    data.folder().getChildFile ("server.txt").deleteFile();
    EXPECT_EQ (mirapp::storeBaseAddress (mirtest::data()), "https://store.mirelund.audio");

    struct Case
    {
        juce::String text, base, pathSeen;
    };
    const Case cases[] = {
        { "\n\n  " + server.url ("///") + "  \r\n\n", server.url(), "/api/catalog" },
        { server.url ("/store/"), server.url ("/store"), "/store/api/catalog" },
        { server.url().replace ("http", "HTTP"), "https://store.mirelund.audio", "" },
        { "", "https://store.mirelund.audio", "" },
        { "   \n  ", "https://store.mirelund.audio", "" },
        { "store.example.com", "https://store.mirelund.audio", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.toStdString());
        mirtest::pointStoreAt (c.text);
        EXPECT_EQ (mirapp::storeBaseAddress (mirtest::data()), c.base);

        // An empty pathSeen marks the cases that end at the built-in address. No call is made for
        // them, so the test stays on this machine.
        if (c.pathSeen.isNotEmpty())
        {
            const auto reply = mirapp::call (mirtest::data(), "GET", "/api/catalog", {}, {});
            EXPECT_EQ (reply.error, "");
            EXPECT_EQ (reply.json["path"].toString(), c.pathSeen);
        }
    }

    // Removing the file takes effect at the next request, without a restart.
    data.folder().getChildFile ("server.txt").deleteFile();
    EXPECT_EQ (mirapp::storeBaseAddress (mirtest::data()), "https://store.mirelund.audio");
}

// Status 0 stands for no HTTP answer at all, which tells this failure from an error that the store
// itself reported.
TEST (StoreClient, NothingListeningMeansTheStoreCannotBeReached)
{
    ScopedDataFolder data;

    mirtest::pointStoreAt ("http://127.0.0.1:" + juce::String (mirtest::unusedLoopbackPort()));
    const auto reply = mirapp::call (mirtest::data(), "POST", "/api/account/login", {}, {});

    EXPECT_EQ (reply.error, "Could not reach the Mirelund store: check the internet connection.");
    EXPECT_TRUE (reply.json.isVoid());
    EXPECT_EQ (reply.status, 0);
}

// A body cut short counts as no answer, even though part of it arrived, and one that is too large
// is reported as unreadable. A complete body that is not a usable object gives no error at this
// level, only a void result. The endpoint functions turn that into an error.
TEST (StoreClient, AnswersThatAreCutOrNotWhatWasAskedForAreNeverTakenWhole)
{
    ScopedDataFolder data;
    mirtest::HostileServer hostile;
    mirtest::pointStoreAt (hostile.url ({}));

    const juce::String noAnswer = "Could not reach the Mirelund store: check the internet connection.";
    const juce::String unreadable = "The Mirelund store sent an answer that could not be read.";

    struct Case
    {
        const char* name;
        const char* path;
        juce::String error;
        bool object;
        bool compressed = false;
    };
    // The limit of 32 MiB counts decoded bytes as well: the last case decodes to 40 MiB and is
    // refused however little came over the wire. The endless body has to be stopped by the limit,
    // as it would never finish by itself. The two nesting cases show that depth is limited, but
    // not below 256.
    const Case cases[] = {
        { "a chunked body without its end", "/chunked-cut", noAnswer, false },
        { "a body shorter than its length", "/length-cut", noAnswer, false },
        { "a portal's page with 200", "/html", "", false },
        { "JSON null", "/null", "", false },
        { "bytes that are not UTF-8", "/not-utf8", "", false },
        { "nesting 100,000 deep", "/deep", "", false },
        { "nesting 256 deep", "/deep-enough", "", true },
        { "over 32 MiB", "/oversize", unreadable, false },
        { "a body without end", "/endless", unreadable, false },
        { "compressed", "/gzip-whole", "", true, true },
        { "compressed, 40 MiB once decoded", "/gzip-bomb", unreadable, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::CallExtras extras;
        // Compression is asked for call by call, so the other cases run without it.
        extras.compressed = c.compressed;
        const auto reply = mirapp::call (mirtest::data(), "GET", c.path, {}, {}, extras);
        EXPECT_EQ (reply.error, c.error);
        EXPECT_EQ (reply.json.isObject(), c.object);
        if (! c.object)
        {
            EXPECT_TRUE (reply.json.isVoid());
        }
    }
}

// A redirect is followed only for a GET and only within the store's own origin. The refusal of a
// POST does not depend on where the redirect leads, since following it could mean sending the body
// again.
TEST (StoreClient, NothingLeavesTheStoresOriginAndNoBodyIsSentTwice)
{
    ScopedDataFolder data;
    mirtest::HostileServer hostile;
    mirtest::pointStoreAt (hostile.url ({}));
    const juce::String refused = "The Mirelund store sent the request on to another address, which the app "
                                 "does not follow.";

    // A GET may move within the store's origin, token and all.
    EXPECT_EQ (mirapp::call (mirtest::data(), "GET", "/redirect-home", {}, "tok-home").error, "");
    // Anywhere else, and any redirect of a POST (a password, perhaps), ends the call.
    EXPECT_EQ (mirapp::call (mirtest::data(), "GET", "/redirect-away", {}, "tok-away").error, refused);
    EXPECT_EQ (mirapp::call (mirtest::data(), "POST", "/redirect-home", {}, "tok-post").error, refused);
    EXPECT_EQ (mirapp::call (mirtest::data(), "POST", "/redirect-away-307", {}, "tok-post").error, refused);

    // In order: 0 and 1 belong to the first call, 2 is the GET that was sent away, 3 and 4 are the
    // two POST calls. The second server must have seen nothing.
    const auto home = hostile.server.requests();
    ASSERT_EQ (home.size(), 5u); // the redirect, the page it names, and one of each refused call
    EXPECT_TRUE (juce::String (home[1]).contains ("Authorization: Bearer tok-home"));
    EXPECT_TRUE (juce::String (home[1]).startsWith ("GET /whole "));
    EXPECT_TRUE (juce::String (home[3]).startsWith ("POST /redirect-home "));
    EXPECT_TRUE (juce::String (home[4]).startsWith ("POST /redirect-away-307 "));
    EXPECT_TRUE (hostile.elsewhere.requests().empty());
}

TEST (StoreClient, EveryThreeHundredAnswerEndsASignInAndOnlyARealRedirectMovesAGet)
{
    ScopedDataFolder data;
    mirtest::HostileServer hostile;
    const juce::String unreadable = mirapp::unreadableAnswer;
    const juce::String redirected = "The Mirelund store sent the request on to another address, which the "
                                    "app does not follow.";

    for (const int code : { 300, 301, 302, 303, 304, 305, 306, 307, 308, 399 })
        for (const bool away : { false, true })
        {
            const auto path = "/code-" + juce::String (code) + (away ? "-away" : "");
            SCOPED_TRACE (path);
            // The case is part of the base address, so every endpoint called below falls under the
            // same prefix and gets the same status code.
            mirtest::pointStoreAt (hostile.url (path));
            // Leaves 301, 302, 303, 307 and 308 as the codes that redirect. The other five are
            // plain unusable answers, even at an "-away" address.
            const bool movesAway =
                away && code != 300 && code != 304 && code != 305 && code != 306 && code != 399;

            // A body with a password in it goes nowhere else, and no answer but a 2xx signs in.
            for (const auto& reply : { mirapp::signIn (mirtest::data(), "ana@example.com", "password1"),
                     mirapp::registerAccount (mirtest::data(), "ana@example.com", "password1") })
            {
                EXPECT_EQ (reply.error, movesAway ? redirected : unreadable);
                EXPECT_EQ (reply.account.token, "");
            }
            // Gives nothing to check here, but its request counts towards the total at the end.
            mirapp::signOut (mirtest::data(), "tok-1");

            // A GET leaves the origin for nothing, and is told it is unchanged only by a 304.
            const auto get = mirapp::call (mirtest::data(), "GET", "/api/catalog", {}, "tok-1");
            // A 304 is no error at this level even though the request carried no validator.
            // Whether it makes sense is decided in fetchCatalogue, which refuses it when the
            // caller had nothing to show.
            EXPECT_EQ (get.error, code == 304 ? juce::String() : movesAway ? redirected : unreadable);
            EXPECT_EQ (get.status, code);
        }

    EXPECT_EQ (hostile.elsewhere.requests().size(), 0u);
    // Each call was sent once: four at each of the twenty addresses.
    EXPECT_EQ (hostile.server.requests().size(), 80u);
}

// The endpoints are stricter than the general call. The catalogue needs a success status and an
// object, and does not look at what is in it, so an account body passes as well. An account also
// needs an e-mail and a token that are text, and a token fit for a header line: not empty, no
// control characters, and of limited length.
TEST (StoreClient, TheEndpointsGiveACatalogueOrAnAccountOnlyWhenTheAnswerIsOne)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        const char* error; // for both the catalogue and the sign-in
        bool catalogue;    // the catalogue call succeeds
        bool account;      // the sign-in call succeeds
    };
    const juce::String unreadable = mirapp::unreadableAnswer;
    const Case cases[] = {
        { "an account", 200, R"({"email": "ana@example.com", "token": "tok-1"})", "", true, true },
        { "no token", 200, R"({"email": "ana@example.com"})", "", true, false },
        { "an empty token", 200, R"({"email": "ana@example.com", "token": ""})", "", true, false },
        { "a token that is a number", 200, R"({"email": "ana@example.com", "token": 7})", "", true, false },
        { "an e-mail that is no text", 200, R"({"email": ["a"], "token": "tok-1"})", "", true, false },
        { "a list", 200, R"([{"email": "ana@example.com", "token": "tok-1"}])", "", false, false },
        { "null", 200, "null", "", false, false },
        { "a refusal", 401, R"({"error": "Wrong e-mail or password."})", "Wrong e-mail or password.", false,
            false },
        { "a token that would add a header line", 200,
            R"({"email": "ana@example.com", "token": "tok-1\r\nX-Evil: 1"})", "", true, false },
        { "a token with a tab", 200, R"({"email": "ana@example.com", "token": "tok\t1"})", "", true, false },
        { "a token of 5,000 characters", 200,
            R"({"email": "ana@example.com", "token": ")" + std::string (5000, 't') + R"("})", "", true,
            false },
        { "101 Switching Protocols", 101, R"({"email": "ana@example.com", "token": "tok-1"})",
            "Could not reach the Mirelund store: check the internet connection.", false, false },
    };

    ScopedDataFolder data;
    HttpTestServer server;
    // Set by the test and read by the handler. The calls block and run one after another, so each
    // is answered from the case that was set just before it.
    std::atomic<size_t> current { 0 };
    std::mutex lock;
    std::vector<std::string> paths;
    const auto answer = [&] (const HttpTestServer::Request& request, HttpTestServer::Answer& reply)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            paths.push_back (request.path.toStdString());
        }
        const auto& c = cases[current.load()];
        reply.send (c.status, "application/json", c.body);
    };
    for (const char* path :
        { "/api/catalog", "/api/account/login", "/api/account/register", "/api/account/logout" })
        server.on (path, answer);
    server.start();
    mirtest::pointStoreAt (server.url());

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        current = i;
        // A case without an error text of its own expects the general one for an unreadable answer
        // wherever its flag says that the call fails.
        const juce::String refused =
            juce::String (c.error).isNotEmpty() ? juce::String (c.error) : unreadable;

        const auto catalogue = mirapp::fetchCatalogue (mirtest::data());
        EXPECT_EQ (catalogue.error, c.catalogue ? juce::String() : refused);
        EXPECT_EQ (catalogue.catalogue.isObject(), c.catalogue);

        // The elements of a braced list are evaluated from left to right, so the sign-in is sent
        // before the registration. The path checks at the end rely on that.
        for (const auto& reply : { mirapp::signIn (mirtest::data(), "ana@example.com", "password1"),
                 mirapp::registerAccount (mirtest::data(), "ana@example.com", "password1") })
        {
            EXPECT_EQ (reply.error, c.account ? juce::String() : refused);
            EXPECT_EQ (reply.account.token, c.account ? "tok-1" : "");
            EXPECT_EQ (reply.account.email, c.account ? "ana@example.com" : "");
        }
    }

    // Called once after the loop, so its path is the last one recorded. It is answered from the
    // last case, and only its path is checked.
    mirapp::signOut (mirtest::data(), "tok-1");
    const std::lock_guard<std::mutex> guard (lock);
    // Twelve cases with three calls each, and the one to sign out, make 37. A retry anywhere would
    // raise the number.
    ASSERT_EQ (paths.size(), 3 * std::size (cases) + 1);
    EXPECT_EQ (paths[1], "/api/account/login");
    EXPECT_EQ (paths[2], "/api/account/register");
    EXPECT_EQ (paths.back(), "/api/account/logout");
}

// Follows the validator round: what an answer brings is returned to the caller, who hands it in
// with the next fetch, where it becomes a conditional header. A 304 then means that the shown
// catalogue still holds.
TEST (StoreClient, ACatalogueIsSentAgainOnlyWhenItChanged)
{
    ScopedDataFolder data;
    const std::string catalogue = R"({"products": [{"id": "aurora"}]})";
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // Completes a header with the length, the blank line and the body. The head passed in must
    // therefore end with a line break and contain no blank line itself.
    const auto withBody = [&catalogue] (const std::string& head)
    {
        return head + "Content-Length: " + std::to_string (catalogue.size()) + "\r\nConnection: close\r\n\r\n"
               + catalogue;
    };
    const auto compressed = mirtest::gzipped (catalogue);
    const std::string notModified = "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n";
    // The quotes are part of the ETag and are kept, as it is sent back exactly as it came.
    const mirapp::CatalogueValidator none, tagged { "\"v1\"", {} },
        dated { {}, "Wed, 21 Oct 2026 07:28:00 GMT" };
    const juce::String unreadable = mirapp::unreadableAnswer;

    struct Case
    {
        const char* name;
        mirapp::CatalogueValidator shown;
        std::string answer;
        const char* askedWith; // the conditional header line sent, if any
        juce::String error;
        bool unchanged;
        mirapp::CatalogueValidator next;
    };
    // An ETag is preferred, so the first case returns no date although the answer had one. A new
    // answer without validators clears the old ones instead of keeping them. A tag with a control
    // character, or one given twice, is dropped while the catalogue itself is still accepted. A
    // 304 when nothing was shown is an error, because there is no catalogue it could refer to.
    const Case cases[] = {
        { "200 with an ETag", none, withBody (ok + "ETag: \"v1\"\r\nLast-Modified: x\r\n"), nullptr, {},
            false, tagged },
        { "200 with Last-Modified only", none,
            withBody (ok + "Last-Modified: " + dated.lastModified.toStdString() + "\r\n"), nullptr, {}, false,
            dated },
        { "304 to the shown ETag", tagged, notModified, "If-None-Match: \"v1\"", {}, true, tagged },
        { "304 to the shown date", dated, notModified, "If-Modified-Since: Wed, 21 Oct 2026 07:28:00 GMT", {},
            true, dated },
        { "304 with nothing shown", none, notModified, nullptr, unreadable, false, none },
        { "200 after a change", tagged, withBody (ok + "ETag: \"v2\"\r\n"), "If-None-Match: \"v1\"", {},
            false, { "\"v2\"", {} } },
        { "a store that ignores validators", tagged, withBody (ok), "If-None-Match: \"v1\"", {}, false,
            none },
        { "an ETag that cannot be sent back", none, withBody (ok + "ETag: \"a\x01z\"\r\n"), nullptr, {},
            false, none },
        { "an ETag given twice", none, withBody (ok + "ETag: \"a\"\r\nETag: \"b\"\r\n"), nullptr, {}, false,
            none },
        { "compressed", none,
            ok + "Content-Encoding: gzip\r\nETag: \"z\"\r\nContent-Length: "
                + std::to_string (compressed.size()) + "\r\nConnection: close\r\n\r\n" + compressed,
            nullptr, {}, false, { "\"z\"", {} } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new server for each case, since the fixed answer is given at construction. The store
        // has to be pointed at it again, as its address differs.
        HttpTestServer server (c.answer);
        mirtest::pointStoreAt (server.url());

        const auto reply = mirapp::fetchCatalogue (mirtest::data(), 0, c.shown);
        EXPECT_EQ (reply.error, c.error);
        EXPECT_EQ (reply.unchanged, c.unchanged);
        // A catalogue comes back exactly when there is no error and the answer is not "unchanged".
        // In the unchanged case the caller keeps the one it has.
        EXPECT_EQ (reply.catalogue.isObject(), c.error.isEmpty() && ! c.unchanged);
        EXPECT_EQ (reply.validator.etag, c.next.etag);
        EXPECT_EQ (reply.validator.lastModified, c.next.lastModified);

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), 1u);
        const auto lines = headerLines (requests[0]);
        // The catalogue fetch asks for gzip by itself, unlike the general call, where the caller
        // has to switch it on.
        const auto encodings = indexStartingWith (lines, "Accept-Encoding:");
        EXPECT_TRUE (encodings >= 0 && lines[encodings].contains ("gzip")) << lines.joinIntoString (" | ");
        // The prefix finds If-None-Match as well as If-Modified-Since. Where none is expected,
        // askedWith is null, which juce::String turns into an empty string, the same as for a
        // missing line.
        const auto conditional = indexStartingWith (lines, "If-");
        EXPECT_EQ (conditional >= 0 ? lines[conditional] : juce::String(), juce::String (c.askedWith));
    }
}
