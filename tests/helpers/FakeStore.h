#pragma once

#include "store/Store.h"

#include <atomic>

namespace mirtest
{
/** A store that answers what the test tells it, with no HTTP at all: for model tests whose subject
    is not the transfer. Its answers are set on the message thread while no request is under way;
    the model calls it on its store queue. */
class FakeStore final : public mirapp::Store
{
public:
    /** The next catalogue requests get this document (as the store would send its bytes)... */
    void answerCatalogue (const juce::String& json)
    {
        catalogueError = {};
        catalogueJson = json;
    }
    /** ... or this sentence, as a store out of reach or refusing would. */
    void failCatalogue (const juce::String& sentence) { catalogueError = sentence; }

    /** What a sign-in or registration gets: the account, or with error set, a refusal. */
    mirapp::SignInReply signInAnswer { { "ada@example.com", "token-1" }, {} };

    int catalogueRequests() const { return catalogueAsked.load(); }
    /** The e-mail of each sign-in (with "+" before it for a registration), and each token the
        store was asked to forget; read once the model has heard the answers. */
    juce::StringArray signIns, signedOut;

    mirapp::CatalogueReply catalogue (juce::int64, const mirapp::CatalogueValidator&) override
    {
        ++catalogueAsked;
        mirapp::CatalogueReply reply;
        if (catalogueError.isNotEmpty())
        {
            reply.error = catalogueError;
            return reply;
        }
        reply.catalogue = juce::JSON::parse (catalogueJson);
        reply.answer.body.append (catalogueJson.toRawUTF8(), catalogueJson.getNumBytesAsUTF8());
        return reply;
    }

    mirapp::SignInReply signIn (const juce::String& email, const juce::String&, bool create) override
    {
        signIns.add ((create ? "+" : "") + email);
        return signInAnswer;
    }

    void signOut (const juce::String& token) override { signedOut.add (token); }

private:
    juce::String catalogueJson = "{}", catalogueError;
    std::atomic<int> catalogueAsked { 0 };
};
} // namespace mirtest
