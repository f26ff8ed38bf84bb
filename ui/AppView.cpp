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

AppView::AppView (StoreModel& storeModel)
    : model (storeModel)
{
    setLookAndFeel (&appLnF);
    addAndMakeVisible (header);
    addAndMakeVisible (updateButton);
    updateButton.getProperties().set ("primary", true);

    header.onAccount = [this]
    {
        if (model.account().token.isNotEmpty())
            showAccountMenu();
        else
            showLogin ({});
    };
    tryAgainButton.onClick = [this] { model.reloadCatalogue (true); };
    updateButton.onClick = [this]
    {
        if (! updateButtonGuard.swallowsClick())
            model.updateApp();
    };
    updateButtonGuard.shows (0); // no banner yet

    tryAgainButton.setTitle ("Try reaching the Mirelund store again");

    filterBar.onFilterChanged = [this] { filterChanged(); };
    addAndMakeVisible (filterBar);

    // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
    for (auto* button : { &updateButton, &tryAgainButton })
        button->setMouseClickGrabsKeyboardFocus (false);

    viewport.setViewedComponent (&grid, false);
    viewport.onVisibleAreaChanged = [this] { bindCards(); };
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setWantsKeyboardFocus (false); // the cards' buttons take the keyboard instead
    viewport.setMouseClickGrabsKeyboardFocus (false);
    grid.setMouseClickGrabsKeyboardFocus (false);
    grid.setTitle ("Plug-ins");

    // Tab walks the view's own controls and wraps around; the view itself holds the keyboard until
    // the first Tab.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    addAndMakeVisible (viewport);
    addAndMakeVisible (statusStrip);
    addChildComponent (tryAgainButton);
    addChildComponent (details);
    // A picture decoded later goes onto the cards (and the details) of the products that show it.
    pictures.onReady = [this] (const juce::File& file)
    {
        const auto& products = model.products();
        for (auto* card : cards)
            if (card->productIndex >= 0 && products.getReference (card->productIndex).picture == file)
                bindCard (*card, card->productIndex);
        if (details.isVisible())
            productChanged (detailsId);
    };
    details.onBack = [this] { closeDetails(); };
    details.onMain = [this] { mainActionFor (detailsId); };
    details.onOpenLink = [this] (const juce::String& address)
    {
        if (! platform::openWebPage (address))
            model.report ("Could not open " + address + ": no web browser could be started.", true);
    };
    details.onMore = [this]
    {
        const auto index = model.indexOf (detailsId);
        if (index >= 0)
            productMenu (index).showMenuAsync (
                juce::PopupMenu::Options().withTargetComponent (&details.moreButton),
                [view = juce::Component::SafePointer<AppView> (this), id = detailsId] (int result)
                {
                    if (view != nullptr)
                        view->productMenuChosen (id, result);
                });
    };
    addChildComponent (loadingBar);
    addChildComponent (sheet);
    sheet.addComponentListener (this);

    // Whatever the model already holds is drawn at once; from now on it tells what changes.
    model.addListener (this);
    productsChanged();
    catalogueStateChanged();
    progressChanged();

    setSize (1000, 680);
}

AppView::~AppView()
{
    stopTimer();
    viewport.onVisibleAreaChanged = nullptr;
    model.removeListener (this);
    model.setRescanPaused (false);
    sheet.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    setLookAndFeel (nullptr);
}

bool AppView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress ('f', juce::ModifierKeys::commandModifier, 0))
    {
        filterBar.focusSearch();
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
    applyFilter(); // the window takes the title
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
            if (sheet.isVisible())
                sheet.takeKeyboard();
            else
                grabKeyboardFocus();
        }
        return;
    }

    // While a sheet is open it holds the keyboard, however it was opened and whatever took the
    // keyboard since (a closing menu hands it back to where it was before).
    if (sheet.isVisible() && ! (sheet.isParentOf (focused) || focused == &sheet))
    {
        sheet.takeKeyboard();
        return;
    }

    bringIntoSight (focused);
}

void AppView::bringIntoSight (juce::Component* focused)
{
    if (focused == nullptr || ! grid.isParentOf (focused))
        return;

    const auto area = grid.getLocalArea (focused, focused->getLocalBounds()).expanded (0, 24);
    const auto visible = viewport.getViewArea();
    if (area.getY() < visible.getY())
        viewport.setViewPosition (0, juce::jmax (0, area.getY()));
    else if (area.getBottom() > visible.getBottom())
        viewport.setViewPosition (0, area.getBottom() - visible.getHeight());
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
    header.setBounds (headerArea);
    const int innerWidth = juce::jmax (0, getWidth() - 2 * margin);
    const int innerRight = margin + innerWidth;

    // The header's second row: search on the left, then the views and the sort; "Update all" on the
    // right.
    filterArea = area.removeFromTop (juce::jmin (filterHeight, area.getHeight()));
    filterBar.setBounds (filterArea.reduced (margin, 0));

    if (model.appUpdateAvailable())
    {
        bannerArea = area.removeFromTop (bannerHeight);
        const int buttonWidth =
            juce::jmin (juce::jmax (190, buttonLabelWidth (updateButton.getButtonText()) + 36), innerWidth);
        updateButton.setBounds (innerRight - buttonWidth, bannerArea.getY() + 8, buttonWidth,
            juce::jmax (0, bannerArea.getHeight() - 16));
    }
    else
    {
        bannerArea = {};
    }

    statusArea = area.removeFromBottom (statusHeight);
    statusStrip.setBounds (statusArea);

    viewport.setBounds (area);
    layoutCards();

    // Under the grid's message, when it has one.
    const auto centre = viewport.getBounds().getCentre();
    tryAgainButton.setBounds (juce::Rectangle<int> (120, 36).withCentre (centre.translated (0, 40)));
    loadingBar.setBounds (juce::Rectangle<int> (220, 8).withCentre (centre.translated (0, 36)));
    details.setBounds (viewport.getBounds());
    sheet.setBounds (getLocalBounds());
}

void AppView::layoutCards()
{
    // Whether the scroll bar will show is worked out here, before the grid changes size, so the
    // cards never wait for the viewport to notice.
    int width = viewport.getWidth();
    shape = gridShape (width, productList.shown().size());
    if (shape.height > viewport.getHeight())
    {
        width = juce::jmax (0, width - viewport.getScrollBarThickness());
        shape = gridShape (width, productList.shown().size());
    }

    grid.setSize (width, shape.height);
    bindCards();
}

juce::String AppView::bannerText() const
{
    return "A new version of the Mirelund Audio app is ready (" + model.appUpdateVersion() + ").";
}

juce::Rectangle<int> AppView::bannerTextArea() const
{
    const int right = updateButton.isVisible() ? updateButton.getX() - 16 : bannerArea.getRight() - margin;
    return { bannerArea.getX() + margin, bannerArea.getY(),
        juce::jmax (0, right - bannerArea.getX() - margin), bannerArea.getHeight() };
}

void AppView::paint (juce::Graphics& g)
{
    g.fillAll (col::bg);

    g.setColour (col::panel);
    g.fillRect (headerArea.getUnion (filterArea));
    g.setColour (col::outline);
    g.fillRect (0, filterArea.getBottom() - 1, getWidth(), 1);

    if (! bannerArea.isEmpty())
    {
        g.setColour (col::accent.withAlpha (0.12f));
        g.fillRect (bannerArea);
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

    if (const auto message = gridMessage(); message.isNotEmpty())
    {
        g.setColour (col::textDim);
        g.setFont (uiFont (16.0f, false));
        g.drawFittedText (message, viewport.getBounds().withTrimmedBottom (40), juce::Justification::centred,
            2);
    }
}

void AppView::runClockWhileNeeded()
{
    if (! tryAgainButton.isVisible())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (1000);
}

void AppView::timerCallback()
{
    // The offline grid counts down to its next try.
    if (tryAgainButton.isVisible())
        repaint();
}

void AppView::componentVisibilityChanged (juce::Component& component)
{
    if (&component != &sheet)
        return;

    model.setRescanPaused (sheet.isVisible());
    // A sheet hands the keyboard back to the control it was opened from, however it closes.
    if (sheet.isVisible())
    {
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
            focused != nullptr && isParentOf (focused) && ! sheet.isParentOf (focused))
            focusBeforeSheet = focused;
    }
    else
    {
        returnKeyboardTo (focusBeforeSheet.getComponent());
        focusBeforeSheet = nullptr;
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
    updateButton.setEnabled (! model.appUpdateRunning());
}

} // namespace mirapp
