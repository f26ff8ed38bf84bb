// The model under installs, cancels and catalogue reloads in random order and timing, against a
// loopback store: every operation ends once and nothing stays stuck.

#include "Installers.h"
#include "MessagePump.h"
#include "ModelRecorder.h"
#include "StoreFixture.h"
#include "model/ProductFilter.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

TEST (StoreModel, InstallsCancelsAndReloadsInAnyOrderEachOperationEndsOnceAndNothingStaysStuck)
{
    mirtest::StoreFixture store;
    store.start();
    const char* ids[] = { "alpha", "beta", "gamma", "delta", "epsilon" };
    for (const auto* id : ids)
        store.serveFile ("/files/" + std::string (id) + ".zip", mirtest::zipWithInstaller (0, 300000));

    const auto catalogue = [&] (const char* version, const juce::String& without)
    {
        juce::StringArray entries;
        for (const auto* id : ids)
            if (without != id)
                entries.add (juce::String (R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "version": ")"
                             + version + R"(", "downloads": {")" + mirapp::platform::downloadKey() + R"(": ")"
                             + store.server.url ("/files/") + id + ".zip\"}}");
        return ("{\"products\": [" + entries.joinIntoString (", ") + "]}").toStdString();
    };
    const std::string catalogues[] = { catalogue ("1.0", {}), catalogue ("2.0", {}),
        catalogue ("2.0", "gamma"), catalogue ("3.0", "alpha") };
    store.setCatalogue (catalogues[0]);

    mirapp::StoreModel model;
    mirtest::ModelRecorder outcomes (model);
    model.start (false);
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return model.products().size() == 5 && ! model.catalogueLoading(); }))
        << model.statusText() << " (" << store.catalogueRequests() << " catalogue requests)";

    // A fixed seed, so that a failure can be run again step by step; bench/run.sh runs longer.
    const auto seed =
        juce::SystemStats::getEnvironmentVariable ("MIRELUND_STRESS_SEED", "20261214").getLargeIntValue();
    const auto steps =
        juce::SystemStats::getEnvironmentVariable ("MIRELUND_STRESS_STEPS", "120").getIntValue();
    juce::Random random (seed);
    int started = 0;
    for (int step = 0; step < steps; ++step)
    {
        SCOPED_TRACE ("step " + juce::String (step) + " of seed " + juce::String (seed));
        const auto id = juce::String (ids[random.nextInt (5)]);
        const auto index = model.indexOf (id);
        const bool idle = index >= 0 && ! model.products()[index].operation.underway();

        switch (random.nextInt (7))
        {
            case 0:
            case 1:
                started += idle ? 1 : 0;
                model.install (id);
                break;
            case 2:
            case 3:
                model.cancel (id);
                break;
            case 4:
                model.reloadCatalogue (random.nextBool());
                break;
            case 5:
                store.setCatalogue (catalogues[random.nextInt (4)]);
                break;
            default:
                for (const auto& product : model.products())
                    started += mirapp::hasUpdate (product) && ! product.operation.underway() ? 1 : 0;
                model.updateAll();
                break;
        }
        mirtest::pumpMessages (random.nextInt (40));

        // The shared bar shows while anything of the shown catalogue is under way (and while the
        // work of a product a reload dropped goes on).
        if (model.operationsUnderway())
        {
            EXPECT_TRUE (model.sharedProgress().shown);
        }
    }

    // Every operation ends, once, and the bar and the cards are left at rest.
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return outcomes.ended == started && ! model.operationsUnderway(); }, 120000))
        << outcomes.ended << " of " << started << " operations ended";
    mirtest::pumpMessages (500);
    EXPECT_EQ (outcomes.ended, started);
    EXPECT_FALSE (model.sharedProgress().shown);
    for (const auto& product : model.products())
    {
        EXPECT_FALSE (product.operation.underway()) << product.product.id;
        EXPECT_EQ (product.operation.cancelFlag, nullptr) << product.product.id;
    }
}
