#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The signed-in store account; signed in exactly when token is not empty. */
struct Account
{
    juce::String email;
    juce::String token;
};

/** Writes "account.json" in the data folder, or removes it when the token is empty. Failures are
    silent. The file holds the token, so it is readable by its owner only. */
void saveAccount (const Account& account);

/** Reads "account.json" from the data folder; a missing or damaged file gives an empty account. */
Account loadAccount();
} // namespace mirapp
