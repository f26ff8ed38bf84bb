// The sign-in form and the account menu; the model signs in and out.

#include "ui/AppView.h"

namespace mirapp
{
void AppView::showLogin (const juce::String& explanation)
{
    sheetPanel.open ("Mirelund ID",
        explanation.isNotEmpty()
            ? explanation
            : juce::String ("Your Mirelund ID is your account with the Mirelund store. Plug-ins install "
                            "and update the same without it. Log in, or create one with your e-mail and a "
                            "password."),
        { "E-mail", "Password" }, { "Log in", "Create Mirelund ID", "Cancel" });

    // The sheet belongs to the view, so it cannot call this after the view is gone.
    sheetPanel.onResult = [this] (int choice) { loginFormChosen (choice); };
}

void AppView::loginFormChosen (int choice)
{
    if (choice == (int) LoginChoice::cancel)
    {
        sheetPanel.setVisible (false);
        return;
    }

    const auto email = sheetPanel.fields.size() > 0 ? sheetPanel.fields[0]->getText().trim() : juce::String();
    const auto password =
        sheetPanel.fields.size() > 1 ? sheetPanel.fields[1]->getText().trim() : juce::String();

    const bool create = choice == (int) LoginChoice::create;
    if (const auto problem = AccountSession::problemWith (email, password, create);
        problem.sentence.isNotEmpty())
    {
        sheetPanel.note = problem.sentence;
        sheetPanel.focusField (problem.field);
        sheetPanel.repaint();
        return;
    }

    sheetPanel.setWorking (true);
    storeModel.signIn (email, password, create);
}

void AppView::signInFinished (const juce::String& error, bool)
{
    if (! sheetPanel.isVisible())
        return;

    if (error.isEmpty())
    {
        sheetPanel.setVisible (false);
        return;
    }

    sheetPanel.setWorking (false);
    sheetPanel.note = error;
    // The password is what is most often wrong; Return sends it again as it stands.
    sheetPanel.focusField (1);
    sheetPanel.repaint();
}

juce::PopupMenu AppView::accountMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&appLnF);
    menu.addSectionHeader ("Mirelund ID: " + storeModel.account().email);
    menu.addSeparator();
    menu.addItem ((int) AccountMenuItem::logOut, "Log out");
    return menu;
}

void AppView::showAccountMenu()
{
    accountMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&headerBar.accountButton),
        [view = juce::Component::SafePointer<AppView> (this)] (int result)
        {
            if (view != nullptr && result == (int) AccountMenuItem::logOut)
                view->storeModel.signOut();
        });
}
} // namespace mirapp
