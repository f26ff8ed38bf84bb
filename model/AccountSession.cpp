/*
 * Keeps the signed-in account in memory and in the data folder. A sign-in goes from signIn() to a
 * store job, whose reply returns through the message loop to replied(). Signing in or out writes
 * memory first, then the file, and only then calls onChanged, so a listener finds both up to date.
 */
#include "model/AccountSession.h"

namespace mirapp
{
AccountSession::AccountSession (std::shared_ptr<Store> storeToUse, JobRunner runner, DataFolder folder)
    : store (std::move (storeToUse))
    , runStoreJob (std::move (runner))
    , data (std::move (folder))
{
}

AccountSession::FormProblem AccountSession::problemWith (const juce::String& email,
    const juce::String& password, bool create)
{
    // The e-mail goes first: with both empty the field is 0, with only the password empty it is 1.
    if (email.isEmpty() || password.isEmpty())
        return { "Please type your e-mail and password.", email.isEmpty() ? 0 : 1 };
    if (create && password.length() < minimumNewPasswordLength)
        return { "A new Mirelund ID needs a password of at least " + juce::String (minimumNewPasswordLength)
                     + " characters.",
            1 };
    return {};
}

juce::String AccountSession::load()
{
    const auto stored = loadStoredAccount (data);
    current = stored.account;
    // Called even when there is a problem to return, and before the caller gets it.
    if (onChanged)
        onChanged();
    // The file stays as it is until the next sign-in replaces it.
    return stored.problem;
}

void AccountSession::signIn (const juce::String& email, const juce::String& password, bool create)
{
    // The job shares ownership of the store, so it can finish after the session is gone; the weak
    // reference is resolved only on the message thread.
    runStoreJob (
        [session = juce::WeakReference<AccountSession> (this), store = store, email, password, create]
        {
            const auto reply = store->signIn (email, password, create);
            juce::MessageManager::callAsync (
                [session, reply, create]
                {
                    if (auto* s = session.get())
                        s->replied (reply, create);
                });
        },
        {});
}

void AccountSession::replied (const SignInReply& reply, bool created)
{
    // A refused sign-in leaves the present account and its file as they were.
    if (reply.error.isEmpty())
    {
        current = reply.account;
        saveAccount (current, data);
        if (onChanged)
            onChanged();
    }
    if (onSignInFinished)
        onSignInFinished (reply.error, created);
}

void AccountSession::signOut()
{
    // The store forgets the token in the background; here the account is gone at once.
    runStoreJob ([store = store, token = current.token] { store->signOut (token); }, logoutJobName);

    // Must follow the queuing above, which copies the token: cleared earlier, the store would get
    // an empty one.
    current = {};
    saveAccount ({}, data);
    if (onChanged)
        onChanged();
}

juce::String AccountSession::signedInLine (const Account& account, bool created)
{
    return created ? "Account created. Logged in as " + account.email + "." : "Logged in as " + account.email;
}
} // namespace mirapp
