#include "app/MirelundApplication.h"

#include "data/DataFolder.h"
#include "platform/DesktopScale.h"
#include "platform/Platform.h"
#include "platform/WindowLimits.h"
#include "ui/AppView.h"
#include "ui/FontLnF.h"
#include "ui/Palette.h"
#include "ui/WindowPlacement.h"

#include <BinaryData.h>
#include <iostream>

namespace mirapp
{
const juce::String MirelundApplication::getApplicationName()
{
    return "Mirelund Audio";
}

const juce::String MirelundApplication::getApplicationVersion()
{
    return builtVersion;
}

bool MirelundApplication::moreThanOneInstanceAllowed()
{
    // JUCE's lock is one for the whole machine; where we keep one per user, JUCE's stays off.
    // Where JUCE's is used, it hands over right after this, so the running one may come forward.
    instance::allowRunningInstanceToComeForward();
    return instance::keepsItsOwnLock();
}

bool MirelundApplication::handOverToARunningInstance (const juce::String& commandLine)
{
    if (instance::claim())
        return false;

    if (instance::handOver (commandLine))
    {
        std::cerr << "Mirelund Audio is already running for this user; its window was brought to the front."
                  << std::endl;
        return true;
    }

    std::cerr << "Mirelund Audio is already running for this user but did not answer; try again in a moment."
              << std::endl;
    setApplicationReturnValue (1);
    return true;
}

void MirelundApplication::initialise (const juce::String& commandLine)
{
    if (handOverToARunningInstance (commandLine))
    {
        quit();
        return;
    }

    // Without a display there is nothing to centre the window on, and JUCE would crash doing it.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "Mirelund Audio needs a graphical desktop, and none was found." << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    mirfont::install();

    // JUCE reads a scale from the desktop's settings daemon only; the scale set as GDK_SCALE or as
    // Xft.dpi is made up here.
    const auto wanted = platform::desktopScale();
    if (const auto found = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
        wanted > found)
        juce::Desktop::getInstance().setGlobalScaleFactor ((float) (wanted / found));

    model = std::make_unique<StoreModel>();
    // The status line says the window closes; it does once the user could read that.
    model->onAppInstallerStarted = []
    {
        juce::Timer::callAfterDelay (quitDelayAfterAppUpdateMs,
            []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
    };
    mainWindow = std::make_unique<Window> (*model);
    notifier = std::make_unique<platform::DesktopNotifier> ([this] { bringWindowForward(); });
    notices = std::make_unique<WorkNotices> (
        *model,
        [this]
        { return mainWindow != nullptr && mainWindow->isActiveWindow() && ! mainWindow->isMinimised(); },
        [this] (const Notice& notice) { notifier->show (notice.summary, notice.body); });
    model->start();
    laterLaunches.start ([this] (const juce::String& handedOver) { anotherInstanceStarted (handedOver); });
}

void MirelundApplication::anotherInstanceStarted (const juce::String&)
{
    bringWindowForward();
}

void MirelundApplication::bringWindowForward()
{
    if (mainWindow != nullptr)
    {
        if (mainWindow->isMinimised())
            mainWindow->setMinimised (false);
        mainWindow->toFront (true);
        if (auto* peer = mainWindow->getPeer())
            instance::comeForward (peer->getNativeHandle());
    }
}

void MirelundApplication::shutdown()
{
    laterLaunches.stop();
    notices = nullptr;
    notifier = nullptr;
    mainWindow = nullptr;
    // Its jobs stop here; a log-out the user just asked for gets a moment to reach the store.
    model = nullptr;
}

MirelundApplication::Window::Window (StoreModel& model)
    : juce::DocumentWindow ("Mirelund Audio", col::bg, juce::DocumentWindow::allButtons, false)
{
    // Set up before it goes on the desktop: on it, the title bar and the resizing each make the
    // native window again (tens of milliseconds each at start-up).
    setUsingNativeTitleBar (true);
    stateFile = model.dataFolder().windowStateFile();
    setContentOwned (new AppView (model), true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 4000, 3000);
    addToDesktop();

    // The size and place the user left it at, when they still fit a display.
    const auto saved = readTextFile (stateFile, readLimit::smallText).trim();
    if (saved.isEmpty() || ! restoreWindowStateFromString (saved))
        centreWithSize (1000, 680);
    setVisible (true);
    keepOnDisplays (40);
    repaints = std::make_unique<RepaintFallback> (*this);
    // The window itself never holds the keyboard: whenever it becomes active with nothing focused,
    // JUCE gives the keyboard to its content, the view, which hears every key.
    setWantsKeyboardFocus (false);
    getContentComponent()->grabKeyboardFocus(); // so that the first Tab enters the view

    // The window manager's icon: DocumentWindow::setIcon only draws in JUCE's own title bar. Made a
    // moment later, so decoding it does not hold up the window's first showing.
    juce::MessageManager::callAsync (
        [window = juce::Component::SafePointer<Window> (this)]
        {
            const auto icon =
                juce::ImageCache::getFromMemory (BinaryData::icon256_png, BinaryData::icon256_pngSize);
            if (auto* peer = window != nullptr ? window->getPeer() : nullptr;
                peer != nullptr && icon.isValid())
                peer->setIcon (icon);
        });
}

void MirelundApplication::Window::resized()
{
    juce::DocumentWindow::resized();
    tellMinimumSize();
}

void MirelundApplication::Window::moved()
{
    juce::DocumentWindow::moved();
    tellMinimumSize();
}

void MirelundApplication::Window::tellMinimumSize()
{
    // JUCE's size hints follow the display's scale but not the one the app adds (GDK_SCALE), and
    // JUCE sends them again before each of these calls; so they are told again after it.
    auto* peer = getPeer();
    const auto added = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (peer == nullptr || added == 1.0f)
        return;

    const auto scale = peer->getPlatformScaleFactor() * added;
    juce::BorderSize<int> frame;
    if (const auto known = peer->getFrameSizeIfPresent())
        frame = *known;
    platform::tellMinimumWindowSize (peer->getNativeHandle(),
        juce::roundToInt (scale * minimumWidth) - frame.getLeftAndRight(),
        juce::roundToInt (scale * minimumHeight) - frame.getTopAndBottom());
}

void MirelundApplication::Window::keepOnDisplays (int triesLeft)
{
    // The frame must be known first: where it is, the window system keeps the content where it is
    // asked to be and the frame around it. X11 learns it from the window manager a moment after the
    // window shows; without a window manager there is none.
    auto* peer = getPeer();
    const auto frame =
        peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    if (! frame && triesLeft > 0)
    {
        juce::Timer::callAfterDelay (50,
            [window = juce::Component::SafePointer<Window> (this), triesLeft]
            {
                if (window != nullptr)
                    window->keepOnDisplays (triesLeft - 1);
            });
        return;
    }

    juce::Array<juce::Rectangle<int>> workAreas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* main = displays.getPrimaryDisplay())
        workAreas.add (main->userArea);
    for (const auto& display : displays.displays)
        workAreas.addIfNotAlreadyThere (display.userArea);

    // The frame is in the window system's units; the window's bounds are divided by the app's scale.
    juce::BorderSize<int> border;
    if (frame)
    {
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        const auto inBounds = [scale] (int gap) { return (int) std::ceil (gap / scale); };
        border = { inBounds (frame->getTop()), inBounds (frame->getLeft()), inBounds (frame->getBottom()),
            inBounds (frame->getRight()) };
    }

    const auto placed = placeOnDisplays (getBounds(), border, workAreas);
    if (placed != getBounds())
        setBounds (placed);
}

MirelundApplication::Window::~Window()
{
    writeTextFile (stateFile, getWindowStateAsString());
}

void MirelundApplication::Window::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
} // namespace mirapp
