// Sign-in, registration and sign-out; writes the account, its file and the status line.

#include "model/StoreModel.h"
#include "store/StoreClient.h"

namespace mirapp
{
void StoreModel::signIn (const juce::String& email, const juce::String& password, bool create)
{
    runStoreJob (
        [model = juce::WeakReference<StoreModel> (this), email, password, create]
        {
            const auto reply = create ? registerAccount (email, password) : mirapp::signIn (email, password);

            juce::MessageManager::callAsync (
                [model, reply, create]
                {
                    if (auto* m = model.get())
                        m->signInReplied (reply.account, reply.error, create);
                });
        });
}

void StoreModel::signInReplied (const Account& account, const juce::String& error, bool created)
{
    if (error.isEmpty())
    {
        currentAccount = account;
        saveAccount (currentAccount);
        tell ([] (Listener& l) { l.accountChanged(); });
        report (created ? "Account created. Logged in as " + currentAccount.email + "."
                        : "Logged in as " + currentAccount.email,
            false);
    }

    tell ([&] (Listener& l) { l.signInFinished (error, created); });
}

void StoreModel::signOut()
{
    // The store forgets the token in the background; locally the account is gone at once.
    runStoreJob ([token = currentAccount.token] { mirapp::signOut (token); }, logoutJobName);

    currentAccount = {};
    saveAccount ({});
    tell ([] (Listener& l) { l.accountChanged(); });

    report ("Logged out.", false);
}
} // namespace mirapp
