#include "store/StoreClient.h"

#include "data/DataFolder.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/JsonText.h"
#include "transfer/HeaderLines.h"
#include "transfer/Transfer.h"

namespace mirapp
{
juce::String storeBaseAddress (const DataFolder& data)
{
    if (const auto text = readTextFile (data.serverFile(), readLimit::smallText).trim();
        text.startsWith ("http"))
        return text.trimCharactersAtEnd ("/");

    return defaultStoreOrigin;
}

namespace
{
/** The exchange a call makes: to the store alone, JSON asked for, a POST's body as JSON. */
TransferRequest requestFor (const juce::String& base, bool post, const juce::String& path,
    const juce::var& body, const juce::String& token, const CallExtras& extras)
{
    TransferRequest request;
    request.url = base + path;
    request.connectTimeoutMs = 15000;
    request.totalTimeoutMs = 60000;
    request.maxBodyBytes = extras.maxBytes;
    request.acceptCompressed = extras.compressed;
    // A body, with a password in it perhaps, goes to the store and nowhere else.
    request.redirects = post ? TransferRequest::Redirects::never : TransferRequest::Redirects::withinOrigin;
    request.keptHeaders.addArray ({ signatureHeader, "ETag", "Last-Modified" });
    request.headers.add ("Accept: application/json");
    request.headers.addArray (extras.headers);
    if (token.isNotEmpty())
        request.headers.add ("Authorization: Bearer " + token);

    if (post)
    {
        request.headers.add ("Content-Type: application/json");
        request.post = true;
        request.postBody =
            juce::JSON::toString (body.isVoid() ? juce::var (new juce::DynamicObject()) : body, false, 15);
    }
    return request;
}

/** Why an exchange's end is no answer to what was asked, or empty when it is one. */
juce::String noAnswerIn (const TransferResult& result, bool post)
{
    if (result.end == TransferEnd::redirected)
        return "The Mirelund store sent the request on to another address, which the app does not follow.";
    if (result.end == TransferEnd::tooLarge)
        return unreadableAnswer;
    if (result.end == TransferEnd::undecodable)
        return undecodableAnswer;

    // Any other 3xx is no answer to what was asked; only a GET may be told it is unchanged.
    if (result.status >= 300 && result.status < 400 && (post || result.status != 304))
        return unreadableAnswer;

    // A cut or stalled answer counts as no answer at all, whatever its head announced; so does an
    // informational one (1xx), which no request of ours asked for.
    if (result.end != TransferEnd::complete || (result.status >= 100 && result.status < 200))
        return juce::String (storeUnreachable) + ": check the internet connection.";
    return {};
}
} // namespace

Reply call (const DataFolder& data, const juce::String& method, const juce::String& path,
    const juce::var& body, const juce::String& token, const CallExtras& extras)
{
    const bool post = method == "POST";
    juce::MemoryOutputStream answer;
    TransferReceiver receiver;
    receiver.onBody = [&answer] (const char* bytes, size_t size) { return answer.write (bytes, size); };

    Reply reply;
    reply.base = storeBaseAddress (data);
    const auto result = transfer (requestFor (reply.base, post, path, body, token, extras), receiver);
    reply.status = result.status;
    reply.headers = result.headers;
    reply.error = noAnswerIn (result, post);
    if (reply.error.isNotEmpty())
        return reply;

    if (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (answer.getData()),
            (int) answer.getDataSize()))
        reply.json = parseOutsideJson (answer.toUTF8());
    reply.body = answer.getMemoryBlock();

    // The store's own sentence goes to the status line as it reads, cut to a line's worth.
    const auto storeError = shownText (reply.json[key::error], 300);

    if (reply.status > 399 || (reply.status == 0 && reply.json.isVoid()))
        reply.error = storeError.isNotEmpty()
                          ? storeError
                          : "The store answered with an error (" + juce::String (reply.status) + ").";
    else
        reply.error = storeError;

    return reply;
}

namespace
{
/** The catalogue's detached signature, or nothing when the store has none to give. */
juce::MemoryBlock detachedSignature (const DataFolder& data)
{
    CallExtras extras;
    extras.maxBytes = maxDetachedSignatureBytes;
    const auto reply = call (data, "GET", catalogueSignaturePath, {}, {}, extras);
    return reply.error.isEmpty() && reply.status == 200 ? reply.body : juce::MemoryBlock();
}

CatalogueReply refused (const juce::String& sentence)
{
    CatalogueReply reply;
    reply.error = sentence;
    return reply;
}

/** The answer's bytes with its signature header lines, or, with none and a key to check against,
    the detached signature fetched beside it. */
SignedCatalogue signedAnswer (const DataFolder& data, const Reply& reply, bool signatureRequired)
{
    SignedCatalogue answer { reply.body, {}, {} };
    for (const auto& value : headerValues (reply.headers, signatureHeader))
        answer.headerLines.add (juce::String (signatureHeader) + ": " + value);
    if (answer.headerLines.isEmpty() && signatureRequired)
        answer.detached = detachedSignature (data);
    return answer;
}
} // namespace

CatalogueReply fetchCatalogue (const DataFolder& data, juce::int64 shownIssued,
    const CatalogueValidator& shown)
{
    // A key list that cannot be used refuses every catalogue, before anything is asked.
    const auto trusted = trustedStoreKeys (data);
    if (trusted.problem.isNotEmpty())
        return refused (trusted.problem);

    CallExtras extras;
    extras.compressed = true;
    if (shown.etag.isNotEmpty())
        extras.headers.add ("If-None-Match: " + shown.etag);
    else if (shown.lastModified.isNotEmpty())
        extras.headers.add ("If-Modified-Since: " + shown.lastModified);

    const auto reply = call (data, "GET", cataloguePath, {}, {}, extras);
    if (reply.error.isNotEmpty())
        return refused (reply.error);

    // The catalogue shown was checked when it came; without one, a 304 answers nothing asked.
    if (reply.status == 304)
    {
        if (shown.isEmpty())
            return refused (unreadableAnswer);

        CatalogueReply unchanged;
        unchanged.unchanged = true;
        unchanged.validator = shown;
        return unchanged;
    }

    // With a key to check against, the bytes must be the vendor's before anything reads them.
    auto answer = signedAnswer (data, reply, ! trusted.keys.empty());
    if (! trusted.keys.empty() && ! isSignedByOneOf (answer, trusted.keys))
        return refused (notSignedCatalogue);

    if (reply.json.getDynamicObject() == nullptr)
        return refused (unreadableAnswer);

    const auto issued = issuedIn (reply.body);
    if (! issued)
        return refused (unreadableIssued);

    // An old signed catalogue stays signed; replayed, it could bring back what was withdrawn.
    if (! trusted.keys.empty() && *issued < shownIssued)
        return refused (olderCatalogue);

    // One key may sign for several stores (a staging one, say): a catalogue is only its own store's.
    if (! trusted.keys.empty() && namesAnotherStore (reply.json, reply.base))
        return refused (anotherStoresCatalogue);

    CatalogueReply accepted;
    accepted.catalogue = reply.json;
    accepted.answer = std::move (answer);
    accepted.validator.etag = validatorNamed (reply.headers, "ETag");
    if (accepted.validator.etag.isEmpty())
        accepted.validator.lastModified = validatorNamed (reply.headers, "Last-Modified");
    return accepted;
}

namespace
{
SignInReply sendCredentials (const DataFolder& data, const char* path, const juce::String& email,
    const juce::String& password)
{
    auto* body = new juce::DynamicObject();
    body->setProperty (key::email, email);
    body->setProperty (key::password, password);
    const auto reply = call (data, "POST", path, juce::var (body), {});

    if (reply.error.isNotEmpty())
        return { {}, reply.error };

    // The token goes into every later request's head.
    const auto& token = reply.json[key::token];
    const auto& named = reply.json[key::email];
    if (! isUsableToken (token) || ! named.isString())
        return { {}, unreadableAnswer };

    return { { named.toString(), token.toString() }, {} };
}
} // namespace

SignInReply signIn (const DataFolder& data, const juce::String& email, const juce::String& password)
{
    return sendCredentials (data, "/api/account/login", email, password);
}

SignInReply registerAccount (const DataFolder& data, const juce::String& email, const juce::String& password)
{
    return sendCredentials (data, "/api/account/register", email, password);
}

void signOut (const DataFolder& data, const juce::String& token)
{
    call (data, "POST", "/api/account/logout", {}, token);
}
} // namespace mirapp
