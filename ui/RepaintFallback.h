#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** Keeps a window's repaints flowing where the windowing layer holds them until a vertical blank
    that never comes. JUCE 7.0.5 on Windows passes repaints on only from a thread per display that
    waits for the display's vertical blanks through DXGI; where DXGI knows no such display (Wine,
    some remote and virtual desktops) nothing is repainted after the first paint. While no blank
    has arrived for a few frames, this hands the pending repaints on itself; where blanks arrive,
    and on other systems, it does nothing. */
class RepaintFallback : private juce::Timer
{
public:
    explicit RepaintFallback (juce::Component& window);
    ~RepaintFallback() override;

private:
    void timerCallback() override;

    juce::Component& window;
    std::unique_ptr<juce::VBlankAttachment> blanks;
    juce::uint32 lastBlankMs = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintFallback)
};
} // namespace mirapp
