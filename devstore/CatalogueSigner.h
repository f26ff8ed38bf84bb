#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <sodium.h>

/** The development store's catalogue signing: an Ed25519 key pair made on first start and kept in
    the data folder ("store-key", owner-only, and its public half in "store-key.pub" as the base64
    line a trusted-keys file takes), and the catalogue's "issued", raised whenever the catalogue's
    file changes ("catalogue-issued.txt"), never lowered. */
class CatalogueSigner
{
public:
    explicit CatalogueSigner (const juce::File& dataFolder);

    /** False when the key could not be read or made. */
    bool isReady() const { return ready; }

    /** The "issued" for a catalogue file with these bytes: the last one again while they are the
        same, one more once they differ. */
    juce::int64 issuedFor (const juce::MemoryBlock& catalogueFile);

    /** The header value that signs body: "ed25519 <base64 signature>". */
    std::string signatureOf (const std::string& body) const;

    /** Keeps the answer signed with this issued ("last-signed-catalogue.json"): should the counter's
        file be lost, the next number is counted on from it. */
    void keepSigned (const std::string& body, juce::int64 issued);

private:
    juce::File lastSignedFile() const;
    juce::int64 lastSignedIssued() const;

    juce::int64 lastKept = 0;
    juce::File folder;
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES] {};
    bool ready = false;
    std::mutex issuing; // answers run on several threads
};
