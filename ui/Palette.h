#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The ten colours that every component of the app draws with. Every text colour reads at 4.5:1
    or more on the backgrounds it is drawn on; a primary button's label is drawn in bg. */
namespace col
{
inline const juce::Colour bg { 0xff060607 };
inline const juce::Colour panel { 0xff111115 };
inline const juce::Colour panelHi { 0xff19191f };
inline const juce::Colour outline { 0xff26262e };
inline const juce::Colour textDim { 0xff8b8b96 }; // 4.5:1 or more on every panel colour
inline const juce::Colour text { 0xffdcdce2 };
inline const juce::Colour accent { 0xffff5a1f };
inline const juce::Colour amber { 0xffffb03d };
inline const juce::Colour red { 0xffff4d4d };
inline const juce::Colour destructive = red.darker (0.35f); // a button that deletes; its label reads on it
} // namespace col

/** The one font shape the app uses: a pixel height, plain or bold. */
inline juce::Font uiFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace mirapp
