#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The per-user data folder "Mirelund Audio". Worked out afresh on every call; creates nothing. */
juce::File dataFolder();
} // namespace mirapp
