#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The values of the header lines called name (any case), as "Name: value" lines give them. */
juce::StringArray headerValues (const juce::StringArray& lines, const juce::String& name);

/** One header's value when it came once and can be sent back as it is (visible ASCII only), as a
    validator such as an ETag must be; empty otherwise. */
juce::String validatorNamed (const juce::StringArray& lines, const juce::String& name);
} // namespace mirapp
