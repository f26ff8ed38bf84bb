#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The app's one modal form: a dimmed layer over the view with a centred panel. */
class Sheet : public juce::Component
{
public:
    Sheet();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sheet)
};
} // namespace mirapp
