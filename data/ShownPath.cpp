#include "data/ShownPath.h"

namespace mirapp
{
juce::String shownPath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.length() <= maxShownPathLength)
        return path;

    // More of the end than of the start: the file's name says most.
    constexpr int ellipsis = 3, start = (maxShownPathLength - ellipsis) * 2 / 5;
    constexpr int end = maxShownPathLength - ellipsis - start;
    return path.substring (0, start) + "..." + path.substring (path.length() - end);
}
} // namespace mirapp
