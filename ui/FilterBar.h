#pragma once

#include "model/ProductList.h"
#include "model/StoreModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The header's second row: the search field (with its magnifier and ×), the views ("All",
    "Installed", "Updates (N)"), the sort and "Update all (N)". It hears the model itself (the count
    of updates, whether an Update all can start, the sort in use), sets the view on the product
    list, and tells the view when the search or the view changed. A screen reader sees its
    controls, not the row. */
class FilterBar
    : public juce::Component
    , private StoreModel::Listener
    , private juce::FocusChangeListener
{
public:
    /** menuLook draws the sort menu. */
    FilterBar (StoreModel& model, ProductList& list, juce::LookAndFeel& menuLook);
    ~FilterBar() override;

    /** The search or the view changed: the grid shows what they let through, from the top. */
    std::function<void()> onFilterChanged;

    /** Ctrl+F: the search field takes the keyboard, its text selected. */
    void focusSearch();
    /** What the search field holds. */
    juce::String query() const { return searchField.getText(); }

    void resized() override;
    /** The magnifier in the search field's indent. */
    void paintOverChildren (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The sort menu: each order, the one in use ticked. */
    juce::PopupMenu sortMenu();

    juce::TextEditor searchField;
    juce::TextButton clearSearchButton { juce::String::charToString (0xd7) }; // shown while it holds text
    static constexpr int searchIconWidth = 32;
    juce::TextButton allButton { "All" }, installedButton { "Installed" }, updatesButton { "Updates" };
    juce::TextButton updateAllButton { "Update all" };
    /** Update all went grey (its queue started) while it had the keyboard, which the owner places. */
    std::function<void()> onUpdateAllLeftTheKeyboard;
    juce::TextButton sortButton; // "Sort: Name"; opens the sort menu

private:
    void productsChanged() override;
    void progressChanged() override { enableUpdateAll(); }
    void globalFocusChanged (juce::Component* focused) override;

    /** "Update all" can be pressed while updates wait and nothing is under way. */
    void enableUpdateAll();
    void clearSearch();
    void changed();

    StoreModel& model;
    ProductList& list;
    juce::LookAndFeel& menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterBar)
};
} // namespace mirapp
