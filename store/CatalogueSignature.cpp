#include "store/CatalogueSignature.h"

#include "data/DataFolder.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"

#include <cstring>
#include <optional>
#include <sodium.h>

namespace mirapp
{
extern const char* const vendorStoreKeys;

namespace
{
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

/** The bytes of strict base64 text, or an empty block when it is none or not expectedSize long. */
juce::MemoryBlock fromBase64 (const juce::String& text, size_t expectedSize)
{
    const auto ascii = text.toStdString();
    juce::MemoryBlock bytes (expectedSize);
    size_t length = 0;
    if (! sodiumReady()
        || sodium_base642bin (static_cast<unsigned char*> (bytes.getData()), bytes.getSize(), ascii.data(),
               ascii.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
               != 0
        || length != expectedSize)
        return {};
    return bytes;
}

const unsigned char* bytesOf (const juce::MemoryBlock& block)
{
    return static_cast<const unsigned char*> (block.getData());
}

bool verifies (const juce::MemoryBlock& signature, const unsigned char* message, size_t size,
    const StoreKey& key)
{
    return signature.getSize() == crypto_sign_BYTES && key.publicKey.getSize() == crypto_sign_PUBLICKEYBYTES
           && crypto_sign_verify_detached (bytesOf (signature), message, size, bytesOf (key.publicKey)) == 0;
}

// minisign's layouts: a public key is "Ed", the key id and the key; a signature is "Ed" (over the
// bytes) or "ED" (over their BLAKE2b-512), the key id and the signature.
constexpr size_t minisignAlgorithmBytes = 2, minisignKeyIdBytes = 8;
constexpr size_t minisignKeyBytes = minisignAlgorithmBytes + minisignKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr size_t minisignSignatureBytes = minisignAlgorithmBytes + minisignKeyIdBytes + crypto_sign_BYTES;
constexpr const char* untrustedComment = "untrusted comment:";
constexpr const char* trustedComment = "trusted comment: ";

/** A key line of either form, or a key with no public key when the line is neither. */
StoreKey keyFromLine (const juce::String& line)
{
    if (auto bare = fromBase64 (line, crypto_sign_PUBLICKEYBYTES); ! bare.isEmpty())
        return { std::move (bare), {} };

    const auto minisign = fromBase64 (line, minisignKeyBytes);
    if (minisign.isEmpty() || minisign[0] != 'E' || minisign[1] != 'd')
        return {};

    const auto* bytes = bytesOf (minisign);
    return { juce::MemoryBlock (bytes + minisignAlgorithmBytes + minisignKeyIdBytes,
                 crypto_sign_PUBLICKEYBYTES),
        juce::MemoryBlock (bytes + minisignAlgorithmBytes, minisignKeyIdBytes) };
}

bool isKeyFileComment (const juce::String& line)
{
    return line.isEmpty() || line.startsWithChar ('#') || line.startsWith (untrustedComment);
}

/** The text of bytes when they are UTF-8 without a NUL (which would hide what follows it). */
std::optional<juce::String> strictText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    if (std::memchr (data, 0, bytes.getSize()) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return std::nullopt;
    // A byte-order mark, as some editors write, is no part of the text.
    const auto size = bytes.getSize();
    const bool marked = size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0;
    return marked ? juce::String::fromUTF8 (data + 3, (int) size - 3)
                  : juce::String::fromUTF8 (data, (int) size);
}
} // namespace

TrustedKeys readStoreKeys (const juce::String& text, const juce::String& badLine)
{
    TrustedKeys trusted;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto trimmed = line.trim();
        if (isKeyFileComment (trimmed))
            continue;

        auto key = keyFromLine (trimmed);
        if (key.publicKey.isEmpty())
            trusted.problem = badLine;
        else
            trusted.keys.push_back (std::move (key));
    }
    return trusted;
}

TrustedKeys trustedStoreKeys (const DataFolder& data)
{
    auto trusted = readStoreKeys (vendorStoreKeys, damagedBuiltInKeys);
    if (trusted.problem.isNotEmpty())
        return trusted;

    // Only a file that is not there at all adds nothing: anything else in its place, or a file
    // that cannot be read whole, must not quietly turn the check off.
    const auto file = data.trustedKeysFile();
    juce::MemoryBlock bytes;
    if (! readDataFile (file, readLimit::trustedKeys, bytes))
    {
        if (file.exists() || file.isSymbolicLink())
            trusted.problem = unreadableKeysFile;
        return trusted;
    }

    const auto text = strictText (bytes);
    if (! text)
    {
        trusted.problem = unreadableKeysFile;
        return trusted;
    }

    auto fromFile = readStoreKeys (*text, keysFileWithJunk);
    if (fromFile.problem.isEmpty() && fromFile.keys.empty())
        fromFile.problem = keysFileWithoutKey;

    trusted.problem = fromFile.problem;
    for (auto& key : fromFile.keys)
        trusted.keys.push_back (std::move (key));
    return trusted;
}

bool unvouchedDownload (const juce::String& checksum, const DataFolder& data)
{
    return checksum.isEmpty() && trustedStoreKeys (data).signatureRequired();
}

bool isSignedByOneOf (const juce::MemoryBlock& body, const juce::StringArray& headerLines,
    const std::vector<StoreKey>& keys)
{
    // Two signatures would leave open which one was meant.
    if (headerLines.size() != 1 || ! sodiumReady())
        return false;

    const auto value = headerLines[0].fromFirstOccurrenceOf (":", false, false).trim();
    if (! value.startsWith ("ed25519 "))
        return false;

    const auto signature = fromBase64 (value.substring (8).trim(), crypto_sign_BYTES);
    for (const auto& key : keys)
        if (verifies (signature, bytesOf (body), body.getSize(), key))
            return true;

    return false;
}

bool isMinisignedByOneOf (const juce::MemoryBlock& body, const juce::MemoryBlock& signatureFile,
    const std::vector<StoreKey>& keys)
{
    const auto text = strictText (signatureFile);
    if (! text || ! sodiumReady())
        return false;

    // Four lines, as minisign writes them; a line break at the end or not.
    auto lines = juce::StringArray::fromLines (*text);
    if (lines.size() == 5 && lines[4].isEmpty())
        lines.remove (4);
    if (lines.size() != 4 || ! lines[0].startsWith (untrustedComment)
        || ! lines[2].startsWith (trustedComment))
        return false;

    const auto signatureLine = fromBase64 (lines[1].trim(), minisignSignatureBytes);
    const auto globalSignature = fromBase64 (lines[3].trim(), crypto_sign_BYTES);
    if (signatureLine.isEmpty() || globalSignature.isEmpty() || signatureLine[0] != 'E')
        return false;

    const bool prehashed = signatureLine[1] == 'D';
    if (! prehashed && signatureLine[1] != 'd')
        return false;

    const auto* bytes = bytesOf (signatureLine);
    const juce::MemoryBlock keyId (bytes + minisignAlgorithmBytes, minisignKeyIdBytes);
    const juce::MemoryBlock signature (bytes + minisignAlgorithmBytes + minisignKeyIdBytes,
        crypto_sign_BYTES);

    unsigned char hash[crypto_generichash_BYTES_MAX];
    if (prehashed)
        crypto_generichash (hash, sizeof (hash), bytesOf (body), body.getSize(), nullptr, 0);
    const auto* message = prehashed ? hash : bytesOf (body);
    const auto messageSize = prehashed ? sizeof (hash) : body.getSize();

    // The global signature covers the file's signature and the trusted comment as written.
    const auto comment = lines[2].fromFirstOccurrenceOf (trustedComment, false, false).toStdString();
    juce::MemoryBlock signedComment (signature);
    signedComment.append (comment.data(), comment.size());

    for (const auto& key : keys)
        if (key.keyId == keyId && verifies (signature, message, messageSize, key)
            && verifies (globalSignature, bytesOf (signedComment), signedComment.getSize(), key))
            return true;

    return false;
}

bool isSignedByOneOf (const SignedCatalogue& catalogue, const std::vector<StoreKey>& keys)
{
    // A store that adds the header says which signature it means; a static host serves the file.
    return catalogue.headerLines.isEmpty() ? isMinisignedByOneOf (catalogue.body, catalogue.detached, keys)
                                           : isSignedByOneOf (catalogue.body, catalogue.headerLines, keys);
}

namespace
{
/** The text of the last member of the top-level object called name, as it stands in the bytes, or
    nothing when there is none. Keys are compared as JSON reads them, escapes and all. */
std::optional<std::string> topLevelMember (const char* text, size_t size, const juce::String& name)
{
    std::optional<std::string> found;
    int depth = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        if (c != '"')
            continue;

        // A string: its end, skipping escaped characters.
        const auto start = i + 1;
        for (++i; i < size && text[i] != '"'; ++i)
            if (text[i] == '\\')
                ++i;
        if (depth != 1 || i >= size)
            continue;
        const std::string raw (text + start, i - start);

        auto after = i + 1;
        while (after < size && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) text[after]))
            ++after;
        if (after >= size || text[after] != ':')
            continue; // a value, not a key

        const auto key =
            raw.find ('\\') == std::string::npos
                ? juce::String::fromUTF8 (raw.data(), (int) raw.size())
                : juce::JSON::fromString ("\"" + juce::String::fromUTF8 (raw.data(), (int) raw.size()) + "\"")
                      .toString();
        if (key != name)
            continue;

        auto valueStart = after + 1;
        while (
            valueStart < size && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) text[valueStart]))
            ++valueStart;
        auto valueEnd = valueStart;
        while (valueEnd < size && std::strchr (",}] \t\r\n", text[valueEnd]) == nullptr)
            ++valueEnd;
        found = std::string (text + valueStart, valueEnd - valueStart);
    }
    return found;
}
} // namespace

std::optional<juce::int64> issuedNumber (const juce::String& text)
{
    // Digits alone, no sign, fraction or exponent, and no more than a 64-bit number holds.
    const auto token = text.toStdString();
    const std::string largest = "9223372036854775807";
    const bool digits = ! token.empty() && token.find_first_not_of ("0123456789") == std::string::npos
                        && (token.size() == 1 || token[0] != '0');
    if (! digits || token.size() > largest.size() || (token.size() == largest.size() && token > largest))
        return std::nullopt;
    return (juce::int64) std::stoll (token);
}

std::optional<juce::int64> issuedIn (const juce::MemoryBlock& catalogueBytes)
{
    const auto token = topLevelMember (static_cast<const char*> (catalogueBytes.getData()),
        catalogueBytes.getSize(), key::issued.toString());
    if (! token)
        return (juce::int64) 0;
    return issuedNumber (juce::String (token->c_str()));
}

juce::int64 issuedOf (const juce::var& catalogue)
{
    const auto& issued = catalogue[key::issued];
    return issued.isInt() || issued.isInt64() ? (juce::int64) issued : 0;
}
} // namespace mirapp
