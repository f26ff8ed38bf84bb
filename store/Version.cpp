#include "store/Version.h"

namespace mirapp
{
bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto a = juce::StringArray::fromTokens (candidate, ".", "");
    const auto b = juce::StringArray::fromTokens (current, ".", "");

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const auto x = a[i].getIntValue();
        const auto y = b[i].getIntValue();

        if (x != y)
            return x > y;
    }

    return false;
}
} // namespace mirapp
