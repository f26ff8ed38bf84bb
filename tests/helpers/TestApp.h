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

/** The view as the end of this turn of the message loop leaves it: what waits to be laid out is. */
inline mirapp::AppView& settled (mirapp::AppView& view)
{
    view.layOutIfDue();
    return view;
}
} // namespace mirtest
