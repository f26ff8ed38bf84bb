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
} // namespace mirapp
