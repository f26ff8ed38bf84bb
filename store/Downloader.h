#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** Fetches url into target through a ".part" sibling that is renamed onto the target only once the
    whole body has arrived. onProgress (optional) is called on this thread after every block with
    the fraction received (0 when the length is unknown) and returns false to stop.
    Returns an empty string on success, otherwise a sentence for the user. Blocking. */
juce::String download (const juce::String& url, const juce::File& target,
    std::function<bool (double)> onProgress);
} // namespace mirapp
