/*
 * Loads or makes the store's signing key, numbers the catalogue's versions and signs answers. For
 * each answer the caller gets a number from issuedFor, puts it into the body, has signatureOf sign
 * the finished text and passes both to keepSigned. The last two of these steps are left out when
 * the store runs unsigned. issuedFor and keepSigned share a mutex, as both touch the files that
 * the counter is restored from.
 */
#include "CatalogueSigner.h"

#include "store/CatalogueSignature.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
std::string base64 (const unsigned char* bytes, size_t size)
{
    // The encoded length includes the terminating zero: 32 bytes need 45 characters, of which 44
    // are text.
    std::string text (sodium_base64_encoded_len (size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64 (text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize (text.size() - 1); // the terminating zero
    return text;
}

/** Writes bytes to a new file that only its owner can read; false when it is there already. */
bool writeSecret (const juce::File& file, const void* bytes, size_t size)
{
    // O_EXCL makes the test for an existing file and its creation one step, so a key already there
    // is never overwritten. The mode is given at creation, so the file is at no moment open to
    // others.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, bytes, size) == (ssize_t) size;
    return ::close (fd) == 0 && written;
}

juce::String hashOf (const juce::MemoryBlock& bytes)
{
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (hash, static_cast<const unsigned char*> (bytes.getData()), bytes.getSize());
    return juce::String::toHexString (hash, (int) sizeof (hash), 0);
}
} // namespace

CatalogueSigner::CatalogueSigner (const juce::File& dataFolder)
    : folder (dataFolder)
{
    if (sodium_init() < 0 || ! (folder.isDirectory() || folder.createDirectory()))
        return;

    const auto keyFile = folder.getChildFile ("store-key");
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];

    if (! keyFile.existsAsFile())
    {
        crypto_sign_keypair (publicKey, secretKey);
        if (! writeSecret (keyFile, secretKey, sizeof (secretKey)))
            return;
    }

    juce::MemoryBlock stored;
    if (! keyFile.loadFileAsData (stored) || stored.getSize() != sizeof (secretKey))
        return;
    stored.copyTo (secretKey, 0, sizeof (secretKey));
    // An Ed25519 secret key in libsodium's form contains its public half, so "store-key.pub" is
    // only an output and can be written again from "store-key".
    crypto_sign_ed25519_sk_to_pk (publicKey, secretKey);

    // Written only when it differs, so that a store on a read-only folder still starts.
    const auto publicFile = folder.getChildFile ("store-key.pub");
    const auto publicLine = juce::String (base64 (publicKey, sizeof (publicKey))) + "\n";
    ready = publicFile.loadFileAsString() == publicLine
            || publicFile.replaceWithText (publicLine, false, false, "\n");
}

juce::int64 CatalogueSigner::issuedFor (const juce::MemoryBlock& catalogueFile)
{
    const std::lock_guard<std::mutex> guard (issuing);

    const auto stateFile = folder.getChildFile ("catalogue-issued.txt");
    const auto state = juce::StringArray::fromTokens (stateFile.loadFileAsString(), false);
    const auto hash = hashOf (catalogueFile);
    const auto counted = mirapp::issuedNumber (state[0]).value_or (0);

    // The counter never goes back, even when its file is lost: clients refuse a lower number.
    const auto issued = juce::jmax (counted, lastSignedIssued());
    if (state[1] == hash && issued == counted && issued > 0)
        return issued;

    // With 7 counted and signed, changed bytes give 8. If the counter's file is lost after 9 was
    // signed, the hash is unknown and 10 follows. If the hash matches but the file lags behind the
    // signed 9, 9 is kept and written back.
    const auto next = state[1] == hash && issued > 0 ? issued : issued + 1;
    stateFile.replaceWithText (juce::String (next) + " " + hash + "\n", false, false, "\n");
    return next;
}

juce::File CatalogueSigner::lastSignedFile() const
{
    return folder.getChildFile ("last-signed-catalogue.json");
}

juce::int64 CatalogueSigner::lastSignedIssued() const
{
    juce::MemoryBlock bytes;
    lastSignedFile().loadFileAsData (bytes);
    return mirapp::issuedIn (bytes).value_or (0);
}

void CatalogueSigner::keepSigned (const std::string& body, juce::int64 issued)
{
    const std::lock_guard<std::mutex> guard (issuing);
    // Answers that repeat the last number cost no disk write. lastKept lives in memory only, so it
    // starts at 0 again with each run.
    if (issued == lastKept)
        return;
    lastSignedFile().replaceWithData (body.data(), body.size());
    lastKept = issued;
}

std::string CatalogueSigner::signatureOf (const std::string& body) const
{
    // The signature covers these exact bytes, so the body must be sent as it was signed, without
    // formatting it again.
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (body.data()),
        body.size(), secretKey);
    return "ed25519 " + base64 (signature, sizeof (signature));
}
