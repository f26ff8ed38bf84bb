/*
 * Looks up header values by cutting each line at its first colon, so a value may itself contain
 * colons.
 */
#include "transfer/HeaderLines.h"

namespace mirapp
{
juce::StringArray headerValues (const juce::StringArray& lines, const juce::String& name)
{
    juce::StringArray values;
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            values.add (line.fromFirstOccurrenceOf (":", false, false).trim());
    return values;
}

juce::String validatorNamed (const juce::StringArray& lines, const juce::String& name)
{
    const auto values = headerValues (lines, name);
    // Repeated lines yield nothing, even when their values agree.
    if (values.size() != 1)
        return {};
    // One tab or accented letter inside rejects the whole value.
    for (const auto c : values[0])
        if (c < 0x20 || c > 0x7e)
            return {};
    return values[0];
}
} // namespace mirapp
