#pragma once

#include <atomic>
#include <juce_core/juce_core.h>

struct sqlite3;

/** The development store's accounts: e-mail addresses with salted Argon2id password hashes and the
    bearer tokens handed out at sign-in, kept in an SQLite file. Tokens are stored only as hashes.
    Addresses are one account whatever their letter case, in any script. */
class AccountBook
{
public:
    explicit AccountBook (const juce::File& database);
    ~AccountBook();

    bool isOpen() const { return db != nullptr; }

    struct Outcome
    {
        int status;                // HTTP status to answer with
        juce::String error;        // the sentence for the user, empty on success
        juce::String email;        // the account's e-mail as stored
        juce::String token;        // a new bearer token on sign-in
        int retryAfterSeconds = 0; // with a 503: when to ask again
    };

    Outcome registerAccount (const juce::String& email, const juce::String& password);
    Outcome login (const juce::String& email, const juce::String& password);
    /** Revokes the token; false when it was not a live token. */
    bool logout (const juce::String& token);

    /** Password hashes made at once; each takes 64 MiB, so more wait for a 503's Retry-After. */
    static constexpr int maxHashesAtOnce = 4;
    /** The longest address taken, in bytes, as mail systems allow. */
    static constexpr int maxEmailBytes = 254;

private:
    juce::String issueToken (const juce::String& email);
    Outcome unavailable (const char* what) const;

    sqlite3* db = nullptr;
    // What an unknown address's password is checked against, so that it takes as long as a wrong one.
    std::string standIn;
    std::atomic<int> hashing { 0 };
};
