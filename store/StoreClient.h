#pragma once

#include "data/DataFolder.h"
#include "store/Account.h"
#include "store/CatalogueSignature.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The store's built-in base address; "server.txt" in the data folder may replace it. */
inline constexpr const char* defaultStoreOrigin = "https://store.mirelund.audio";

/** The largest answer the store may give; a larger one is not read. */
inline constexpr juce::int64 maxAnswerBytes = (juce::int64) 32 << 20;

/** The words that open every sentence about a store that did not answer. */
inline constexpr const char* storeUnreachable = "Could not reach the Mirelund store";

/** The sentence for an answer that arrived but cannot be what the store meant to send. */
inline constexpr const char* unreadableAnswer = "The Mirelund store sent an answer that could not be read.";

/** The sentence for an answer whose body is not in the encoding its head names. */
inline constexpr const char* undecodableAnswer =
    "The Mirelund store sent an answer in an encoding it does not have, so it could not be read.";

/** What a store request gives back. Success means error is empty. */
struct Reply
{
    juce::var json;            // the parsed body; void without a connection, with an empty body or non-JSON
    int status = 0;            // the response's status code; 0 when none arrived
    juce::String error;        // empty on success, otherwise a sentence to show the user
    juce::MemoryBlock body;    // the bytes as they came
    juce::StringArray headers; // the answer's kept header lines: the signature and the validators
    juce::String base;         // the store's address it was asked at (storeBaseAddress, read once)
};

/** What a request may add to the usual ones. */
struct CallExtras
{
    juce::StringArray headers;             // more request header lines, in this order
    juce::int64 maxBytes = maxAnswerBytes; // of the body as decoded
    bool compressed = false;               // the store may send the body compressed
};

/** The base address every request path is appended to: the override in the data folder's
    "server.txt" when that holds a web address, else the built-in origin. Read afresh on every call. */
juce::String storeBaseAddress (const DataFolder& data);

/** Sends one request to the store and waits for the whole answer. "POST" sends body as JSON (an empty
    object when void); anything else sends a GET. A non-empty token is sent as a bearer token.
    A POST follows no redirect and a GET none that leaves the store's origin: either is a failure,
    and so is any other 3xx answer but a GET's 304.
    An answer that is cut, stalled or takes over a minute counts as none; one over extras.maxBytes
    is unreadable. An "error" member counts only when it is text.
    Blocks for the connection and the transfer, so it runs on a background thread only. */
Reply call (const DataFolder& data, const juce::String& method, const juce::String& path,
    const juce::var& body, const juce::String& token, const CallExtras& extras = {});

/** What identifies the catalogue shown, as its answer named it: its ETag, else its Last-Modified.
    Empty when the answer gave neither. */
struct CatalogueValidator
{
    juce::String etag, lastModified;

    bool isEmpty() const { return etag.isEmpty() && lastModified.isEmpty(); }
};

/** What a catalogue request gives back: the document, always an object, or a sentence; or, for a
    conditional request, that the catalogue shown is still the store's. */
struct CatalogueReply
{
    juce::var catalogue;
    juce::String error;
    bool unchanged = false;       // the store answered 304 to the shown catalogue's validator
    CatalogueValidator validator; // of this answer's catalogue, to ask with next time
    SignedCatalogue answer;       // the bytes and their signature as they came, for the cache
};

/** What a sign-in or registration gives back: the account the store named, or a sentence. */
struct SignInReply
{
    Account account;
    juce::String error;
};

/** The sentences for a catalogue refused by its signature. */
inline constexpr const char* notSignedCatalogue =
    "The Mirelund store's catalogue is not signed by Mirelund, so it was not used.";
inline constexpr const char* olderCatalogue =
    "The Mirelund store sent an older catalogue than the one shown, so it was not used.";
inline constexpr const char* unreadableIssued =
    "The Mirelund store's catalogue gives its \"issued\" number in a form the app cannot read, so it was "
    "not used.";
inline constexpr const char* anotherStoresCatalogue =
    "The Mirelund store sent a catalogue that belongs to another store, so it was not used.";

/** The path of the catalogue, and of its detached signature in minisign's format. */
inline constexpr const char* cataloguePath = "/api/catalog";
inline constexpr const char* catalogueSignaturePath = "/api/catalog.minisig";

/** GET cataloguePath, compressed if the store likes, and conditional when shown names the catalogue
    shown: a 304 then leaves it in place (unchanged), and a 304 to a request that named none is
    unreadable. Anything but an object (a portal's page, "null", a refused text) is unreadable.
    "issued" must be a whole number that fits (issuedIn), or the catalogue is refused.
    When a signature is required (trustedStoreKeys of the data folder), the body must be signed by a trusted
   key, in the answer's signatureHeader or else in the detached signature at catalogueSignaturePath, its
    "issued" may not be lower than shownIssued (the highest taken before), and a "store" it names
    must be the one asked (namesAnotherStore). Blocks; for a background thread. */
CatalogueReply fetchCatalogue (const DataFolder& data, juce::int64 shownIssued = 0,
    const CatalogueValidator& shown = {});

/** POST "/api/account/login" with the e-mail and password. A success counts only when it names
    the account (a text token that is not empty, and a text e-mail). Blocks. */
SignInReply signIn (const DataFolder& data, const juce::String& email, const juce::String& password);

/** As signIn, at "/api/account/register". */
SignInReply registerAccount (const DataFolder& data, const juce::String& email, const juce::String& password);

/** POST "/api/account/logout" with the token, so that the store forgets it; its answer does not
    matter. Blocks. */
void signOut (const DataFolder& data, const juce::String& token);
} // namespace mirapp
