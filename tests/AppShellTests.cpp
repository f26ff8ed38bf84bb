/*
 * Checks the application object, its main window and the resources built into the program. The
 * window tests run in two ways: through the running application's own start and shutdown, and on
 * windows built directly over a model that is never started. The resource tests read the embedded
 * data both through the image decoder and through the lookup by name. The last test follows the
 * window's bounds out to the state file and back in.
 */
#include "TestSupport.h"
#include "app/MirelundApplication.h"
#include "data/DataFolder.h"
#include "ui/AppView.h"
#include "ui/FontLnF.h"

#include "TestFolders.h"
#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
// Needs the running application instance to be of this very type, as the cast's result is
// dereferenced directly.
mirapp::MirelundApplication& app()
{
    return *dynamic_cast<mirapp::MirelundApplication*> (juce::JUCEApplication::getInstance());
}
} // namespace

TEST (AppShell, NameAndVersionAreTheProductsOwn)
{
    EXPECT_EQ (app().getApplicationName(), "Mirelund Audio");
    EXPECT_EQ (app().getApplicationVersion(), "1.0.0");
    // JUCE's lock is one for the whole machine; it is off where the per-user one is kept.
    EXPECT_EQ (app().MirelundApplication::moreThanOneInstanceAllowed(), mirapp::instance::keepsItsOwnLock());
}

TEST (AppShell, InitialiseOpensTheWindowAndShutdownDeletesIt)
{
    // The test needs to begin without a window, so a window left over from another test stops it
    // here.
    ASSERT_EQ (app().mainWindow, nullptr);
    // Naming the class in the call switches off virtual dispatch: this runs MirelundApplication's
    // own start even if the running instance is of a derived class.
    app().MirelundApplication::initialise ({});
    ASSERT_NE (app().mainWindow, nullptr);
    EXPECT_TRUE (app().mainWindow->isShowing());
    EXPECT_EQ (app().mainWindow->getName(), "Mirelund Audio");

    // The default look-and-feel is the one that resolves fonts to Inter.
    EXPECT_NE (dynamic_cast<mirfont::FontLnF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // A SafePointer turns null when its component is deleted, so it can show after shutdown that
    // the content went with the window.
    juce::Component::SafePointer<juce::Component> view (app().mainWindow->getContentComponent());
    app().anotherInstanceStarted ("--anything");
    EXPECT_TRUE (app().mainWindow->isShowing());

    app().shutdown();
    EXPECT_EQ (app().mainWindow, nullptr);
    EXPECT_EQ (view.getComponent(), nullptr);
}

TEST (AppShell, WindowIsTheSizedResizableNativeWindowHoldingTheView)
{
    mirapp::StoreModel model; // not started: the window only shows it
    mirapp::MirelundApplication::Window window (model);

    EXPECT_EQ (window.getName(), "Mirelund Audio");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xff060607));
    EXPECT_EQ (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton,
        juce::ComponentPeer::windowHasCloseButton);

    auto* view = dynamic_cast<mirapp::AppView*> (window.getContentComponent());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getWidth(), 1000);
    EXPECT_EQ (view->getHeight(), 680);

    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 720);
    EXPECT_EQ (window.getConstrainer()->getMinimumHeight(), 520);
    EXPECT_EQ (window.getConstrainer()->getMaximumWidth(), 4000);
    EXPECT_EQ (window.getConstrainer()->getMaximumHeight(), 3000);

    // Dragging past the limits is held at them.
    window.setBoundsConstrained ({ 0, 0, 300, 200 });
    // 300 x 200 is below both minimums, so each side is raised on its own, to 720 and 520.
    EXPECT_EQ (view->getWidth(), 720);
    EXPECT_EQ (view->getHeight(), 520);
    window.setBoundsConstrained ({ 0, 0, 5000, 4000 });
    EXPECT_EQ (view->getWidth(), 4000);
    EXPECT_EQ (view->getHeight(), 3000);
}

TEST (AppShell, CloseButtonAsksTheApplicationToQuit)
{
    auto* app = juce::JUCEApplication::getInstance();
    ASSERT_NE (app, nullptr);
    // The counter is compared as a difference, since earlier tests may have asked to quit too.
    const int before = mirtest::quitRequests();

    mirapp::StoreModel model;
    mirapp::MirelundApplication::Window window (model);
    window.closeButtonPressed();

    EXPECT_EQ (mirtest::quitRequests(), before + 1);
}

TEST (AppShell, EmbeddedImagesDecodeAtTheirSizes)
{
    const auto logo =
        juce::ImageCache::getFromMemory (BinaryData::mirelund_logo_png, BinaryData::mirelund_logo_pngSize);
    // Stops here if decoding failed, so the size and pixel checks run on a real image only.
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 57);
    EXPECT_EQ (logo.getHeight(), 64);
    EXPECT_TRUE (logo.hasAlphaChannel());
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0); // transparent around the mark

    const auto icon = juce::ImageCache::getFromMemory (BinaryData::icon256_png, BinaryData::icon256_pngSize);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 256);
    EXPECT_EQ (icon.getHeight(), 256);
    EXPECT_EQ (icon.getPixelAt (2, 2), juce::Colours::black);
    EXPECT_EQ (icon.getPixelAt (128, 128), juce::Colours::white); // the middle bar
}

TEST (AppShell, ResourceTableListsTheFourFilesInOrder)
{
    // Has to hold before the loop, which reads entries 0 to 3 of the tables.
    ASSERT_EQ (BinaryData::namedResourceListSize, 4);
    const char* names[] = { "mirelund_logo_png", "icon256_png", "InterRegular_otf", "InterBold_otf" };
    const char* files[] = { "mirelund_logo.png", "icon256.png", "InterRegular.otf", "InterBold.otf" };
    const char* data[] = { BinaryData::mirelund_logo_png, BinaryData::icon256_png,
        BinaryData::InterRegular_otf, BinaryData::InterBold_otf };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_STREQ (BinaryData::namedResourceList[i], names[i]);
        EXPECT_STREQ (BinaryData::originalFilenames[i], files[i]);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (names[i]), files[i]);

        int size = -1;
        // Comparing two char pointers compares addresses, so the lookup has to return the embedded
        // array itself and not a copy.
        EXPECT_EQ (BinaryData::getNamedResource (names[i], size), data[i]);
        EXPECT_GT (size, 0);
    }
}

TEST (AppShell, UnknownResourceNameGivesNullAndSizeZero)
{
    // Starts at a value other than zero, so the zero below shows that the failed lookup wrote it.
    int size = 123;
    EXPECT_EQ (BinaryData::getNamedResource ("no_such_png", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("no_such_png"), nullptr);
}

TEST (AppShell, TheWindowKeepsItsSizeAndPlaceForTheNextStart)
{
    // Declared first and so destroyed last: the folder outlasts the windows below.
    mirtest::ScopedDataFolder data;
    mirapp::StoreModel model;
    {
        mirapp::MirelundApplication::Window window (model);
        EXPECT_EQ (window.getWidth(), 1000); // nothing kept yet: the first size, centred
        window.setBounds (120, 90, 1100, 720);
    }
    // The inner block has ended, so the first window is destroyed and its state must be on disk by
    // now.
    const auto kept = mirtest::data().windowStateFile().loadFileAsString().trim();
    EXPECT_FALSE (kept.isEmpty());

    // Still open when the damaged file is written and read, so closing it cannot put good bounds
    // back in between.
    mirapp::MirelundApplication::Window window (model);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (120, 90, 1100, 720));

    // A damaged state gives the first size again.
    mirapp::writeTextFile (mirtest::data().windowStateFile(), "not a window");
    mirapp::MirelundApplication::Window fresh (model);
    EXPECT_EQ (fresh.getWidth(), 1000);
    EXPECT_EQ (fresh.getHeight(), 680);
}
