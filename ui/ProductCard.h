#pragma once

#include "ui/ProductState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** One product in the grid: name, version line, description, activity and two buttons. */
class ProductCard : public juce::Component
{
public:
    ProductCard() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductCard)
};
} // namespace mirapp
