/*
 * Turns typing, view clicks and sort choices into changes on the product list and the model, and
 * lays out the controls that take them. The search text stays in its field: changed() only signals
 * the owner, who reads it through query(). Sorting and updating go to the model, whose listener
 * calls refresh the labels, the layout and the enabled state. The model, the list and the menu's
 * look are held by reference and must outlive the bar.
 */
#include "ui/FilterBar.h"

#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "ui/AppLnF.h"
#include "ui/Palette.h"

namespace mirapp
{
FilterBar::FilterBar (StoreModel& storeModel, ProductList& productList, juce::LookAndFeel& look)
    : model (storeModel)
    , list (productList)
    , menuLook (look)
{
    searchField.setTextToShowWhenEmpty ("Search plug-ins", col::textDim);
    searchField.setFont (uiFont (15.0f, false));
    searchField.setIndents (searchIconWidth, 0); // the magnifier sits in the indent
    searchField.setJustification (juce::Justification::centredLeft);
    searchField.setTitle ("Search plug-ins");
    searchField.setTooltip ("Find a plug-in by its name or description (Ctrl+F)");
    searchField.setCaretVisible (false); // until it has the keyboard
    searchField.onTextChange = [this]
    {
        clearSearchButton.setVisible (searchField.getText().isNotEmpty());
        changed();
    };
    searchField.onEscapeKey = [this] { clearSearch(); };
    addAndMakeVisible (searchField);

    clearSearchButton.setTitle ("Clear the search");
    clearSearchButton.setTooltip ("Clear the search (Escape)");
    clearSearchButton.getProperties().set ("segment", true);
    clearSearchButton.setWantsKeyboardFocus (false); // Escape in the field does the same
    clearSearchButton.onClick = [this] { clearSearch(); };
    addChildComponent (clearSearchButton);

    const std::pair<juce::TextButton*, ProductView> views[] = { { &allButton, ProductView::all },
        { &installedButton, ProductView::installed }, { &updatesButton, ProductView::updates } };
    for (const auto& [button, shows] : views)
    {
        button->setClickingTogglesState (true);
        // In a radio group a click leaves its button on, so pressing the view already shown cannot
        // leave the row with none chosen.
        button->setRadioGroupId (1, juce::dontSendNotification);
        button->getProperties().set ("segment", true);
        // C++17 cannot capture a structured binding by name, hence the copy. The list gets the
        // view before changed(), so the owner's callback finds it already set.
        button->onClick = [this, shows = shows]
        {
            list.setView (shows);
            changed();
        };
        addAndMakeVisible (button);
    }
    allButton.setToggleState (true, juce::dontSendNotification);

    updateAllButton.getProperties().set ("primary", true);
    updateAllButton.onClick = [this] { model.updateAll(); };
    addAndMakeVisible (updateAllButton);

    sortButton.setTooltip ("The order of the plug-ins");
    sortButton.onClick = [this]
    { sortMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sortButton)); };
    addAndMakeVisible (sortButton);

    // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
    for (auto* button : { &allButton, &installedButton, &updatesButton, &updateAllButton, &sortButton })
        button->setMouseClickGrabsKeyboardFocus (false);

    juce::Desktop::getInstance().addFocusChangeListener (this);
    model.addListener (this);
    // A listener hears only later changes, so this first call gives the labels, the enabled state
    // and the layout their starting values.
    productsChanged();
}

FilterBar::~FilterBar()
{
    model.removeListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FilterBar::focusSearch()
{
    searchField.grabKeyboardFocus();
    searchField.selectAll();
}

// TextEditor::clear() sends no text change, so onTextChange does not run and its two steps are
// repeated here.
void FilterBar::clearSearch()
{
    searchField.clear();
    clearSearchButton.setVisible (false);
    changed();
}

void FilterBar::changed()
{
    if (onFilterChanged)
        onFilterChanged();
}

// With five updates of which three are within reach, the view reads "Updates (5)", the button
// "Update all (3)", and the tooltip is set because 5 is more than 3. With none within reach the
// button drops its number.
void FilterBar::productsChanged()
{
    const auto updates = model.updatesAvailable();
    updatesButton.setButtonText ("Updates (" + juce::String (updates) + ")");
    // It keeps its place: with nothing to update it stays, disabled, so the row does not jump.
    const auto withinReach = model.updatesWithinReach();
    updateAllButton.setButtonText (
        withinReach > 0 ? "Update all (" + juce::String (withinReach) + ")" : juce::String ("Update all"));
    updateAllButton.setTooltip (updates > withinReach ? juce::String (allUsersNotAllowed) : juce::String());
    enableUpdateAll();

    const auto sort = model.productSort();
    sortButton.setButtonText (sort == ProductSort::name           ? "Sort: Name"
                              : sort == ProductSort::updatesFirst ? "Sort: Updates first"
                                                                  : "Sort: Recent");
    resized(); // the labels' widths
}

void FilterBar::enableUpdateAll()
{
    // Read before disabling, because JUCE takes the keyboard from a component as it is disabled;
    // afterwards nothing would tell that the button had it.
    const bool hadKeyboard = updateAllButton.hasKeyboardFocus (false);
    updateAllButton.setEnabled (model.updatesWithinReach() > 0 && ! model.operationsUnderway());
    if (hadKeyboard && ! updateAllButton.isEnabled() && onUpdateAllLeftTheKeyboard)
        onUpdateAllLeftTheKeyboard();
}

juce::PopupMenu FilterBar::sortMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    const auto current = model.productSort();
    const std::pair<ProductSort, const char*> items[] = { { ProductSort::name, "Name" },
        { ProductSort::recentlyUpdated, "Recently updated" },
        { ProductSort::updatesFirst, "Updates first" } };
    // The menu is shown asynchronously, so the bar can be gone when an item is picked; the
    // SafePointer is null then and the choice is dropped.
    for (const auto& [sort, label] : items)
        menu.addItem (label, true, sort == current,
            [bar = juce::Component::SafePointer<FilterBar> (this), sort = sort]
            {
                if (bar != nullptr)
                    bar->model.setProductSort (sort);
            });
    return menu;
}

// Each control takes its width from what the earlier ones left: in a row too narrow for all,
// "Update all" is served first and the views run out first.
void FilterBar::resized()
{
    // Search on the left, then the views and the sort; "Update all" on the right.
    auto row = getLocalBounds().reduced (0, 10);
    {
        const int width =
            juce::jmin (row.getWidth(), buttonLabelWidth (updateAllButton.getButtonText()) + 36);
        updateAllButton.setBounds (row.removeFromRight (width));
        row.removeFromRight (juce::jmin (row.getWidth(), 12));
    }

    const int sortWidth = buttonLabelWidth (sortButton.getButtonText()) + 28;
    sortButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), sortWidth)));
    row.removeFromRight (juce::jmin (row.getWidth(), 12));

    int segmentsWidth = 0;
    for (auto* button : { &allButton, &installedButton, &updatesButton })
        segmentsWidth += buttonLabelWidth (button->getButtonText()) + 28 + 4;

    // With 300 for the views, 700 left gives 388, held to 320; 400 left gives 88, raised to 140,
    // and the views share what remains. Under 140 the field takes it all.
    const int searchWidth =
        juce::jlimit (juce::jmin (140, row.getWidth()), 320, row.getWidth() - segmentsWidth - 12);
    searchField.setBounds (row.removeFromLeft (searchWidth));
    // Inside the field's right end; the typed text stops short of it.
    const auto field = searchField.getBounds();
    // A field 320 by 36 gives an end 36 wide: reduced by 5 it holds a button 26 square, and the
    // text's right border becomes 37.
    const int clearWidth = juce::jmin (field.getWidth() / 2, field.getHeight());
    clearSearchButton.setBounds (field.withLeft (field.getRight() - clearWidth).reduced (5));
    searchField.setBorder ({ 1, 1, 1, clearWidth + 1 });
    row.removeFromLeft (juce::jmin (row.getWidth(), 12));

    for (auto* button : { &allButton, &installedButton, &updatesButton })
    {
        button->setBounds (row.removeFromLeft (
            juce::jmin (row.getWidth(), buttonLabelWidth (button->getButtonText()) + 28)));
        row.removeFromLeft (juce::jmin (row.getWidth(), 4));
    }
}

void FilterBar::paintOverChildren (juce::Graphics& g)
{
    // A ring and its handle.
    const auto field = searchField.getBounds().toFloat();
    if (field.getWidth() < searchIconWidth || field.getHeight() < 16.0f)
        return;
    const auto centre = juce::Point<float> (field.getX() + 17.0f, field.getCentreY() - 1.5f);
    g.setColour (searchField.hasKeyboardFocus (true) ? col::text : col::textDim);
    g.drawEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (centre), 1.6f);
    // The ring's radius is 5.5, so at 45 degrees its edge is about 3.9 right and down of the
    // centre, where the handle starts.
    g.drawLine ({ centre.translated (4.0f, 4.0f), centre.translated (8.0f, 8.0f) }, 1.8f);
}

// focused is null when no component has the keyboard; the comparison then fails and the caret is
// hidden.
void FilterBar::globalFocusChanged (juce::Component* focused)
{
    repaint (searchField.getBounds()); // its magnifier follows the keyboard
    // JUCE's caret keeps its blink timer whether its field has the keyboard or not.
    searchField.setCaretVisible (focused == &searchField);
}

std::unique_ptr<juce::AccessibilityHandler> FilterBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
} // namespace mirapp
