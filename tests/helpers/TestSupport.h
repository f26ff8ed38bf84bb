#pragma once

#include "MessagePump.h"
#include "TestFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirtest
{
/** True when two colours differ by at most the tolerance in every channel. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 3);

/** How many pixels of the image are near the colour. */
int countPixels (const juce::Image& image, juce::Colour colour, int tolerance);

/** Saves a picture of the component as name (a .png) into the folder TEST_ARTIFACTS names, when set,
    for a person to look at. */
void keepScreenshot (juce::Component& component, const juce::String& name);

/** Runs this test program again as user nobody (with PATH set to path, when given) and returns what
    it printed. Needs root. */
juce::String runSelfAsNobody (const juce::StringArray& arguments, const juce::String& path = {});
} // namespace mirtest

namespace mirtest
{
/** How often the code under test asked the running application to quit. */
int quitRequests();
} // namespace mirtest
