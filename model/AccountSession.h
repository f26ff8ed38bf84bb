#pragma once

#include "model/JobQueue.h"
#include "store/Account.h"
#include "store/Store.h"

#include <functional>
#include <juce_events/juce_events.h>

namespace mirapp
{
/** The Mirelund ID the app is signed in with: read from the data folder at start, replaced by a
    sign-in or registration the store accepted, and forgotten by a sign-out, here at once and at the
    store in the background. The model is made of it; it can be used alone.

    Used on the message thread, where it is told of answers. Store calls run as jobs that
    runStoreJob queues; a reply that arrives after the session is gone tells nobody. */
class AccountSession
{
public:
    /** runStoreJob queues a job on the store's queue; data holds the kept account. */
    AccountSession (std::shared_ptr<Store> store, JobRunner runStoreJob, DataFolder data);

    /** Reads the kept account. Returns why a kept sign-in cannot be used (it is then sent nowhere,
        not even to log it out), or empty. */
    juce::String load();

    const Account& account() const { return current; }

    /** What keeps a sign-in form's credentials from being sent: a sentence for the form and the field
        to mend (0 the e-mail, 1 the password); no sentence when they can go. */
    struct FormProblem
    {
        juce::String sentence;
        int field = -1;
    };
    /** Both are needed; a new Mirelund ID needs a password of minimumNewPasswordLength characters or
        more, a sign-in takes any (an older account's may be shorter). */
    static FormProblem problemWith (const juce::String& email, const juce::String& password, bool create);
    static constexpr int minimumNewPasswordLength = 8;

    /** Sends the sign-in (or, with create, the registration) in the background. */
    void signIn (const juce::String& email, const juce::String& password, bool create);
    /** Forgets the account here at once and has the store forget its token. */
    void signOut();

    /** The account changed (loaded, signed in or out); it is kept in the data folder already. */
    std::function<void()> onChanged;
    /** A sign-in was answered: error is empty when the account is now signed in. */
    std::function<void (const juce::String& error, bool created)> onSignInFinished;

    /** The name of a log-out job, which the model still runs for a moment when it goes. */
    static constexpr const char* logoutJobName = "logout";

    /** What the status line says after a sign-in, and after a sign-out. */
    static juce::String signedInLine (const Account& account, bool created);
    static constexpr const char* signedOutLine = "Logged out.";

private:
    void replied (const SignInReply& reply, bool created);

    std::shared_ptr<Store> store;
    JobRunner runStoreJob;
    DataFolder data;
    Account current;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AccountSession)
    JUCE_DECLARE_NON_COPYABLE (AccountSession)
};
} // namespace mirapp
