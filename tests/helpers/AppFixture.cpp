#include "AppFixture.h"

#include "TestSupport.h"
#include "data/DataFolder.h"

#include "TestFolders.h"
#include <gtest/gtest.h>

namespace mirtest
{
AppFixture::AppFixture (const std::vector<TestProduct>& products)
{
    store.start();
    offer (products);
}

// Values go into the JSON as they are, so they must need no escaping.
std::string AppFixture::catalogueFor (const std::vector<TestProduct>& products)
{
    std::string entries;
    for (const auto& p : products)
    {
        if (! entries.empty())
            entries += ", ";
        entries += R"({"id": ")" + p.id + R"(", "name": ")" + p.name + "\"";
        if (! p.version.empty())
            entries += R"(, "version": ")" + p.version + "\"";
        if (! p.download.empty())
        {
            // An address that starts with "http" is kept; a path such as "/files/a.zip" gets the
            // store's address in front.
            const auto url =
                p.download.rfind ("http", 0) == 0 ? p.download : store.server.url (p.download).toStdString();
            entries += R"(, "downloads": {"linux": ")" + url + "\"}";
        }
        if (! p.sha256.empty())
            entries += R"(, "sha256": {"linux": ")" + p.sha256 + "\"}";
        if (p.userInstall)
            entries += R"(, "userInstall": true)";
        entries += "}";
    }
    return "{\"products\": [" + entries + "]}";
}

void AppFixture::offer (const std::vector<TestProduct>& products)
{
    // The zips are served before the catalogue that names them. An exit code of 0 counts as set,
    // since the optional is tested and not its number.
    for (const auto& p : products)
        if (p.installerExitCode)
            store.serveFile (p.download, zipWithInstaller (*p.installerExitCode));

    catalogue = catalogueFor (products);
    store.setCatalogue (catalogue);
}

std::unique_ptr<TestApp> AppFixture::startApp()
{
    auto app = std::make_unique<TestApp>();
    auto& model = app->model;
    model.addListener (this); // the app goes before the fixture
    model.onActivity = [this] (const juce::String& id, const juce::String& text, double value)
    {
        activities.add (id + ": " + text);
        progress.push_back (value);
    };
    runUntil ([&] { return ! model.catalogueLoading(); });
    return app;
}

bool AppFixture::actAndWait (mirapp::StoreModel& model, const std::function<void()>& action, int timeoutMs)
{
    // Counted before the action, because a click is only posted and no operation may be under way
    // yet when the action returns.
    const auto before = statusChanges;
    action();
    return runUntil ([&] { return statusChanges > before && ! model.operationsUnderway(); }, timeoutMs);
}

void AppFixture::clickAndWait (mirapp::AppView& view, int card)
{
    ASSERT_TRUE (actAndWait (view.model(), [&] { view.grid().cardFor (card)->mainButton.triggerClick(); }));
}

void AppFixture::record (const juce::String& id, const juce::String& version)
{
    mirapp::writeTextFile (mirtest::data().installRecordFile (id), version);
}
} // namespace mirtest
