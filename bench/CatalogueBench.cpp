// Times the catalogue's work on the message thread at scale, for 100, 1,000 and 10,000 products,
// half of them installed: applyCatalogue (building every record and the cards in sight), the first
// paint after it, rereadInstallRecords (re-reading every install record) and a key in the search field; and
// the longest pause of the message thread while a catalogue near the size cap is reloaded from a loopback
// store. Runs inside a JUCE application, as the app does; needs an X server.

#include "SampleCatalogue.h"
#include "data/DataFolder.h"
#include "store/Catalogue.h"
#include "store/JsonText.h"
#include "ui/AppView.h"
#include "ui/FontLnF.h"

#include <algorithm>
#include <httplib.h>
#include <iomanip>
#include <iostream>
#include <thread>

namespace juce
{
// JUCE's own dispatch loop is offered only to builds that allow modal loops; the bench pumps with
// the call that loop makes.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Delivers messages until done() holds, or for at most timeoutMs. */
bool pumpUntil (const std::function<bool()>& done, double timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

double millisecondsFor (const std::function<void()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

class CatalogueBench : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Mirelund catalogue benchmark"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        mirfont::install();
        const juce::TemporaryFile config;
        ::setenv ("XDG_CONFIG_HOME", config.getFile().getFullPathName().toRawUTF8(), 1);
        mirapp::writeTextFile (mirapp::dataFolder().getChildFile ("server.txt"), "http://127.0.0.1:9");

        // CATALOGUE_COUNTS narrows the run, for a profile of one size.
        auto counts = juce::StringArray::fromTokens (
            juce::SystemStats::getEnvironmentVariable ("CATALOGUE_COUNTS", "100 1000 10000"), false);
        for (const auto& countText : counts)
        {
            const int count = countText.getIntValue();
            const auto catalogue = mirbench::makeCatalogue (count);
            for (int i = 0; i < count; i += 2)
                mirapp::writeTextFile (
                    mirapp::DataFolder::ofThisUser().installRecordFile ("plugin-" + juce::String (i)),
                    "1.2.0");

            std::vector<double> apply, paint, refresh, key;
            for (int run = 0; run < 5; ++run)
            {
                mirapp::StoreModel model; // not started: nothing but what is measured
                mirapp::AppView view (model);
                // The catalogue arrives, and the window is drawn with it.
                paint.push_back (millisecondsFor (
                    [&]
                    {
                        apply.push_back (millisecondsFor ([&] { model.applyCatalogue (catalogue); }));
                        view.createComponentSnapshot (view.getLocalBounds());
                    }));
                for (int i = 0; i < 5; ++i)
                    refresh.push_back (millisecondsFor ([&] { model.rereadInstallRecords(); }));
                // A key in the search field: the grid filtered and drawn again, the field emptied.
                for (const auto* text : { "9", "" })
                    key.push_back (millisecondsFor (
                        [&]
                        {
                            view.filterBar().searchField.setText (text, false);
                            view.filterBar().searchField.onTextChange();
                            view.createComponentSnapshot (view.getLocalBounds());
                        }));
            }

            std::cout << std::fixed << std::setprecision (2) << "catalogue " << count
                      << " products: applyCatalogue " << median (apply) << " ms, first paint "
                      << median (paint) << " ms" << (count == 10000 ? " (goal < 150 ms)" : "")
                      << ", rereadInstallRecords " << median (refresh) << " ms"
                      << (count == 1000 ? " (goal < 8 ms)" : "") << ", a search key " << median (key) << " ms"
                      << (count == 10000 ? " (goal < 16.7 ms, one frame)" : "") << std::endl;
        }

        // Near the 32 MiB a store answer may hold: every description as long as a card keeps.
        if (juce::SystemStats::getEnvironmentVariable ("CATALOGUE_LARGE", "1") != "0")
            largeCatalogue();

        config.getFile().deleteRecursively();
        quit();
    }

    void shutdown() override {}

    /** The start from a cache near the size cap: reading it, showing it, one key in the search. */
    static void largeCatalogue()
    {
        const auto text = juce::JSON::toString (mirbench::makeCatalogue (3800, 1600), true);
        mirapp::writeTextFile (mirapp::DataFolder::ofThisUser().catalogueCacheFile(), text);

        juce::var parsed;
        const auto parse = millisecondsFor (
            [&]
            {
                parsed = mirapp::parseOutsideJson (mirapp::DataFolder::ofThisUser().catalogueCacheFile(),
                    mirapp::readLimit::catalogue);
            });

        mirapp::StoreModel model;
        mirapp::AppView view (model);
        view.setSize (1000, 680);
        const auto apply = millisecondsFor ([&] { model.applyCatalogue (parsed); });
        const auto key = millisecondsFor (
            [&]
            {
                view.filterBar().searchField.setText ("r", false);
                view.filterBar().searchField.onTextChange();
            });

        std::cout << std::fixed << std::setprecision (2) << "catalogue of "
                  << (text.getNumBytesAsUTF8() >> 20)
                  << " MiB (3800 products, 8,000-character descriptions): read " << parse
                  << " ms, applyCatalogue " << apply << " ms, a search key " << key << " ms" << std::endl;

        std::cout << std::fixed << std::setprecision (2) << "catalogue of "
                  << (text.getNumBytesAsUTF8() >> 20)
                  << " MiB reloaded from a loopback store: longest message-thread pause "
                  << longestPauseDuringReload (text, parsed) << " ms (goal <= 50 ms)" << std::endl;
    }

    /** The same catalogue reloaded three times from a loopback store while a window shows it: the
        longest time between two turns of the message loop, from each request until its list is
        laid out and drawn and the store's queue is idle again. */
    static double longestPauseDuringReload (const juce::String& text, const juce::var& parsed)
    {
        httplib::Server server;
        const auto body = text.toStdString();
        server.Get ("/api/catalog", [&body] (const httplib::Request&, httplib::Response& res)
            { res.set_content (body, "application/json"); });
        const int port = server.bind_to_any_port ("127.0.0.1");
        std::thread serving ([&server] { server.listen_after_bind(); });
        mirapp::writeTextFile (mirapp::dataFolder().getChildFile ("server.txt"),
            "http://127.0.0.1:" + juce::String (port));

        double longest = 0.0;
        {
            mirapp::StoreModel model;
            mirapp::AppView view (model);
            view.setSize (1000, 680);
            view.addToDesktop (0);
            view.setVisible (true);
            model.applyCatalogue (parsed);
            pumpUntil ([] { return false; }, 500);

            // A timer every millisecond: its callbacks come through the message loop, so the gaps
            // between them are the loop's pauses.
            struct TurnMeter : juce::Timer
            {
                double last = juce::Time::getMillisecondCounterHiRes(), longest = 0.0;
                void timerCallback() override
                {
                    const auto now = juce::Time::getMillisecondCounterHiRes();
                    longest = std::max (longest, now - last);
                    last = now;
                }
            };

            for (int run = 0; run < 3; ++run)
            {
                TurnMeter meter;
                meter.startTimer (1);
                model.reloadCatalogue (true);
                if (! pumpUntil ([&] { return ! model.catalogueLoading() && model.storeJobsQueued() == 0; },
                        60000))
                    std::cout << "the reload did not end within a minute" << std::endl;
                // The layout and the paint that follow.
                pumpUntil ([] { return false; }, 300);
                meter.stopTimer();
                longest = std::max (longest, meter.longest);
            }
        }
        server.stop();
        serving.join();
        return longest;
    }
};
} // namespace

START_JUCE_APPLICATION (CatalogueBench)
