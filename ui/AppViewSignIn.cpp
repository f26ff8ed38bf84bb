// Sign-in, registration, sign-out and the account menu; writes account, the sheet, the status line.

#include "store/Catalogue.h"
#include "store/StoreClient.h"
#include "ui/AppView.h"

namespace mirapp
{
void AppView::showLogin (const juce::String& explanation)
{
    sheet.open ("Mirelund ID",
        explanation.isNotEmpty()
            ? explanation
            : juce::String ("Your Mirelund ID keeps your plug-ins and licences together. "
                            "Log in, or create one with your e-mail and a password."),
        { "E-mail", "Password (8+ characters)" }, { "Log in", "Create Mirelund ID", "Cancel" });

    // The sheet belongs to the view, so it cannot call this after the view is gone.
    sheet.onResult = [this] (int choice) { loginFormChosen (choice); };
}

void AppView::loginFormChosen (int choice)
{
    if (choice == (int) LoginChoice::cancel)
    {
        sheet.setVisible (false);
        return;
    }

    const auto email = sheet.fields.size() > 0 ? sheet.fields[0]->getText().trim() : juce::String();
    const auto password = sheet.fields.size() > 1 ? sheet.fields[1]->getText().trim() : juce::String();

    if (email.isEmpty() || password.isEmpty())
    {
        sheet.note = "Please type your e-mail and password.";
        sheet.focusField (email.isEmpty() ? 0 : 1);
        sheet.repaint();
        return;
    }

    login (email, password, choice == (int) LoginChoice::create);
}

void AppView::login (const juce::String& email, const juce::String& password, bool create)
{
    sheet.setWorking (true);

    runStoreJob (
        [view = juce::Component::SafePointer<AppView> (this), email, password, create]
        {
            const auto reply = create ? registerAccount (email, password) : signIn (email, password);

            juce::MessageManager::callAsync (
                [view, reply, create]
                {
                    if (view != nullptr)
                        view->loginReplied (reply, create);
                });
        });
}

void AppView::loginReplied (const SignInReply& reply, bool created)
{
    if (reply.error.isNotEmpty())
    {
        sheet.setWorking (false);
        sheet.note = reply.error;
        // The password is what is most often wrong; Return sends it again as it stands.
        sheet.focusField (1);
        sheet.repaint();
        return;
    }

    account = reply.account;
    saveAccount (account);

    sheet.setVisible (false);
    report (created ? "Account created. Logged in as " + account.email + "."
                    : "Logged in as " + account.email,
        false);
    refreshLocal();
}

juce::PopupMenu AppView::accountMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&appLnF);
    menu.addSectionHeader ("Mirelund ID: " + account.email);
    menu.addSeparator();
    menu.addItem ((int) AccountMenuItem::logOut, "Log out");
    return menu;
}

void AppView::showAccountMenu()
{
    accountMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&accountButton),
        [view = juce::Component::SafePointer<AppView> (this)] (int result)
        {
            if (view != nullptr && result == (int) AccountMenuItem::logOut)
                view->signOut();
        });
}

void AppView::signOut()
{
    // The store forgets the token in the background; locally the account is gone at once.
    runStoreJob ([token = account.token] { mirapp::signOut (token); }, logoutJobName);

    account = {};
    saveAccount ({});

    report ("Logged out.", false);
    refreshLocal();
}
} // namespace mirapp
