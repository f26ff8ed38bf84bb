#pragma once

#include "HttpTestServer.h"

namespace mirtest
{
/** A loopback server that misbehaves on purpose, one path per behaviour: it cuts, stalls,
    trickles, sends without end, answers with the wrong kind of body, with any status ("/code-NNN")
    and redirects where it must not. Every handler ends as soon as the client hangs up. */
struct HostileServer
{
    HostileServer();

    juce::String url (const juce::String& path) const { return server.url (path); }

    /** The body of "/whole" and what the cut paths send part of. */
    std::string body;

    /** A second server, another origin, that "/redirect-away" (302), "/redirect-away-307" and
        "/code-NNN-away" send clients to. It answers everything with what looks like a sign-in. */
    HttpTestServer elsewhere;
    HttpTestServer server;
};

/** bytes in gzip's format, as a web server compresses an answer. */
std::string gzipped (const std::string& bytes);

/** A text nested the given number of levels deep: "[[[...]]]". */
std::string nestedArrays (size_t depth);
} // namespace mirtest
