#pragma once

#include "model/StoreModel.h"
#include "ui/AppView.h"

namespace mirtest
{
/** The app as the application puts it together, without its window: the model, the view that
    draws it, then the model started (its first catalogue request under way). Gone in the same
    order as in the app: the view first, then the model, which stops its jobs. */
struct TestApp
{
    enum class Start
    {
        withTimer,
        withoutTimer, // the test calls tick() itself, on the model's clock
        no            // nothing read, nothing asked for: the view shows an empty model
    };

    explicit TestApp (Start start = Start::withTimer)
    {
        if (start != Start::no)
            model.start (start == Start::withTimer);
    }

    mirapp::StoreModel model;
    mirapp::AppView view { model };
};

/** The app with its view on the desktop, a window of its own in front (so that keyboard focus and
    accessibility reach it), 1000 x 680, showing the catalogue; taken off the desktop at the end. */
struct ShownApp
{
    explicit ShownApp (const juce::var& catalogue, TestApp::Start start = TestApp::Start::no)
        : app (start)
    {
        view.setSize (1000, 680);
        view.addToDesktop (0);
        view.setVisible (true);
        view.toFront (true);
        view.model().applyCatalogue (catalogue);
        view.layOutIfDue();
    }

    ~ShownApp() { view.removeFromDesktop(); }

    TestApp app;
    mirapp::AppView& view = app.view;
};

/** The view as the end of this turn of the message loop leaves it: what waits to be laid out is. */
inline mirapp::AppView& settled (mirapp::AppView& view)
{
    view.layOutIfDue();
    return view;
}
} // namespace mirtest
