/*
 * Fills the app's real view from a catalogue and walks it through the main window, a product's
 * details, the removal question and the login form, printing positions to standard output on the
 * way. All steps share the one view, so each screen is left again before the next opens.
 */
#include "LayoutPrinter.h"
#include "TestApp.h"

#include "model/ProductRules.h"
#include "ui/AppView.h"

#include <iostream>

namespace mirtest
{
void printLayout (const juce::File& catalogue)
{
    mirtest::TestApp app (TestApp::Start::no);
    auto& view = app.view;
    // "1500x900" gives 1500 and 900. Without an "x" the whole text is the width and the height
    // becomes 0.
    if (const auto size = juce::SystemStats::getEnvironmentVariable ("MIRELUND_LAYOUT_SIZE", {});
        size.isNotEmpty())
        view.setSize (size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
            size.fromFirstOccurrenceOf ("x", false, false).getIntValue());
    view.model().applyCatalogue (juce::JSON::parse (catalogue));
    view.layOutIfDue();
    view.model().rereadInstallRecords(); // once more, now that the scroll bar has settled
    view.layOutIfDue();

    // Turns a centre in the component's own coordinates into the view's: a 40 x 20 button placed
    // at 100, 50 in the view prints 120 60.
    const auto centre = [&view] (const char* name, juce::Component& c)
    {
        const auto p = view.getLocalPoint (&c, c.getLocalBounds().getCentre());
        std::cout << name << " " << p.x << " " << p.y << std::endl;
    };

    centre ("account", view.header().accountButton);
    centre ("refresh", view.header().refreshButton);
    centre ("update", view.updateButton());
    centre ("sort", view.filterBar().sortButton);
    centre ("updateAll", view.filterBar().updateAllButton);
    // Stops at the first product that has no card.
    for (int i = 0; i < view.model().products().size() && view.grid().cardFor (i) != nullptr; ++i)
    {
        centre (("card" + std::to_string (i) + ".main").c_str(), view.grid().cardFor (i)->mainButton);
        centre (("card" + std::to_string (i) + ".more").c_str(), view.grid().cardFor (i)->moreButton);
        centre (("card" + std::to_string (i)).c_str(), *view.grid().cardFor (i));
        std::cout << "card" << i << ".size " << view.grid().cardFor (i)->getWidth() << " "
                  << view.grid().cardFor (i)->getHeight() << std::endl;
    }

    // The first product's details, opened as a click on its card opens them.
    if (auto* first = view.grid().cardFor (0); first != nullptr && first->onOpen)
    {
        first->onOpen();
        // Opening may leave a layout due, which has to be done before positions are read.
        view.layOutIfDue();
        centre ("details.back", view.details().backButton);
        centre ("details.more", view.details().moreButton);
        for (int i = 0; i < view.details().linkButtons.size(); ++i)
            centre (("details.link" + std::to_string (i)).c_str(), *view.details().linkButtons[i]);
        // Back to the grid, so the removal is asked from there.
        view.details().onBack();
    }

    // The removal's question, as the first product's menu asks it.
    view.productMenuChosen (view.model().products()[0].product.id, (int) mirapp::ProductMenuItem::remove);
    // Unless a sheet with exactly two buttons shows, no "remove" lines are printed.
    if (view.sheet().isVisible() && view.sheet().buttons.size() == 2)
    {
        centre ("remove.confirm", *view.sheet().buttons[0]);
        centre ("remove.cancel", *view.sheet().buttons[1]);
        // 1 is the index of the button printed as "remove.cancel", so the question is closed
        // without confirming.
        view.sheet().onResult (1);
    }

    // The form needs at least two fields and three buttons, in the order printed here. It stays
    // open, being the last screen.
    view.showLogin ({});
    centre ("form.email", *view.sheet().fields[0]);
    centre ("form.password", *view.sheet().fields[1]);
    centre ("form.login", *view.sheet().buttons[0]);
    centre ("form.create", *view.sheet().buttons[1]);
    centre ("form.cancel", *view.sheet().buttons[2]);
}
} // namespace mirtest
