#include "LayoutPrinter.h"
#include "TestApp.h"

#include "ui/AppView.h"

#include <iostream>

namespace mirtest
{
void printLayout (const juce::File& catalogue)
{
    mirtest::TestApp app (TestApp::Start::no);
    auto& view = app.view;
    view.model().applyCatalogue (juce::JSON::parse (catalogue));
    view.layOutIfDue();
    view.model().refreshLocal(); // once more, now that the scroll bar has settled
    view.layOutIfDue();

    const auto centre = [&view] (const char* name, juce::Component& c)
    {
        const auto p = view.getLocalPoint (&c, c.getLocalBounds().getCentre());
        std::cout << name << " " << p.x << " " << p.y << std::endl;
    };

    centre ("account", view.header().accountButton);
    centre ("refresh", view.header().refreshButton);
    centre ("update", view.updateButton());
    centre ("sort", view.filterBar().sortButton);
    for (int i = 0; i < view.model().products().size() && view.grid().cardFor (i) != nullptr; ++i)
    {
        centre (("card" + std::to_string (i) + ".main").c_str(), view.grid().cardFor (i)->mainButton);
        centre (("card" + std::to_string (i) + ".more").c_str(), view.grid().cardFor (i)->moreButton);
        centre (("card" + std::to_string (i)).c_str(), *view.grid().cardFor (i));
    }

    // The first product's details, opened as a click on its card opens them.
    if (auto* first = view.grid().cardFor (0); first != nullptr && first->onOpen)
    {
        first->onOpen();
        view.layOutIfDue();
        centre ("details.back", view.details().backButton);
        for (int i = 0; i < view.details().linkButtons.size(); ++i)
            centre (("details.link" + std::to_string (i)).c_str(), *view.details().linkButtons[i]);
        view.details().onBack();
    }

    view.showLogin ({});
    centre ("form.email", *view.sheet().fields[0]);
    centre ("form.password", *view.sheet().fields[1]);
    centre ("form.login", *view.sheet().buttons[0]);
    centre ("form.create", *view.sheet().buttons[1]);
    centre ("form.cancel", *view.sheet().buttons[2]);
}
} // namespace mirtest
