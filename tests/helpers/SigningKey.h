#pragma once

#include <sodium.h>
#include <string>

namespace mirtest
{
/** A store's Ed25519 key pair, made afresh, as a store that signs its answers with the header keeps
    one; libsodium does the signing. */
struct SigningKey
{
    SigningKey()
    {
        if (sodium_init() >= 0)
            crypto_sign_keypair (publicKey, secretKey);
    }

    static std::string base64 (const void* bytes, size_t size)
    {
        std::string text (sodium_base64_encoded_len (size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64 (text.data(), text.size(), static_cast<const unsigned char*> (bytes), size,
            sodium_base64_VARIANT_ORIGINAL);
        text.pop_back();
        return text;
    }

    /** The line a trusted keys file takes. */
    std::string publicLine() const { return base64 (publicKey, sizeof (publicKey)); }

    /** The base64 signature of body. */
    std::string signatureOf (const std::string& body) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (body.data()),
            body.size(), secretKey);
        return base64 (signature, sizeof (signature));
    }

    /** The whole header line that signs body. */
    std::string headerFor (const std::string& body) const
    {
        return "Mirelund-Signature: ed25519 " + signatureOf (body);
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES] {};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES] {};
};
} // namespace mirtest
