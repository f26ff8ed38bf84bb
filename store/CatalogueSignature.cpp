#include "store/CatalogueSignature.h"

#include "store/Catalogue.h"
#include "store/DataFolder.h"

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

/** The bytes of strict base64 text, or an empty block when it is none. */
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
} // namespace

std::vector<juce::MemoryBlock> readStoreKeys (const juce::String& text)
{
    std::vector<juce::MemoryBlock> keys;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (const auto trimmed = line.trim(); trimmed.isNotEmpty() && ! trimmed.startsWithChar ('#'))
            keys.push_back (fromBase64 (trimmed, crypto_sign_PUBLICKEYBYTES));
    return keys;
}

std::vector<juce::MemoryBlock> trustedStoreKeys()
{
    auto keys = readStoreKeys (vendorStoreKeys);
    for (auto& key : readStoreKeys (readTextFile (trustedKeysFile(), readLimit::trustedKeys)))
        keys.push_back (std::move (key));
    return keys;
}

bool isSignedByOneOf (const juce::MemoryBlock& body, const juce::StringArray& headerLines,
    const std::vector<juce::MemoryBlock>& keys)
{
    // Two signatures would leave open which one was meant.
    if (headerLines.size() != 1 || ! sodiumReady())
        return false;

    const auto value = headerLines[0].fromFirstOccurrenceOf (":", false, false).trim();
    if (! value.startsWith ("ed25519 "))
        return false;

    const auto signature = fromBase64 (value.substring (8).trim(), crypto_sign_BYTES);
    if (signature.getSize() != crypto_sign_BYTES)
        return false;

    for (const auto& key : keys)
        if (key.getSize() == crypto_sign_PUBLICKEYBYTES
            && crypto_sign_verify_detached (static_cast<const unsigned char*> (signature.getData()),
                   static_cast<const unsigned char*> (body.getData()), body.getSize(),
                   static_cast<const unsigned char*> (key.getData()))
                   == 0)
            return true;

    return false;
}

juce::int64 issuedOf (const juce::var& catalogue)
{
    const auto& issued = catalogue[key::issued];
    return issued.isInt() || issued.isInt64() ? (juce::int64) issued : 0;
}
} // namespace mirapp
