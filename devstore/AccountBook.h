#pragma once

#include <juce_core/juce_core.h>

struct sqlite3;

/** The development store's accounts: e-mail addresses with salted Argon2id password hashes and the
    bearer tokens handed out at sign-in, kept in an SQLite file. Tokens are stored only as hashes. */
class AccountBook
{
public:
    explicit AccountBook (const juce::File& database);
    ~AccountBook();

    bool isOpen() const { return db != nullptr; }

    struct Outcome
    {
        int status;         // HTTP status to answer with
        juce::String error; // the sentence for the user, empty on success
        juce::String email; // the account's e-mail as stored
        juce::String token; // a new bearer token on sign-in
    };

    Outcome registerAccount (const juce::String& email, const juce::String& password);
    Outcome login (const juce::String& email, const juce::String& password);
    /** Revokes the token; false when it was not a live token. */
    bool logout (const juce::String& token);

private:
    juce::String issueToken (const juce::String& email);

    sqlite3* db = nullptr;
};
