/*
 * Feeds parseOutsideJson tables of JSON texts and checks which ones it refuses, seen as a void
 * var, and what survives in those it takes. One test sits on both sides of the 256-level nesting
 * limit; the other follows escaped NULs through to the parsed name.
 */
#include "HostileServer.h"
#include "store/JsonText.h"

#include <gtest/gtest.h>

TEST (JsonText, NestingIsCountedOutsideStringsAndRefusedPast256Levels)
{
    // The object is a level of its own, so wrapped (256) asks for 255 arrays inside it.
    const auto wrapped = [] (size_t depth) { return "{\"a\": " + mirtest::nestedArrays (depth - 1) + "}"; };

    struct Case
    {
        const char* name;
        std::string text;
        bool parsed;
    };
    // The two closer cases would fool a plain running count: 1 for the outer array, less 300 for
    // the brackets in the string, plus 300 arrays ends at 1, though the real depth is 301.
    const Case cases[] = {
        { "256 levels", wrapped (256), true },
        { "257 levels", wrapped (257), false },
        { "brackets inside a string do not count", "{\"a\": \"" + std::string (1000, '[') + "\"}", true },
        { "an escaped quote does not end the string", "{\"a\": \"\\\"" + std::string (1000, '{') + "\"}",
            true },
        { "single quotes are strings to JUCE too", "{\"a\": '" + std::string (1000, '[') + "'}", true },
        // Closing brackets hidden in a string cannot be spent to go deeper afterwards.
        { "closers in a string buy no depth",
            "[\"" + std::string (300, ']') + "\", " + mirtest::nestedArrays (300) + "]", false },
        { "stray closers buy no depth either", std::string (300, ']') + mirtest::nestedArrays (300), false },
        { "not JSON", "<html></html>", false },
        { "a bare value", "null", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (! mirapp::parseOutsideJson (juce::String (c.text)).isVoid(), c.parsed);
    }
}

TEST (JsonText, AnEscapedNulIsDroppedFromItsStringAndTheRestIsKept)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* name0; // products[0].name, or nullptr when nothing parses
    };
    // Raw literals hand the parser the six characters of the escape, not a NUL byte. Where two
    // backslashes stand before u0000b, the first escapes the second, so the name keeps one
    // backslash and the plain text after it.
    const Case cases[] = {
        { "a NUL inside a name", R"({"products": [{"name": "Aur\u0000ora"}]})", "Aurora" },
        { "several, and one in a key's neighbour",
            R"({"products": [{"x": "\u0000", "name": "\u0000A\u0000"}]})", "A" },
        { "an escaped backslash before u0000 is text", R"({"products": [{"name": "a\\u0000b"}]})",
            "a\\u0000b" },
        { "outside a string it stays a fault", R"({"products": [{"name": "A"}] \u0000})", nullptr },
        { "another escape is kept", R"({"products": [{"name": "A\u0041"}]})", "AA" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = mirapp::parseOutsideJson (juce::String (c.text));
        if (c.name0 == nullptr)
        {
            EXPECT_TRUE (parsed.isVoid());
            continue;
        }
        EXPECT_EQ (parsed["products"][0]["name"].toString(), juce::String (c.name0));
    }
}
