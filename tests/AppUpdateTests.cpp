/*
 * Runs the app's own update from catalogue entry to started installer, against a store served by
 * the test. The fixture puts one catalogue both on the store and in the signed cache file, builds
 * an app with its view, presses the update button and waits for an outcome. The update takes its
 * address and checksum from the cache file at the time of the press, so a test can change that
 * file after the app is built. Results are read from the status line, the quit counter, the
 * store's request list, the Downloads folder and the log the installers write.
 */
#include "Installers.h"
#include "SigningKey.h"
#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "installer/InstallPipeline.h"
#include "store/Catalogue.h"
#include "store/CatalogueCache.h"
#include "ui/AppView.h"

#include <juce_cryptography/juce_cryptography.h>

#include "TestFolders.h"
#include <gtest/gtest.h>

namespace
{
/** A store serving files from a map, a cache file naming the app's download, and a view. */
struct AppUpdateFixture
{
    // The store runs before any test code does, so url() can be used from the first line of a
    // test.
    AppUpdateFixture() { store.start(); }

    void serve (const std::string& path, const std::string& content) { store.serveFile (path, content); }

    /** The store and the cache both hold a catalogue with this app entry, the cache signed by
        signer. */
    void cacheApp (const juce::String& appJson)
    {
        // Wraps the entry in a catalogue without plug-ins: {"version": "2.0"} becomes {"products":
        // [], "app": {"version": "2.0"}}. The same text goes to the store, to the signer and into
        // the cache, because a signature holds only for the exact bytes it was made over.
        const auto catalogue = (R"({"products": [], "app": )" + appJson + "}").toStdString();
        store.setCatalogue (catalogue);
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE (mirapp::writeCatalogueCache (
            { juce::MemoryBlock (catalogue.data(), catalogue.size()), { signer.headerFor (catalogue) }, {} },
            mirtest::data()));
    }

    /** The store offers app 2.0 as a bare installer that exits with 0. */
    void offerBareInstaller()
    {
        serve ("/files/Setup-2.0.sh", mirtest::installerProgram (0));
        // Gives no checksum, so it suits only tests that leave the trusted keys file alone.
        cacheApp (R"({"version": "2.0", "download": ")" + url ("/files/Setup-2.0.sh") + "\"}");
    }

    mirtest::SigningKey signer;

    juce::String url (const juce::String& path) { return store.server.url (path); }

    // Returns once the first catalogue load has ended, so a late answer from the store does not
    // change the model in the middle of a test. A test that needs the store's catalogue to name an
    // update calls cacheApp() before this.
    std::unique_ptr<mirtest::TestApp> makeApp()
    {
        auto app = std::make_unique<mirtest::TestApp>();
        auto& view = app->view;
        // As the application does, without its moment's wait.
        view.model().onAppInstallerStarted = []
        { juce::JUCEApplicationBase::getInstance()->systemRequestedQuit(); };
        mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); });
        return app;
    }

    /** Presses the update button and waits for the outcome: a quit request or a status line. */
    void pressAndWait (mirapp::AppView& view)
    {
        // Taken before the press, so only a quit request made after it ends the wait.
        const auto quits = mirtest::quitRequests();
        // Clears the status line; otherwise the message of an earlier press could end the wait at
        // once.
        view.model().report ({}, false);
        view.updateButton().triggerClick();
        ASSERT_TRUE (mirtest::runUntil (
            [&]
            {
                // A started installer shows as a quit request, by way of the callback set in
                // makeApp(). A failure shows as an enabled button with a status other than the
                // "Downloading" line.
                return mirtest::quitRequests() > quits
                       || (view.updateButton().isEnabled() && view.model().statusText().isNotEmpty()
                           && ! view.model().statusText().startsWith ("Downloading"));
            },
            20000));
    }

    std::vector<std::string> requests() { return store.fileRequests(); }

    juce::File downloads() const { return store.data().getChildFile ("Downloads"); }

    mirtest::StoreFixture store;
    // Has to stay below store: members are built in the order they are declared, and this one
    // reads the store's folder.
    mirtest::InstallerLog log { store.folder.configHome };
};
} // namespace

// No file is served at these addresses, so each press ends in a 404 and the last requested path
// tells which address was chosen.
TEST (AppUpdate, TheDownloadAddressComesFirstThenThisSystemsKey)
{
    struct Case
    {
        const char* name;
        juce::String app;
        std::string expectedPath;
    };
    // Made before the table, because the entries are built from its addresses.
    AppUpdateFixture f;
    const Case cases[] = {
        { "both set",
            R"({"version": "2.0", "download": ")" + f.url ("/files/a.sh") + R"(", "downloads": {"linux": ")"
                + f.url ("/files/b.sh") + "\"}}",
            "/files/a.sh" },
        { "empty download",
            R"({"version": "2.0", "download": "", "downloads": {"linux": ")" + f.url ("/files/b.sh")
                + R"(", "windows": ")" + f.url ("/files/w.exe") + "\"}}",
            "/files/b.sh" },
    };

    auto app = f.makeApp();

    auto& view = app->view;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Replaces the kept catalogue under a running app; the next press reads the new one.
        f.cacheApp (c.app);
        f.pressAndWait (view);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // requested.
        ASSERT_FALSE (f.requests().empty());
        EXPECT_EQ (f.requests().back(), c.expectedPath);
        EXPECT_EQ (view.model().statusText(), "App update: Download failed (404).");
        EXPECT_TRUE (view.model().statusIsError());
        EXPECT_FALSE (view.statusStrip().progressBar.isVisible());
    }
}

TEST (AppUpdate, NoCacheOrNoAddressForThisSystem)
{
    AppUpdateFixture f;
    auto app = f.makeApp();
    auto& view = app->view;
    // The first pass uses what starting the app left behind, the second an entry with an address
    // for another system only. Both have to end in the same message.
    for (bool cached : { false, true })
    {
        if (cached)
            f.cacheApp (
                R"({"version": "2.0", "downloads": {"windows": "https://cdn.example.com/setup.exe"}})");
        // The refusal is checked without running the message loop, so it has to be made within the
        // call itself.
        view.model().updateApp();
        EXPECT_EQ (view.model().statusText(), "No app update for this system yet.");
        EXPECT_TRUE (view.model().statusIsError());
        EXPECT_TRUE (view.updateButton().isEnabled());
        EXPECT_FALSE (view.statusStrip().progressBar.isVisible());
    }

    // With the kept catalogue gone there is nothing to read the update from: said so, and asked for.
    const auto asked = f.store.catalogueRequests();
    ASSERT_TRUE (mirtest::data().catalogueCacheFile().deleteFile());
    view.model().updateApp();
    EXPECT_EQ (view.model().statusText(),
        "The app's update could not be read, because the catalogue kept on this computer is gone; it is "
        "being fetched again, then try once more.");
    // The count was taken before the call, so a higher one means a new request; the cache file
    // coming back shows that its answer was kept.
    EXPECT_TRUE (mirtest::runUntil ([&] { return f.store.catalogueRequests() > asked; }));
    EXPECT_TRUE (mirtest::runUntil ([&] { return mirtest::data().catalogueCacheFile().existsAsFile(); }));
}

TEST (AppUpdate, WithATrustedStoreKeyOnlyTheCheckedCatalogueCounts)
{
    AppUpdateFixture f;
    auto app = f.makeApp();
    auto& view = app->view;
    // The checksum has the full 64 characters, so the entry is not turned down for lacking one.
    f.cacheApp (R"({"version": "2.0", "download": ")" + f.url ("/files/a.sh") + R"(", "sha256": ")"
                + juce::String (std::string (64, 'a')) + "\"}");
    // Names the fixture's signer, whose signature the cache already carries.
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), f.signer.publicLine()));

    // The kept copy edited on disk: its address pointed elsewhere, with a checksum to match.
    auto edited = mirtest::data().catalogueCacheFile().loadFileAsString().replace ("a.sh", "b.sh");
    // Only the address changes; the signature in the file is still the one made for the old bytes
    // and no longer fits.
    ASSERT_TRUE (mirtest::data().catalogueCacheFile().replaceWithText (edited));
    view.model().updateApp();
    EXPECT_EQ (view.model().statusText(), mirapp::unsignedCache);
    EXPECT_TRUE (view.model().statusIsError());
    // Gives a download that was started by mistake time to reach the store before the request list
    // is checked.
    mirtest::pumpMessages (300);
    EXPECT_TRUE (f.requests().empty());
}

TEST (AppUpdate, WithATrustedStoreKeyAnUpdateWithoutAChecksumIsNeverFetched)
{
    AppUpdateFixture f;
    auto app = f.makeApp();
    auto& view = app->view;
    // Signed by the key that is listed next, so the signature holds and the absent checksum is the
    // one reason left to refuse.
    f.cacheApp (R"({"version": "2.0", "downloads": {"linux": ")" + f.url ("/files/a.sh") + "\"}}");
    ASSERT_TRUE (mirapp::writeTextFile (mirtest::data().trustedKeysFile(), f.signer.publicLine()));

    view.model().updateApp();
    EXPECT_EQ (view.model().statusText(),
        "The app update cannot be installed: the catalogue gives no checksum for its download.");
    EXPECT_TRUE (view.model().statusIsError());
    EXPECT_TRUE (view.updateButton().isEnabled());
    mirtest::pumpMessages (300);
    EXPECT_TRUE (f.requests().empty());
}

TEST (AppUpdate, ACheckSaysEverythingIsUpToDateOnlyWhenTheAppIsToo)
{
    AppUpdateFixture f;
    // Comes before makeApp(), so the first load already finds version 2.0.
    f.offerBareInstaller();
    auto app = f.makeApp();
    auto& view = app->view;
    ASSERT_TRUE (view.model().appUpdateAvailable());

    view.model().reloadCatalogue (true);
    ASSERT_TRUE (mirtest::runUntil ([&] { return ! view.model().catalogueLoading(); }));
    // The catalogue lists no plug-ins, so none can be out of date, yet the app's own entry is
    // still newer. The message has to keep the two apart.
    EXPECT_EQ (view.model().statusText(),
        "The plug-ins are up to date. A new version of the Mirelund Audio app is ready.");
}

TEST (AppUpdate, BareInstallerIsStartedAndTheApplicationIsToldOnce)
{
    AppUpdateFixture f;
    f.offerBareInstaller();
    auto app = f.makeApp();
    auto& view = app->view;
    int told = 0;
    // Replaces the callback that makeApp() set, which would ask to quit. That leaves the quit
    // counter to show what the model does by itself.
    view.model().onAppInstallerStarted = [&told] { ++told; };

    const auto quits = mirtest::quitRequests();
    view.model().updateApp();
    // Checked before any message is handled: the button is locked and the bar shown by the time
    // updateApp() returns, so a second press finds it disabled.
    EXPECT_FALSE (view.updateButton().isEnabled());
    EXPECT_TRUE (view.statusStrip().progressBar.isVisible());
    EXPECT_TRUE (view.statusStrip().clockRunning()); // the bar's label moves with it
    EXPECT_EQ (view.model().statusText(), "Downloading the new Mirelund Audio app...");

    ASSERT_TRUE (mirtest::runUntil ([&] { return told == 1; }, 20000));
    // The model quits nothing itself: the application does, as it is told.
    mirtest::pumpMessages (300);
    // The wait above ends at the first call; after the extra 300 a second one would show here.
    EXPECT_EQ (told, 1);
    EXPECT_EQ (mirtest::quitRequests(), quits);
    // The installer is a process of its own and may write its two lines after the callback has
    // come, so they are waited for.
    ASSERT_TRUE (mirtest::runUntil ([&] { return f.log.lines().size() == 2; }));
    EXPECT_EQ (f.log.lines(),
        juce::StringArray (juce::Array<juce::String> {
            "ran " + f.downloads().getChildFile (mirapp::downloadNameFor ("app-installer")).getFullPathName(),
            "args 0" }));
    EXPECT_TRUE (
        f.downloads().getChildFile (mirapp::downloadNameFor ("app-installer")).existsAsFile()); // kept
    // A bare script needs no unpacking, so the folder used for archives is not made.
    EXPECT_FALSE (f.downloads().getChildFile ("app-update").exists());
    EXPECT_FALSE (view.statusStrip().progressBar.isVisible());
    EXPECT_FALSE (view.statusStrip().clockRunning());
    // The window says what happens before it closes, and offers nothing more meanwhile.
    EXPECT_EQ (view.model().statusText(),
        "The installer of Mirelund Audio 2.0 is starting; this window closes in a moment.");
    EXPECT_FALSE (view.updateButton().isEnabled());
}

TEST (AppUpdate, InstallerNestedInAZipIsFoundAndStarted)
{
    AppUpdateFixture f;
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("app.zip");
    // Two folders deep, so the search has to go below the top level of the archive.
    mirtest::writeZip (zip, { { "MirelundAudio-2.0/bin/setup.sh", mirtest::installerProgram (0) } });
    f.serve ("/files/MirelundAudio-2.0.zip", mirtest::readBytes (zip));
    f.cacheApp (
        R"({"version": "2.0", "downloads": {"linux": ")" + f.url ("/files/MirelundAudio-2.0.zip") + "\"}}");
    auto app = f.makeApp();
    auto& view = app->view;

    f.pressAndWait (view);
    ASSERT_TRUE (mirtest::runUntil ([&] { return f.log.lines().size() == 2; }));
    // The archive's own folders are kept beneath app-update, and the script is run from there.
    EXPECT_EQ (f.log.lines()[0],
        "ran " + f.downloads().getFullPathName() + "/app-update/MirelundAudio-2.0/bin/setup.sh");
    // The archive is saved under the same name as a bare installer, not under the name in its
    // address.
    EXPECT_TRUE (f.downloads().getChildFile (mirapp::downloadNameFor ("app-installer")).existsAsFile());
}

TEST (AppUpdate, ZipWithoutInstallerSaysSoThenARetryWorks)
{
    AppUpdateFixture f;
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("app.zip");
    mirtest::writeZip (zip, { { "readme.txt", "nothing to run" } });
    f.serve ("/files/app.zip", mirtest::readBytes (zip));
    f.cacheApp (R"({"version": "2.0", "download": ")" + f.url ("/files/app.zip") + "\"}");
    auto app = f.makeApp();
    auto& view = app->view;

    // Taken before the first press, so the single quit request expected at the end also shows that
    // the failed press made none.
    const auto quits = mirtest::quitRequests();
    f.pressAndWait (view);
    EXPECT_EQ (view.model().statusText(), "App update: The download has no installer for this system.");
    EXPECT_TRUE (view.model().statusIsError());
    // After the failure both the archive and its unpacked folder are gone, so the retry cannot
    // pick up anything from them.
    EXPECT_FALSE (f.downloads().getChildFile (mirapp::downloadNameFor ("app-installer")).exists());
    EXPECT_FALSE (f.downloads().getChildFile ("app-update").exists());
    EXPECT_TRUE (view.updateButton().isEnabled());

    // The store fixes its archive; pressing again starts from scratch.
    mirtest::writeZip (zip, { { "setup.sh", mirtest::installerProgram (0) } });
    // Served at the same path, so the cached entry stays valid as it is.
    f.serve ("/files/app.zip", mirtest::readBytes (zip));
    f.pressAndWait (view);
    EXPECT_EQ (mirtest::quitRequests(), quits + 1);
    // The readme was in the first archive only; finding it here would mean that the two had been
    // mixed.
    EXPECT_FALSE (f.downloads().getChildFile ("app-update").getChildFile ("readme.txt").exists());
}

TEST (AppUpdate, TheChecksumFollowsTheAddressItWasGivenFor)
{
    // The same script is served at all three paths, so the result depends on which checksum is
    // paired with the address and not on the content.
    const auto script = mirtest::installerProgram (0);
    const auto good = juce::SHA256 (script.data(), script.size()).toHexString();
    // As long as a real digest, so it fails by not matching and not by its form.
    const juce::String bad (std::string (64, '0'));

    struct Case
    {
        const char* name;
        juce::String app; // "@" stands for the store's address
        bool starts;
    };
    const Case cases[] = {
        // The bug this guards against: the address from "download", the checksum from "sha256"/"linux".
        { "download with its own checksum, beside a keyed one",
            R"({"download": "@/files/a.sh", "sha256": ")" + good
                + R"(", "downloads": {"linux": "@/files/b.sh"}})",
            true },
        { "download whose checksum does not match", R"({"download": "@/files/", "sha256": ")" + bad + R"("})",
            false },
        { "this system's download with its keyed checksum",
            R"({"downloads": {"linux": "@/files/b.sh"}, "sha256": {"linux": ")" + good + R"("}})", true },
        { "this system's download whose keyed checksum does not match",
            R"({"downloads": {"linux": "@/files/b.sh"}, "sha256": {"linux": ")" + bad + R"("}})", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new fixture for each case, so the installer log of one case cannot be taken for that
        // of the next.
        AppUpdateFixture f;
        for (const auto* path : { "/files/a.sh", "/files/b.sh", "/files/" })
            f.serve (path, script);
        // Drops the entry's opening brace and puts the version in front: {"download": "@/files/"}
        // becomes {"version": "2.0", "download": "@/files/"}, and then each "@" becomes the
        // store's address.
        f.cacheApp (("{\"version\": \"2.0\", " + c.app.substring (1)).replace ("@", f.url ({})));
        auto app = f.makeApp();
        auto& view = app->view;

        const auto quits = mirtest::quitRequests();
        f.pressAndWait (view);
        // A matching checksum gives one quit request, a wrong one gives none.
        EXPECT_EQ (mirtest::quitRequests(), quits + (c.starts ? 1 : 0));
        if (! c.starts)
        {
            EXPECT_EQ (view.model().statusText(),
                "App update: The download is damaged (its checksum does not match). Please try again.");
            EXPECT_FALSE (f.log.file.exists()); // nothing was started
        }
    }
}

TEST (AppUpdate, AddressWithoutAFileNameAndAChecksumThatDoesNotMatch)
{
    AppUpdateFixture f;
    // The address ends in a slash and so offers no file name; the download still has a name of its
    // own, checked below.
    f.serve ("/files/", mirtest::installerProgram (0));
    f.cacheApp (R"({"version": "2.0", "download": ")" + f.url ("/files/")
                + R"(", "sha256": "0000000000000000000000000000000000000000000000000000000000000000"})");
    auto app = f.makeApp();
    auto& view = app->view;

    f.pressAndWait (view);
    EXPECT_EQ (view.model().statusText(),
        "App update: The download is damaged (its checksum does not match). Please try again.");
    EXPECT_FALSE (f.downloads()
                      .getChildFile (mirapp::downloadNameFor ("app-installer"))
                      .exists());       // not kept to the next start
    EXPECT_FALSE (f.log.file.exists()); // nothing was started
}

TEST (AppUpdate, TheBannerComingInUnderADoubleClickTakesItsRestAsNothing)
{
    AppUpdateFixture f;
    f.offerBareInstaller();
    auto app = f.makeApp();
    auto& view = app->view;
    int told = 0;
    // Counts the starts in place of asking to quit.
    view.model().onAppInstallerStarted = [&told] { ++told; };
    const auto press = [&]
    {
        // triggerClick() brings no mouse press with it, so the time of the press is given to the
        // guard by hand.
        view.updateButtonGuard().pressedAt = juce::Time::getCurrentTime();
        view.updateButton().triggerClick();
        // triggerClick() only posts the click; the messages have to run before its effect can be
        // seen.
        mirtest::pumpMessages (100);
    };

    // The banner comes in (a catalogue without the app's entry, then one with it) and the second
    // press of a double-click lands on its button: nothing starts.
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": []})"));
    ASSERT_FALSE (view.updateButton().isVisible());
    // This entry has a version but no address: the version alone brings the banner in. The address
    // used later is the one offerBareInstaller() put in the cache file.
    view.model().applyCatalogue (juce::JSON::parse (R"({"products": [], "app": {"version": "2.0"}})"));
    ASSERT_TRUE (view.updateButton().isVisible());
    press();
    EXPECT_FALSE (view.model().appUpdateRunning());

    // A press past the double-click time is a click of its own: the update starts.
    juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 50);
    press();
    EXPECT_TRUE (view.model().appUpdateRunning());
    // Lets the update run to its end before the app and the store it downloads from are destroyed.
    EXPECT_TRUE (mirtest::runUntil ([&] { return told == 1; }, 20000));
}
