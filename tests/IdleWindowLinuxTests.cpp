#include "helpers/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A window of one colour that counts how often it is painted. */
struct ColourWindow : juce::Component
{
    juce::Colour colour = juce::Colours::red;
    int paints = 0;

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        ++paints;
    }
};

juce::Colour centreOnScreen (juce::Component& window)
{
    const auto snapshot = juce::createSnapshotOfNativeWindow (window.getPeer()->getNativeHandle());
    return snapshot.isValid() ? snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() / 2)
                              : juce::Colour();
}

// Long enough for the window to release its back buffer, after which nothing waits for the
// display's refresh and the window's timer sleeps.
constexpr int idleMs = 4500;
} // namespace

// A window that has slept wakes for a change: it is drawn and on the screen within a few frames,
// and a listener for the display's refresh added while it slept is called at once.
TEST (IdleWindow, AChangeAfterALongIdleIsDrawnAndAVBlankListenerIsCalled)
{
    ColourWindow window;
    window.setSize (240, 160);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (mirtest::runUntil ([&] { return window.paints > 0; }, 5000));

    for (const auto colour : { juce::Colours::green, juce::Colours::blue })
    {
        SCOPED_TRACE (colour.toDisplayString (false).toStdString());
        mirtest::pumpMessages (idleMs);
        const auto paintsBefore = window.paints;
        window.colour = colour;
        window.repaint();
        EXPECT_TRUE (mirtest::runUntil ([&] { return window.paints > paintsBefore; }, 1000));
        EXPECT_TRUE (mirtest::runUntil ([&] { return centreOnScreen (window) == colour; }, 1000))
            << "the screen shows " << centreOnScreen (window).toDisplayString (false);
    }

    mirtest::pumpMessages (idleMs);
    int blanks = 0;
    juce::VBlankAttachment attachment (&window, [&] { ++blanks; });
    EXPECT_TRUE (mirtest::runUntil ([&] { return blanks >= 3; }, 1000));
}
