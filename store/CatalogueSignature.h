#pragma once

#include "data/DataFolder.h"

#include <juce_core/juce_core.h>
#include <optional>

#include <vector>

namespace mirapp
{
/** The answer header that signs a catalogue: "ed25519 " and the base64 of a 64-byte Ed25519
    signature over the exact bytes of the body. */
inline constexpr const char* signatureHeader = "Mirelund-Signature";

/** The largest detached signature file read; minisign's trusted comment is at most 8 KiB. */
inline constexpr juce::int64 maxDetachedSignatureBytes = 16 * 1024;

/** One key a catalogue may be signed by: an Ed25519 public key, and the 8-byte id minisign gives
    its keys (empty for a bare key, which signs header signatures only). */
struct StoreKey
{
    juce::MemoryBlock publicKey;
    juce::MemoryBlock keyId;
};

/** The keys catalogues must be signed by. When a list of keys could not be used, problem says so
    and nothing is trusted: every catalogue is refused rather than none checked. */
struct TrustedKeys
{
    std::vector<StoreKey> keys;
    juce::String problem;

    /** True when a catalogue needs a signature (and a download its checksum). */
    bool signatureRequired() const { return ! keys.empty() || problem.isNotEmpty(); }
};

/** The sentences for key lists that cannot be used. */
inline constexpr const char* unreadableKeysFile =
    "The trusted keys file (trusted-keys.txt) cannot be read, so no catalogue was used.";
inline constexpr const char* keysFileWithJunk =
    "The trusted keys file (trusted-keys.txt) holds a line that is not a key, so no catalogue was used.";
inline constexpr const char* keysFileWithoutKey =
    "The trusted keys file (trusted-keys.txt) holds no key, so no catalogue was used.";
inline constexpr const char* damagedBuiltInKeys =
    "The app's built-in store keys are damaged, so no catalogue was used.";

/** The keys in text, one a line: the base64 of a 32-byte Ed25519 public key, or a minisign public
    key line ("RW..."). Blank lines, lines starting with '#' and minisign's "untrusted comment:"
    lines are skipped. Any other line leaves problem set to badLine. */
TrustedKeys readStoreKeys (const juce::String& text, const juce::String& badLine);

/** The vendor's keys, built in, and those of "trusted-keys.txt" in the data folder. Only an
    absent file adds nothing; one that cannot be read whole (no regular file, over its cap, not
    UTF-8), holds a line that is no key, or holds no key at all fails closed. Reads the file; for any
    thread. */
TrustedKeys trustedStoreKeys (const DataFolder& data);

/** A signed catalogue vouches for a download only through its checksum: true when this download has
    none while the data folder's keys require signatures, so that it may not be fetched. */
bool unvouchedDownload (const juce::String& checksum, const DataFolder& data);

/** True when headerLines (an answer's signatureHeader lines, "Name: value") hold exactly one
    signature, and it signs body under one of keys. */
bool isSignedByOneOf (const juce::MemoryBlock& body, const juce::StringArray& headerLines,
    const std::vector<StoreKey>& keys);

/** True when signatureFile is a minisign signature of body (its "Ed" form over the bytes, or its
    pre-hashed "ED" form over their BLAKE2b-512) by the trusted key its key id names, and its global
    signature over the trusted comment holds too. */
bool isMinisignedByOneOf (const juce::MemoryBlock& body, const juce::MemoryBlock& signatureFile,
    const std::vector<StoreKey>& keys);

/** A catalogue's bytes with what signed them: the answer's signatureHeader lines ("Name: value"),
    or, when it had none, the detached signature file. As received, and as the cache keeps them. */
struct SignedCatalogue
{
    juce::MemoryBlock body;
    juce::StringArray headerLines;
    juce::MemoryBlock detached;
};

/** True when the header lines, when there are any, else the detached signature, sign the body
    under one of keys (isSignedByOneOf, isMinisignedByOneOf). */
bool isSignedByOneOf (const SignedCatalogue& catalogue, const std::vector<StoreKey>& keys);

/** The catalogue's "issued": an integer the store raises with every new catalogue; 0 when it has
    none that is a whole number. */
juce::int64 issuedOf (const juce::var& catalogue);

/** "issued" as the catalogue's bytes (a JSON object) write it: 0 when the catalogue has none, and
    nothing when it is no whole number from 0 to the largest 64-bit one (a sign, a fraction, an
    exponent, text, or more digits than fit), which JSON readers would take wrongly or wrap. */
std::optional<juce::int64> issuedIn (const juce::MemoryBlock& catalogueBytes);

/** text as an "issued" number: digits alone, from 0 to the largest 64-bit number; else nothing. */
std::optional<juce::int64> issuedNumber (const juce::String& text);
} // namespace mirapp
