// Product pictures on the cards, from a loopback store: decoded off the message thread, kept for a
// start without the store, and a placeholder for anything that is not a usable picture.

#include "StoreFixture.h"
#include "TestApp.h"
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "store/Picture.h"
#include "ui/Palette.h"

#include "TestFolders.h"
#include <gtest/gtest.h>

namespace
{
std::string pngOf (juce::Colour colour, int size)
{
    juce::Image image (juce::Image::RGB, size, size, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}
} // namespace

TEST (ProductPictures, ACardShowsItsPictureAndAnythingElseLeavesThePlaceholder)
{
    mirtest::StoreFixture store;
    const auto green = pngOf (juce::Colours::limegreen, 64);
    std::atomic<bool> holdSlow { true };
    store.server.on ("/pictures/good.png",
        [&] (const auto&, auto& answer) { answer.send (200, "image/png", green); });
    store.server.on ("/pictures/page.png",
        [] (const auto&, auto& answer) { answer.send (200, "text/html", "<html>not a picture</html>"); });
    // A whole header, then the image data cut: the fetch keeps it, decoding fails.
    store.server.on ("/pictures/cut.png",
        [&] (const auto&, auto& answer) { answer.send (200, "image/png", green.substr (0, 60)); });
    store.server.on ("/pictures/slow.png",
        [&] (const auto&, auto& answer)
        {
            while (holdSlow)
                juce::Thread::sleep (5);
            answer.send (200, "image/png", green);
        });
    store.start();
    const auto entry = [&] (const char* id, const char* picture)
    {
        return juce::String (R"({"id": ")") + id + R"(", "name": "Product )" + id + R"(", "image": ")"
               + store.server.url (juce::String ("/pictures/") + picture) + "\"}";
    };
    store.setCatalogue (("{\"products\": [" + entry ("good", "good.png") + ", " + entry ("page", "page.png")
                         + ", " + entry ("cut", "cut.png") + ", " + entry ("slow", "slow.png") + "]}")
                            .toStdString());

    {
        mirtest::TestApp app;
        auto& view = app.view;
        // The grid does not wait for any picture, nor does the store's queue.
        ASSERT_TRUE (
            mirtest::runUntil ([&] { return mirtest::settled (view).grid().list.shown().size() == 4; }));
        ASSERT_TRUE (mirtest::runUntil ([&] { return view.grid().cardFor (0)->picture.isValid(); }));
        EXPECT_EQ (view.model().storeJobsQueued(), 0);
        EXPECT_FALSE (view.grid().cardFor (3)->picture.isValid());
        mirtest::pumpMessages (300);
        for (int i : { 1, 2 })
            EXPECT_FALSE (view.grid().cardFor (i)->picture.isValid()) << i;
        EXPECT_EQ (view.model().statusText(), ""); // a bad picture says nothing
        EXPECT_FALSE (
            mirapp::pictureCacheFile (store.server.url ("/pictures/page.png"), mirtest::data()).exists());

        // Drawn in its square at the card's top right; the others draw the name's initials there.
        view.setSize (1000, 680);
        auto& card = *view.grid().cardFor (0);
        const auto drawn = card.createComponentSnapshot (card.rows().picture.reduced (6), false);
        EXPECT_EQ (mirtest::countPixels (drawn, juce::Colours::limegreen, 8),
            drawn.getWidth() * drawn.getHeight());
        auto& other = *view.grid().cardFor (1);
        const auto placeholder = other.createComponentSnapshot (other.rows().picture, false);
        EXPECT_GT (mirtest::countPixels (placeholder, mirapp::col::panelHi, 4), 100);
        EXPECT_GT (mirtest::countPixels (placeholder, mirapp::col::textDim, 40), 10); // "PP"

        holdSlow = false;
        ASSERT_TRUE (mirtest::runUntil ([&] { return view.grid().cardFor (3)->picture.isValid(); }));
    }

    // A start without the store shows the pictures it kept.
    mirtest::pointStoreAt ("http://127.0.0.1:9"); // nobody answers there
    mirtest::TestApp offline;
    ASSERT_TRUE (
        mirtest::runUntil ([&] { return mirtest::settled (offline.view).grid().list.shown().size() == 4; }));
    // Decoded one after another, in no promised order.
    EXPECT_TRUE (mirtest::runUntil (
        [&]
        {
            return offline.view.grid().cardFor (0)->picture.isValid()
                   && offline.view.grid().cardFor (3)->picture.isValid();
        }));
    EXPECT_FALSE (offline.view.grid().cardFor (1)->picture.isValid());
}
