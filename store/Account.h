#pragma once

#include "data/DataFolder.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The signed-in store account; signed in exactly when token is not empty. */
struct Account
{
    juce::String email;
    juce::String token;
};

/** The longest token a store may give. */
inline constexpr size_t maxTokenBytes = 4096;

/** True for a token that can go into a request's head as it is: a text that is not empty, at most
    maxTokenBytes long, with no line break or other control character (which would add head lines of
    the store's choosing) and nothing else a shown text would drop. The same rule for a token
    received and one read back from the data folder. */
bool isUsableToken (const juce::var& token);

/** Writes "account.json" in the data folder, or removes it when the token is empty. Failures are
    silent. The file holds the token, so it is readable by its owner only. */
void saveAccount (const Account& account, const DataFolder& data);

/** What "account.json" held: the account, or an empty one and, when a sign-in was there that cannot
    be used (a damaged or planted token), a sentence that says the user is logged out. */
struct StoredAccount
{
    Account account;
    juce::String problem;
};

StoredAccount loadStoredAccount (const DataFolder& data);

/** The account of loadStoredAccount, empty when the file is missing or damaged. */
Account loadAccount (const DataFolder& data);
} // namespace mirapp
