// The view: building and closing, layout, painting, keys, and what the model tells it of its
// account and of the work under way.

#include "ui/AppView.h"

#include "model/GridShape.h"
#include "platform/Platform.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

namespace mirapp
{
namespace
{
constexpr int headerHeight = 68;
constexpr int bannerHeight = 48;
constexpr int filterHeight = 56;
constexpr int statusHeight = 44;
constexpr int margin = GridShape::sideMargin;

juce::Font bannerFont()
{
    return uiFont (14.0f, true);
}
} // namespace

AppView::AppView (StoreModel& modelToShow)
    : storeModel (modelToShow)
{
    setLookAndFeel (&appLnF);
    addAndMakeVisible (headerBar);
    addAndMakeVisible (updateAppButton);
    updateAppButton.getProperties().set ("primary", true);

    headerBar.onAccount = [this]
    {
        if (storeModel.account().token.isNotEmpty())
            showAccountMenu();
        else
            showLogin ({});
    };
    updateAppButton.onClick = [this]
    {
        if (! updateAppButtonGuard.swallowsClick())
            storeModel.updateApp();
    };
    updateAppButtonGuard.shows (0); // no banner yet

    filterRow.onFilterChanged = [this] { productGrid.filterChanged (filterRow.query()); };
    // The keyboard goes with the work: to the card of the first product it updates.
    filterRow.onUpdateAllLeftTheKeyboard = [this]
    {
        const auto& products = storeModel.products();
        for (int i = 0; i < products.size(); ++i)
            if (products.getReference (i).operation.underway())
                return returnKeyboardTo (productGrid.cardFor (i));
    };
    addAndMakeVisible (filterRow);

    // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
    updateAppButton.setMouseClickGrabsKeyboardFocus (false);

    productGrid.onOpen = [this] (const juce::String& id) { openDetails (id); };
    productGrid.onMore = [this] (const juce::String& id) { showMore (storeModel.indexOf (id)); };

    // Tab walks the view's own controls and wraps around; the view itself holds the keyboard until
    // the first Tab.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    addAndMakeVisible (productGrid);
    addAndMakeVisible (strip);
    addChildComponent (detailsView);
    // A picture decoded later goes onto the cards (and the details) of the products that show it.
    pictures.onReady = [this] (const juce::File& file)
    {
        productGrid.pictureReady (file);
        if (detailsView.isVisible())
            productChanged (detailsId);
    };
    detailsView.onBack = [this] { closeDetails(); };
    detailsView.onMain = [this] { storeModel.runMainAction (detailsId); };
    detailsView.onOpenLink = [this] (const juce::String& address)
    {
        platform::openWebPage (address,
            [view = juce::Component::SafePointer<AppView> (this), address] (bool opened)
            {
                if (! opened)
                    juce::MessageManager::callAsync (
                        [view, address]
                        {
                            if (view != nullptr)
                                view->offerToCopy (address);
                        });
            });
    };
    detailsView.onMore = [this]
    {
        const auto index = storeModel.indexOf (detailsId);
        if (index >= 0)
            productMenu (index).showMenuAsync (
                juce::PopupMenu::Options().withTargetComponent (&detailsView.moreButton),
                [view = juce::Component::SafePointer<AppView> (this), id = detailsId] (int result)
                {
                    if (view != nullptr)
                        view->productMenuChosen (id, result);
                });
    };
    addChildComponent (sheetPanel);
    sheetPanel.addComponentListener (this);
    addChildComponent (clickShield);

    // Whatever the model already holds is drawn at once; from now on it tells what changes.
    storeModel.addListener (this);
    productsChanged();
    progressChanged();

    setSize (1000, 680);
}

AppView::~AppView()
{
    storeModel.removeListener (this);
    storeModel.setRescanPaused (false);
    sheetPanel.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    setLookAndFeel (nullptr);
}

bool AppView::keyPressed (const juce::KeyPress& key)
{
    // While a sheet is open a key that reaches the view is the sheet's: the keyboard was moved here
    // for a moment (a closing menu hands it to the window), and the sheet takes it back only later.
    if (sheetPanel.isVisible())
    {
        sheetPanel.takeKeyboard();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || focused == &sheetPanel || ! sheetPanel.isParentOf (focused))
            return sheetPanel.keyPressed (key);
        // A button presses on the key going down, which went to the view as well.
        auto* button = dynamic_cast<juce::Button*> (focused);
        if (button != nullptr
            && (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey)))
        {
            button->triggerClick();
            return true;
        }
        return focused->keyPressed (key) || sheetPanel.keyPressed (key);
    }

    if (key == juce::KeyPress ('f', juce::ModifierKeys::commandModifier, 0))
    {
        filterRow.focusSearch();
        return true;
    }

    if (! key.isKeyCode (juce::KeyPress::tabKey) || ! hasKeyboardFocus (false))
        return false;

    const auto order = createKeyboardFocusTraverser()->getAllComponents (this);
    if (! order.empty())
        (key.getModifiers().isShiftDown() ? order.back() : order.front())->grabKeyboardFocus();
    return true;
}

void AppView::parentHierarchyChanged()
{
    showTitle(); // the window takes it
}

void AppView::globalFocusChanged (juce::Component* focused)
{
    // Focus in another window (a menu, another app's) is left alone.
    if (focused != nullptr && ! isParentOf (focused) && focused != this)
        return;

    // Nothing has the keyboard: a control that went grey or away took it along, or the window lost
    // it to another. Only in the active window is it taken back, by the sheet when one is open,
    // else by the view, so the keys keep working.
    if (focused == nullptr)
    {
        if (auto* peer = getPeer(); peer != nullptr && peer->isFocused() && isShowing())
        {
            if (sheetPanel.isVisible())
                sheetPanel.takeKeyboard();
            else
                grabKeyboardFocus();
        }
        return;
    }

    // While a sheet is open it holds the keyboard, however it was opened and whatever took the
    // keyboard since (a closing menu hands it back to where it was before).
    if (sheetPanel.isVisible() && ! (sheetPanel.isParentOf (focused) || focused == &sheetPanel))
    {
        sheetPanel.takeKeyboard();
        return;
    }

    productGrid.bringIntoSight (focused);
}

void AppView::layOutIfDue()
{
    handleUpdateNowIfNeeded();
    productGrid.layOutIfDue();
}

void AppView::handleAsyncUpdate()
{
    resized();
    repaint();
}

void AppView::resized()
{
    cancelPendingUpdate(); // this pass is the one that was due
    ++layouts;
    auto area = getLocalBounds();

    headerArea = area.removeFromTop (headerHeight);
    headerBar.setBounds (headerArea);
    const int innerWidth = juce::jmax (0, getWidth() - 2 * margin);
    const int innerRight = margin + innerWidth;

    // The header's second row: search on the left, then the views and the sort; "Update all" on the
    // right.
    filterArea = area.removeFromTop (juce::jmin (filterHeight, area.getHeight()));
    filterRow.setBounds (filterArea.reduced (margin, 0));

    if (storeModel.appUpdateAvailable())
    {
        banner = area.removeFromTop (bannerHeight);
        const int buttonWidth = juce::jmin (
            juce::jmax (190, buttonLabelWidth (updateAppButton.getButtonText()) + 36), innerWidth);
        updateAppButton.setBounds (innerRight - buttonWidth, banner.getY() + 8, buttonWidth,
            juce::jmax (0, banner.getHeight() - 16));
    }
    else
    {
        banner = {};
    }

    statusArea = area.removeFromBottom (statusHeight);
    strip.setBounds (statusArea);

    productGrid.setBounds (area);
    detailsView.setBounds (area);
    sheetPanel.setBounds (getLocalBounds());
    clickShield.setBounds (getLocalBounds());
}

juce::String AppView::bannerText() const
{
    return "A new version of the Mirelund Audio app is ready (" + storeModel.appUpdateVersion() + ").";
}

juce::Rectangle<int> AppView::bannerTextArea() const
{
    const int right = updateAppButton.isVisible() ? updateAppButton.getX() - 16 : banner.getRight() - margin;
    return { banner.getX() + margin, banner.getY(), juce::jmax (0, right - banner.getX() - margin),
        banner.getHeight() };
}

void AppView::paint (juce::Graphics& g)
{
    g.fillAll (col::bg);

    g.setColour (col::panel);
    g.fillRect (headerArea.getUnion (filterArea));
    g.setColour (col::outline);
    g.fillRect (0, filterArea.getBottom() - 1, getWidth(), 1);

    if (! banner.isEmpty())
    {
        g.setColour (col::accent.withAlpha (0.12f));
        g.fillRect (banner);
        g.setColour (col::text);
        g.setFont (bannerFont());
        const auto area = bannerTextArea();
        const auto lines = wrapText (bannerText(), bannerFont(), (float) area.getWidth(), 2).lines;
        const int lineHeight = 18;
        auto line =
            area.withSizeKeepingCentre (area.getWidth(), lineHeight * lines.size()).withHeight (lineHeight);
        for (const auto& text : lines)
        {
            g.drawText (text, line, juce::Justification::centredLeft, false);
            line.translate (0, lineHeight);
        }
    }
}

void AppView::componentVisibilityChanged (juce::Component& component)
{
    if (&component != &sheetPanel)
        return;

    storeModel.setRescanPaused (sheetPanel.isVisible());
    // A sheet hands the keyboard back to the control it was opened from, however it closes.
    if (sheetPanel.isVisible())
    {
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
            focused != nullptr && isParentOf (focused) && ! sheetPanel.isParentOf (focused))
            focusBeforeSheet = focused;
    }
    else
    {
        // Else to the card of the product it was about (a menu held the keyboard when it opened).
        const auto index = storeModel.indexOf (sheetProductId);
        returnKeyboardTo (focusBeforeSheet.getComponent(),
            index >= 0 ? productGrid.cardFor (index) : nullptr);
        focusBeforeSheet = nullptr;
        sheetProductId = {};
        // The rest of a double-click on its button must not land on what lay beneath it.
        const auto pressed = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
        // (The press's time comes from the window system's clock, which may run a little ahead.)
        const auto sincePress =
            juce::jmax ((juce::int64) 0, (juce::Time::getCurrentTime() - pressed).inMilliseconds());
        if (sincePress < juce::MouseEvent::getDoubleClickTimeout())
            clickShield.hold (juce::MouseEvent::getDoubleClickTimeout() - (int) sincePress);
    }
}

void AppView::returnKeyboardTo (juce::Component* before, juce::Component* fallback)
{
    const auto canTake = [] (juce::Component* c)
    { return c != nullptr && c->isShowing() && c->isEnabled() && c->getWantsKeyboardFocus(); };

    if (canTake (before))
        before->grabKeyboardFocus();
    else if (canTake (fallback))
        fallback->grabKeyboardFocus();
    else if (const auto order = createKeyboardFocusTraverser()->getAllComponents (this); ! order.empty())
        order.front()->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void AppView::progressChanged()
{
    // The strip shows the work itself; what the header offers follows it.
    updateAppButton.setEnabled (! storeModel.appUpdateRunning());
}

} // namespace mirapp
