// devstore: a small store web service for development, demos and end-to-end tests.
//
// Usage: devstore --content FOLDER --data FOLDER [--host 127.0.0.1] [--port 0] [--unsigned]
//        devstore check FOLDER [--last-issued N] [--base ADDRESS]
//
// Serves FOLDER/catalog.json at GET /api/catalog, with every download address that is not already
// a web address rewritten to point at FOLDER/files on this server, and runs the account endpoints
// with accounts kept in DATA/accounts.db. Port 0 picks a free port; the address is printed first.
// Every catalogue answer carries "issued" and is signed with the key in DATA (its public half in
// DATA/store-key.pub), unless --unsigned is given.

#include "AccountBook.h"
#include "CatalogueSigner.h"
#include "FileInFolder.h"
#include "HttpServer.h"
#include "PublishingCheck.h"

#include <chrono>
#include <clocale>
#include <iostream>
#include <thread>

namespace
{
/** The largest catalogue the store sends: what the app reads at most. */
constexpr juce::int64 maxCatalogueBytes = (juce::int64) 32 << 20;

using Request = HttpServer::Request;
using Response = HttpServer::Response;

void answer (Response& res, int status, const juce::var& json)
{
    res.status = status;
    res.body = juce::JSON::toString (json, true).toStdString();
}

juce::var errorObject (const juce::String& sentence)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("error", sentence);
    return object;
}

/** A download (or picture) given as a bare file name becomes an address on this store. */
void rewrite (juce::var& holder, const juce::Identifier& key, const juce::String& base)
{
    if (auto* object = holder.getDynamicObject())
    {
        const auto value = object->getProperty (key).toString();
        if (value.isNotEmpty() && ! value.startsWith ("http"))
            object->setProperty (key, base + "/files/" + juce::URL::addEscapeChars (value, false));
    }
}

void rewriteDownloads (const juce::var& entry, const juce::String& base)
{
    auto downloads = entry["downloads"]; // shares the object, so rewriting it rewrites the entry
    if (auto* object = downloads.getDynamicObject())
    {
        juce::Array<juce::Identifier> keys;
        for (const auto& property : object->getProperties())
            keys.add (property.name);
        for (const auto& key : keys)
            rewrite (downloads, key, base);
    }
}

struct Credentials
{
    juce::String email, password, problem;
};

Credentials readCredentials (const std::string& body)
{
    juce::var json;
    if (juce::JSON::parse (juce::String::fromUTF8 (body.data(), (int) body.size()), json).failed()
        || ! json.isObject() || ! json.hasProperty ("email") || ! json.hasProperty ("password"))
        return { {}, {}, "The request must be a JSON object with an \"email\" and a \"password\"." };

    return { json["email"].toString().trim(), json["password"].toString(), {} };
}
/** The type an address's file is sent as: pictures as pictures, anything else as bytes. */
std::string contentTypeOf (const juce::String& name)
{
    const auto extension = juce::File::createFileWithoutCheckingPath (name).getFileExtension().toLowerCase();
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".json")
        return "application/json";
    return "application/octet-stream";
}

/** Serves the files below folder at "/files/PATH", read a piece at a time; at most
    kilobytesPerSecond when that is above 0, so that a download takes long enough to watch. Only a
    regular file inside the folder is served: a link that leads out of it, a pipe or a device is not
    there for anyone who asks. */
void serveFiles (HttpServer& server, const juce::File& folder, int kilobytesPerSecond)
{
    server.on ("GET", "/files/*",
        [folder, kilobytesPerSecond] (const Request& req, Response& res)
        {
            const auto name = juce::URL::removeEscapeChars (juce::String::fromUTF8 (req.path.c_str() + 7));
            const auto parts = juce::StringArray::fromTokens (name, "/", "");
            if (name.isEmpty() || name.containsChar ('\\') || parts.contains ("..") || parts.contains (".")
                || parts.contains ({}))
            {
                res.status = 404;
                return;
            }

            auto file = std::make_shared<FileInFolder> (folder, name);
            if (! file->isOpen())
            {
                res.status = 404;
                return;
            }

            const auto pause = kilobytesPerSecond > 0 ? std::chrono::microseconds (
                                   (long long) 16384 * 1000000 / ((long long) kilobytesPerSecond * 1000))
                                                      : std::chrono::microseconds (0);
            res.contentType = contentTypeOf (name);
            res.providedLength = file->size();
            res.piece = [file, pause] (juce::int64 offset, char* into, size_t size)
            {
                if (pause.count() > 0)
                    std::this_thread::sleep_for (pause);
                return file->readAt (into, size, offset);
            };
        });
}

/** "devstore check FOLDER": what a customer would hit, a line each; 1 when anything is wrong. */
int checkCommand (const juce::String& folder, juce::int64 lastIssued, const juce::String& base)
{
    const auto content = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    if (folder.isEmpty() || ! content.isDirectory())
    {
        std::cerr
            << "usage: devstore check FOLDER [--last-issued N] [--base ADDRESS]   (FOLDER holds catalog.json and "
               "files/; ADDRESS is where FOLDER will be served)"
            << std::endl;
        return 2;
    }

    if (base.isNotEmpty() && ! base.startsWith ("https://") && ! base.startsWith ("http://"))
    {
        std::cerr
            << "--base must be the address FOLDER will be served under, such as https://store.example.com/"
            << std::endl;
        return 2;
    }

    const auto report = checkForPublishing (content, lastIssued, base);
    for (const auto& note : report.notes)
        std::cout << "note: " << note << "\n";
    for (const auto& address : report.unchecked)
        std::cout << "not checked: " << address << "\n";
    for (const auto& problem : report.problems)
        std::cout << problem << "\n";
    if (! report.problems.isEmpty())
        std::cout << report.problems.size() << " problem(s) to mend before publishing." << std::endl;
    else if (! report.unchecked.isEmpty())
        std::cout << "Nothing to mend in what was checked, but " << report.unchecked.size()
                  << " address(es) above were not checked: check their files by hand, or give --base."
                  << std::endl;
    else
        std::cout << "Ready to publish." << std::endl;
    return report.problems.isEmpty() ? 0 : 1;
}
} // namespace

namespace
{
/** The catalogue as this store serves it: its issued number, every address rewritten to this
    store, signed when it signs. */
void serveCatalogue (HttpServer& server, const juce::File& content, CatalogueSigner& signer, bool signs,
    const std::function<juce::String()>& base)
{
    server.on ("GET", "/api/catalog",
        [&content, &signer, signs, base] (const Request&, Response& res)
        {
            juce::MemoryBlock file;
            FileInFolder (content, "catalog.json").readWhole (file, maxCatalogueBytes);
            auto catalogue = juce::JSON::parse (file.toString());
            if (! catalogue.isObject())
                return answer (res, 500, errorObject ("The store's catalogue is damaged."));

            const auto issued = signer.issuedFor (file);
            catalogue.getDynamicObject()->setProperty ("issued", issued);
            if (auto* products = catalogue["products"].getArray())
                for (auto& product : *products)
                {
                    rewriteDownloads (product, base());
                    rewrite (product, "image", base()); // a picture is served like a download
                }

            auto app = catalogue["app"];
            rewrite (app, "download", base());
            rewriteDownloads (app, base());
            answer (res, 200, catalogue);
            if (signs)
            {
                res.headers.emplace_back ("Mirelund-Signature", signer.signatureOf (res.body));
                signer.keepSigned (res.body, issued);
            }
        });
}

/** Registration, login and logout, against the account book. */
void serveAccounts (HttpServer& server, AccountBook& accounts)
{
    const auto signIn = [&accounts] (bool create)
    {
        return [&accounts, create] (const Request& req, Response& res)
        {
            const auto credentials = readCredentials (req.body);
            if (credentials.problem.isNotEmpty())
                return answer (res, 400, errorObject (credentials.problem));

            const auto outcome = create ? accounts.registerAccount (credentials.email, credentials.password)
                                        : accounts.login (credentials.email, credentials.password);
            if (outcome.retryAfterSeconds > 0)
                res.headers.emplace_back ("Retry-After", std::to_string (outcome.retryAfterSeconds));
            if (outcome.error.isNotEmpty())
                return answer (res, outcome.status, errorObject (outcome.error));

            auto* reply = new juce::DynamicObject();
            reply->setProperty ("email", outcome.email);
            reply->setProperty ("token", outcome.token);
            answer (res, 200, juce::var (reply));
        };
    };
    server.on ("POST", "/api/account/register", signIn (true));
    server.on ("POST", "/api/account/login", signIn (false));

    server.on ("POST", "/api/account/logout",
        [&accounts] (const Request& req, Response& res)
        {
            const juce::String header (req.header ("authorization"));
            if (! header.startsWith ("Bearer ") || ! accounts.logout (header.substring (7).trim()))
                return answer (res, 401, errorObject ("You are not logged in."));
            answer (res, 200, juce::var (new juce::DynamicObject()));
        });
}

} // namespace

int main (int argc, char* argv[])
{
    // Letters of every script, not ASCII alone, are told apart in case (the accounts' addresses).
    std::setlocale (LC_CTYPE, "C.UTF-8");

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto option = [&] (const char* name, const juce::String& fallback)
    {
        const auto at = args.indexOf (name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };

    if (args[0] == "check")
        return checkCommand (args[1], option ("--last-issued", "0").getLargeIntValue(),
            option ("--base", {}));

    const juce::File content (
        juce::File::getCurrentWorkingDirectory().getChildFile (option ("--content", {})));
    const juce::File data (juce::File::getCurrentWorkingDirectory().getChildFile (option ("--data", {})));
    const auto host = option ("--host", "127.0.0.1");
    const auto requestedPort = option ("--port", "0").getIntValue();

    if (! content.getChildFile ("catalog.json").existsAsFile() || option ("--data", {}).isEmpty())
    {
        std::cerr
            << "usage: devstore --content FOLDER --data FOLDER [--host 127.0.0.1] [--port 0] [--unsigned]\n"
               "                [--files-rate KB_PER_SECOND]\n"
               "FOLDER must hold catalog.json and a files folder."
            << std::endl;
        return 2;
    }

    AccountBook accounts (data.getChildFile ("accounts.db"));
    if (! accounts.isOpen())
    {
        std::cerr << "could not open " << data.getChildFile ("accounts.db").getFullPathName() << std::endl;
        return 1;
    }

    CatalogueSigner signer (data);
    if (! signer.isReady())
    {
        std::cerr << "could not read or make the store key in " << data.getFullPathName() << std::endl;
        return 1;
    }

    // Account requests are a few hundred bytes, and real clients send about ten header lines.
    HttpServer server ({});
    int port = 0;
    const std::function<juce::String()> base = [&] { return "http://" + host + ":" + juce::String (port); };
    serveFiles (server, content.getChildFile ("files"), option ("--files-rate", "0").getIntValue());
    serveCatalogue (server, content, signer, ! args.contains ("--unsigned"), base);
    serveAccounts (server, accounts);

    port = server.bind (host.toStdString(), requestedPort);
    if (port <= 0)
    {
        std::cerr << "could not listen on " << host << ":" << requestedPort << std::endl;
        return 1;
    }

    std::cout << base() << std::endl;
    server.run();
    return 0;
}
