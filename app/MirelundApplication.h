#pragma once

#include "model/StoreModel.h"
#include "model/WorkNotices.h"
#include "platform/DesktopNotifier.h"
#include "platform/InstanceChannel.h"
#include "ui/RepaintFallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The application object: owns the one main window and runs as a single instance. */
class MirelundApplication : public juce::JUCEApplication
{
public:
    MirelundApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** The version this program was built as; defined in app/Version.cpp, which each program
        compiles with its own MIRELUND_APP_VERSION. */
    static const char* const builtVersion;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void shutdown() override;

    /** The single-instance step at start-up: when this user's app already runs, hands it the command
        line, says so on stderr and returns true (this launch then ends). */
    bool handOverToARunningInstance (const juce::String& commandLine);

    /** How long the window stays after the new app's installer started, saying so. */
    static constexpr int quitDelayAfterAppUpdateMs = 1200;

    /** The main window: a native-framed document window whose content is the AppView. */
    class Window : public juce::DocumentWindow
    {
    public:
        explicit Window (StoreModel& model);
        /** Keeps the window's size and place for the next start. */
        ~Window() override;
        void closeButtonPressed() override;
        void resized() override;
        void moved() override;

        static constexpr int minimumWidth = 720, minimumHeight = 520;

    private:
        /** Tells the window manager the smallest size at the scale the window is drawn at. */
        void tellMinimumSize();
        /** Shrinks and moves the window so that all of it, its frame included, lies on a display;
            waits (at most triesLeft times 50 ms) for the frame to be known. */
        void keepOnDisplays (int triesLeft);

        // Made once the window has its peer, which it then follows.
        std::unique_ptr<RepaintFallback> repaints;
        juce::File stateFile; // the size and place kept for the next start

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
    };

    /** The store's state and work, which the window shows; made before the window and gone after
        it. */
    std::unique_ptr<StoreModel> model;
    std::unique_ptr<Window> mainWindow;

    /** Brings the window forward, out of the taskbar when it was minimised, with the keyboard. */
    void bringWindowForward();

private:
    // Tells the desktop of work that ends while the window is not active; a click on a notice
    // brings the window forward.
    std::unique_ptr<platform::DesktopNotifier> notifier;
    std::unique_ptr<WorkNotices> notices;

    // Hears later launches where JUCE's own mechanism cannot tell us of them.
    instance::Listener laterLaunches;
};
} // namespace mirapp
