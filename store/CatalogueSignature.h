#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mirapp
{
/** The answer header that signs a catalogue: "ed25519 " and the base64 of a 64-byte Ed25519
    signature over the exact bytes of the body. */
inline constexpr const char* signatureHeader = "Mirelund-Signature";

/** The keys a catalogue must be signed by: the vendor's, built in, and the lines of
    "trusted-keys.txt" in the data folder, each the base64 of a 32-byte Ed25519 public key. Blank
    lines and lines starting with '#' are skipped. A line that is no key still counts as a key that
    matches nothing, so a mistyped key never turns the check off. Empty: catalogues need no
    signature. Reads the file; for any thread. */
std::vector<juce::MemoryBlock> trustedStoreKeys();

/** The keys in text, one a line, read as above. */
std::vector<juce::MemoryBlock> readStoreKeys (const juce::String& text);

/** True when headerLines (an answer's signatureHeader lines, "Name: value") hold exactly one
    signature, and it signs body under one of keys. */
bool isSignedByOneOf (const juce::MemoryBlock& body, const juce::StringArray& headerLines,
    const std::vector<juce::MemoryBlock>& keys);

/** The catalogue's "issued": an integer the store raises with every new catalogue; 0 when it has
    none that is a whole number. */
juce::int64 issuedOf (const juce::var& catalogue);
} // namespace mirapp
