/*
 * Copies and hashes in one pass through a 64 KiB buffer, so the digest covers the very bytes
 * handed to the output.
 */
#include "data/FileHash.h"

#include <sodium.h>
#include <vector>

namespace mirapp
{
juce::String copyHashing (const juce::File& from, const juce::File& to)
{
    juce::FileInputStream in (from);
    // FileOutputStream starts at the end of an existing file, so a leftover there would stay in
    // front of the copy and outside the digest.
    juce::FileOutputStream out (to);
    if (! in.openedOk() || ! out.openedOk())
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<char> buffer (1 << 16);
    for (;;)
    {
        const auto got = in.read (buffer.data(), (int) buffer.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        crypto_hash_sha256_update (&state, reinterpret_cast<const unsigned char*> (buffer.data()),
            (unsigned long long) got);
        if (! out.write (buffer.data(), (size_t) got))
            return {};
    }
    // Flushed first, so that a failure to write the last buffered bytes shows in the status.
    out.flush();
    if (out.getStatus().failed() || ! in.isExhausted())
        return {};

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

} // namespace mirapp
