#pragma once

#include "Installers.h"
#include "StoreFixture.h"
#include "TestApp.h"

#include <optional>

namespace mirtest
{
/** One product of a test catalogue. */
struct TestProduct
{
    std::string id, name;
    std::string version = {};  // empty: the entry has none
    std::string download = {}; // a path on the test store or a whole address; empty: no download
    // When set, the store serves the download path a zip whose installer exits with this code.
    std::optional<int> installerExitCode = {};
    std::string sha256 = {};  // empty: the entry gives no checksum
    bool userInstall = false; // its installer can install for the current user alone
};

/** A loopback store whose catalogue is made from a table of products, and the app put together on
    it. It listens to the app's model: the activities the model reports and how often its status
    line changed, so that a test waits on the model's events rather than on the status's words. */
class AppFixture : private mirapp::StoreModel::Listener
{
public:
    explicit AppFixture (const std::vector<TestProduct>& products);

    /** The catalogue's text for these products, with the store's addresses. */
    std::string catalogueFor (const std::vector<TestProduct>& products);

    /** Serves the catalogue of these products, and the zips they ask for. */
    void offer (const std::vector<TestProduct>& products);

    /** The app, started, once its first catalogue request has been answered. */
    std::unique_ptr<TestApp> startApp();

    /** Clicks the main button of the card and waits until the outcome is on the status line and no
        operation is under way. */
    void clickAndWait (mirapp::AppView& view, int card = 0);

    /** Runs the action (one that starts an operation on a product, or is refused at once), then
        waits until it has changed the status line and no operation is under way; false when that
        did not happen in time. An operation says nothing on the status line until it ends. */
    bool actAndWait (mirapp::StoreModel& model, const std::function<void()>& action, int timeoutMs = 20000);

    /** Writes the product's install record. */
    static void record (const juce::String& id, const juce::String& version);

    juce::File downloads() const { return store.data().getChildFile ("Downloads"); }

    StoreFixture store;
    InstallerLog log { store.folder.configHome };
    std::string catalogue;        // what the store serves at the moment
    juce::StringArray activities; // "id: text", as the model reported them
    std::vector<double> progress; // the value of each
    int statusChanges = 0;

private:
    void statusChanged() override { ++statusChanges; }
};
} // namespace mirtest
