// Libraries the app opens when first needed: their calls are had whole, or not at all.

#include "platform/LibraryCallsLinux.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
struct TwoCalls
{
    decltype (&::strlen) length = nullptr;
    decltype (&::strnlen) other = nullptr;
};

const TwoCalls* lookUp (const char* library, const char* otherName)
{
    return mirapp::platform::openLibraryCalls<TwoCalls> (library,
        [otherName] (TwoCalls& found, const auto& find)
        {
            const bool length = find (found.length, "strlen");
            return find (found.other, otherName) && length;
        });
}
} // namespace

TEST (LibraryCalls, ALibraryIsUsedOnlyWhenItAndEveryCallAreThere)
{
    const auto* whole = lookUp ("libc.so.6", "strnlen");
    ASSERT_NE (whole, nullptr);
    EXPECT_EQ (whole->length ("four"), 4u);

    EXPECT_EQ ((lookUp ("libc.so.6", "mirelund_no_such_call")), nullptr);
    EXPECT_EQ ((lookUp ("libmirelund-no-such-library.so.1", "strnlen")), nullptr);

    // What was found before stays whole.
    EXPECT_EQ (whole->other ("four", 2), 2u);
}
