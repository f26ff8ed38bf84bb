/*
 * Runs mirapp::transfer against servers that answer, stall, cut bodies short, trickle or redirect,
 * and checks which TransferEnd each run gives. Most of the tests also count what reached the
 * receiver's callbacks or the second server, elsewhere, where redirects away from the first one
 * lead. That second count is what shows whether a redirect was followed and what was sent along
 * with it.
 */
#include "HostileServer.h"
#include "TestFolders.h"
#include "transfer/Transfer.h"

#include <gtest/gtest.h>

using mirapp::TransferEnd;
using Redirects = mirapp::TransferRequest::Redirects;
using mirtest::HostileServer;

namespace
{
// Lets a failed comparison print a word instead of a raw enum value. The switch has no default, so
// a compiler that warns about unhandled enumerators can point out a new one; the "?" is reached
// only by a value with no case.
const char* nameOf (TransferEnd end)
{
    switch (end)
    {
        case TransferEnd::complete:
            return "complete";
        case TransferEnd::noAnswer:
            return "no answer";
        case TransferEnd::interrupted:
            return "interrupted";
        case TransferEnd::refused:
            return "refused";
        case TransferEnd::stopped:
            return "stopped";
        case TransferEnd::tooLarge:
            return "too large";
        case TransferEnd::redirected:
            return "redirected";
        case TransferEnd::undecodable:
            return "undecodable";
    }
    return "?";
}

struct Outcome
{
    TransferEnd end;
    size_t bodyBytes = 0;
};

// Counts body bytes and returns true for each piece, so the receiver never ends the transfer
// itself. onHead stays unset; a test that needs the status or the length sets up its own receiver.
Outcome fetch (mirapp::TransferRequest request)
{
    Outcome outcome;
    mirapp::TransferReceiver receiver;
    receiver.onBody = [&] (const char*, size_t size)
    {
        outcome.bodyBytes += size;
        return true;
    };
    outcome.end = mirapp::transfer (request, receiver).end;
    return outcome;
}
} // namespace

TEST (Transfer, EndsTheWayTheTransportSawIt)
{
    // Each case has a server of its own: one still writing into a connection the client hung up
    // on (slow to notice under Wine) must not hold up the next case's answer.
    struct Case
    {
        const char* name;
        juce::String url; // a path on the case's server, or a whole address where "PORT" is its port
        TransferEnd expected;
        // The three limits default to values that let a whole body through: the "/whole" case
        // leaves them alone and expects complete. A limit of 0 for the time or the body size
        // therefore sets no limit.
        int stallSeconds = 2;
        int totalTimeoutMs = 0;
        juce::int64 maxBodyBytes = 0;
        Redirects redirects = Redirects::follow;
    };
    // "/trickle" appears twice to tell two limits apart: with 2 stall seconds the slow rate ends
    // it, while with 60 only the 1500 ms total can. "/endless" is cut at 1 << 20, which is 1048576
    // bytes. The same redirect can end differently by policy: "/redirect-home" completes under
    // follow and withinOrigin but is redirected under never, and "/redirect-file" gives noAnswer
    // when followed but redirected when kept within the origin.
    const Case cases[] = {
        { "a whole body", "/whole", TransferEnd::complete },
        { "a chunked body without its end", "/chunked-cut", TransferEnd::interrupted },
        { "a body shorter than its length", "/length-cut", TransferEnd::interrupted },
        { "a body that stops coming", "/stall", TransferEnd::interrupted },
        { "a server that never answers", "/stall-before-head", TransferEnd::noAnswer },
        { "200 bytes a second", "/trickle", TransferEnd::interrupted, 2 },
        { "steady but over time", "/trickle", TransferEnd::interrupted, 60, 1500 },
        { "a body without end", "/endless", TransferEnd::tooLarge, 2, 0, 1 << 20 },
        { "a redirect on the same server", "/redirect-home", TransferEnd::complete },
        { "a redirect to a local file", "/redirect-file", TransferEnd::noAnswer },
        { "redirects without end", "/redirect-loop", TransferEnd::noAnswer },
        { "a redirect within the origin, kept there", "/redirect-home", TransferEnd::complete, 2, 0, 0,
            Redirects::withinOrigin },
        { "a redirect to another origin, kept there", "/redirect-away", TransferEnd::redirected, 2, 0, 0,
            Redirects::withinOrigin },
        { "a redirect to a local file, kept there", "/redirect-file", TransferEnd::redirected, 2, 0, 0,
            Redirects::withinOrigin },
        { "a redirect within the origin, none allowed", "/redirect-home", TransferEnd::redirected, 2, 0, 0,
            Redirects::never },
        { "no redirect, none allowed", "/whole", TransferEnd::complete, 2, 0, 0, Redirects::never },
        { "a local file",
            juce::URL (juce::File::getSpecialLocation (juce::File::currentExecutableFile)).toString (false),
            TransferEnd::noAnswer },
        { "another scheme", "gopher://127.0.0.1:PORT/", TransferEnd::noAnswer },
        { "ftp", "ftp://127.0.0.1:PORT/x", TransferEnd::noAnswer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostileServer server;
        mirapp::TransferRequest request;
        request.url = c.url.startsWithChar ('/') ? server.url (c.url)
                                                 : c.url.replace ("PORT", juce::String (server.server.port));
        request.connectTimeoutMs = 3000;
        request.stallSeconds = c.stallSeconds;
        request.totalTimeoutMs = c.totalTimeoutMs;
        request.maxBodyBytes = c.maxBodyBytes;
        request.redirects = c.redirects;

        const auto outcome = fetch (request);
        EXPECT_STREQ (nameOf (outcome.end), nameOf (c.expected));
        if (c.expected == TransferEnd::complete)
        {
            EXPECT_EQ (outcome.bodyBytes, server.body.size());
        }
        // A redirect's own body must not reach onBody, or a caller would take it for the content
        // it asked for.
        if (c.expected == TransferEnd::noAnswer || c.expected == TransferEnd::redirected)
        {
            EXPECT_EQ (outcome.bodyBytes, 0u);
        }
        // Nothing was sent where a redirect was refused.
        EXPECT_EQ (server.elsewhere.requests().size(), 0u);
    }
}

// Ten codes, each as a GET and as a POST, make twenty runs against one server. Only 301, 302, 303,
// 307 and 308 count as redirects; the other codes are final answers even with a Location.
TEST (Transfer, OnlyTheRedirectCodesAreFollowedAndABodyNeverGoesTwice)
{
    mirtest::HostileServer server;
    int followed = 0;

    for (const int code : { 300, 301, 302, 303, 304, 305, 306, 307, 308, 399 })
        for (const bool post : { false, true })
        {
            SCOPED_TRACE (juce::String (code) + (post ? " to a POST" : " to a GET"));
            // The second server's list keeps growing over the runs, so each run looks at the
            // difference.
            const auto before = server.elsewhere.requests().size();
            mirapp::TransferRequest request;
            request.url = server.url ("/code-" + juce::String (code) + "-away");
            request.redirects = Redirects::follow;
            request.post = post;
            request.postBody = "password=secret";

            int status = 0;
            mirapp::TransferReceiver receiver;
            receiver.onHead = [&status] (int s, juce::int64, const juce::StringArray&)
            {
                status = s;
                return true;
            };
            const auto end = mirapp::transfer (request, receiver).end;
            const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
            const auto reached = server.elsewhere.requests().size() - before;

            if (post)
            {
                EXPECT_STREQ (nameOf (end),
                    nameOf (redirect ? TransferEnd::redirected : TransferEnd::complete));
                EXPECT_EQ (reached, 0u);
                // Still 0 when a POST meets a redirect: onHead isn't called for a redirect that
                // isn't followed. For a code such as 304 the head is passed on, so status is 304.
                EXPECT_EQ (status, redirect ? 0 : code);
            }
            else if (redirect)
            {
                // Followed as a GET, with nothing of the first request's body.
                EXPECT_STREQ (nameOf (end), "complete");
                EXPECT_EQ (status, 200);
                // Has to be fatal, because back() on an empty list is undefined.
                ASSERT_EQ (reached, 1u);
                EXPECT_TRUE (juce::String (server.elsewhere.requests().back()).startsWith ("GET /away "));
                ++followed;
            }
            else
            {
                // The final answer, whatever its Location says.
                EXPECT_STREQ (nameOf (end), "complete");
                EXPECT_EQ (status, code);
                EXPECT_EQ (reached, 0u);
            }
        }
    // Proves that the redirect branch really ran, once for each of the five codes.
    EXPECT_EQ (followed, 5);
}

// The 302 leads to the second server. The Accept line must arrive there, which shows that the
// Authorization line alone is held back and not every added header.
TEST (Transfer, AnAuthorizationLineStaysWithTheFirstOrigin)
{
    mirtest::HostileServer server;
    mirapp::TransferRequest request;
    request.url = server.url ("/code-302-away");
    request.headers.add ("Authorization: Bearer tok-secret");
    request.headers.add ("Accept: application/json");
    mirapp::TransferReceiver receiver;
    EXPECT_STREQ (nameOf (mirapp::transfer (request, receiver).end), "complete");
    ASSERT_EQ (server.elsewhere.requests().size(), 1u);
    const juce::String away (server.elsewhere.requests()[0]);
    EXPECT_FALSE (away.containsIgnoreCase ("authorization"));
    EXPECT_TRUE (away.contains ("Accept: application/json"));
    // The first server did get the line, so its absence at the second isn't because it was never
    // sent.
    EXPECT_TRUE (juce::String (server.server.requests()[0]).contains ("Authorization: Bearer tok-secret"));
}

TEST (Transfer, ReceiverSeesTheHeadOnceBeforeTheBodyAndCanRefuse)
{
    HostileServer server;
    mirapp::TransferRequest request;
    request.url = server.url ("/whole");

    int heads = 0, status = 0;
    juce::int64 length = 0;
    size_t bytesBeforeRefusal = 0;
    mirapp::TransferReceiver receiver;
    receiver.onHead = [&] (int s, juce::int64 l, const juce::StringArray&)
    {
        ++heads;
        status = s;
        length = l;
        return true;
    };
    receiver.onBody = [&] (const char*, size_t size)
    {
        EXPECT_EQ (heads, 1);
        bytesBeforeRefusal += size;
        // Refuses at the first piece, which must end the transfer as refused.
        return false;
    };

    EXPECT_EQ (mirapp::transfer (request, receiver).end, TransferEnd::refused);
    EXPECT_EQ (heads, 1);
    EXPECT_EQ (status, 200);
    EXPECT_EQ (length, (juce::int64) server.body.size());
    EXPECT_GT (bytesBeforeRefusal, 0u);
    // Holds only while the served body is too big to arrive in a single piece; a small one would
    // be counted whole before the refusal took effect.
    EXPECT_LT (bytesBeforeRefusal, server.body.size());
}

TEST (Transfer, StopsWithinAboutASecondOfBeingAskedEvenWhileNothingArrives)
{
    HostileServer server;

    // One path stalls before the head and the other after it, so the stop request has to be
    // noticed in both phases of waiting.
    for (const char* path : { "/stall-before-head", "/stall" })
    {
        SCOPED_TRACE (path);
        // shouldStop begins to return true 300 ms from now, which leaves time for the connection
        // to be made and the stall to begin.
        const auto askedAt = juce::Time::getMillisecondCounter() + 300;
        mirapp::TransferRequest request;
        request.url = server.url (path);
        request.shouldStop = [askedAt] { return juce::Time::getMillisecondCounter() >= askedAt; };

        const auto outcome = fetch (request);
        const auto endedAt = juce::Time::getMillisecondCounter();

        EXPECT_EQ (outcome.end, TransferEnd::stopped);
        EXPECT_LT ((int) (endedAt - askedAt), 2000); // the server would have stalled for 20 s
    }
}
