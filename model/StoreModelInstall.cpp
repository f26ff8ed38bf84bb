// The operations on products, as the view asks for them: each goes to the operation queue with
// whom it is for.

#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "model/ProductFilter.h"
#include "model/ProductRules.h"
#include "model/StoreModel.h"

namespace mirapp
{
// The shared gate for install, installForAllUsers, remove and retry: a call ends in either a
// refusal or a start in the queue, and both carry the same request, so a refused removal is still
// known as a removal.
void StoreModel::startFor (const juce::String& id, OperationQueue::Request request, InstallScope scope)
{
    // What needs rights this user cannot get is refused before anything is downloaded.
    if (scope == InstallScope::allUsers && reachRights() == platform::UserRights::standard)
        operations.refuse (id, request, allUsersNotAllowed);
    else
        operations.start (id, request, scope);
}

// An id that is no longer in the catalogue is ignored. The id is held by value, so it outlives a
// change to the product it was read from.
void StoreModel::install (juce::String id)
{
    if (const auto index = indexOf (id); index >= 0)
        startFor (id, OperationQueue::Request::install,
            installScopeOf (productStates.getReference (index), userRights));
}

// The scope is given, so no product is looked up and an unknown id still reaches the queue.
void StoreModel::installForAllUsers (juce::String id)
{
    startFor (id, OperationQueue::Request::install, InstallScope::allUsers);
}

void StoreModel::remove (juce::String id)
{
    // Taken away from where it was put.
    if (const auto index = indexOf (id); index >= 0)
        startFor (id, OperationQueue::Request::remove, productStates.getReference (index).installedScope);
}

void StoreModel::retry (juce::String id)
{
    if (const auto index = indexOf (id); index >= 0)
    {
        const auto& record = productStates.getReference (index);
        // Repeats what failed, with the scope it had then: a failed removal for all users is tried
        // again as a removal for all users, not as an install.
        startFor (id,
            record.operation.failedRemoval() ? OperationQueue::Request::remove
                                             : OperationQueue::Request::install,
            record.operation.scope);
    }
}

void StoreModel::runMainAction (juce::String id)
{
    const auto index = indexOf (id);
    if (index < 0)
        return;
    // Judged afresh from the product's state at the click, not from what the button showed when
    // drawn.
    switch (mainActionOf (productStates.getReference (index), reachRights()).kind)
    {
        case MainAction::Kind::cancel:
            cancel (id);
            break;
        case MainAction::Kind::retry:
            retry (id);
            break;
        case MainAction::Kind::install:
            install (id);
            break;
        case MainAction::Kind::none:
            break;
    }
}

void StoreModel::cancel (juce::String id)
{
    operations.cancel (std::move (id));
}

void StoreModel::updateAll()
{
    // Ids are gathered first, so the walk over productStates is over before an install starts.
    juce::StringArray outdated;
    int leftOut = 0;
    for (const auto& record : productStates)
        if (hasUpdate (record) && ! record.operation.underway())
        {
            // Counted here instead of being refused one by one in startFor: with five updates, two
            // out of reach, three are installed and one line tells of the other two.
            if (outOfReach (record, reachRights()))
                ++leftOut;
            else
                outdated.add (record.product.id);
        }

    for (const auto& id : outdated)
        install (id);

    // Said after the queue's own first line, so that it stays readable.
    if (leftOut > 0)
        reportOperation ({},
            (leftOut == 1 ? juce::String ("1 update was left out: it installs")
                          : juce::String (leftOut) + " updates were left out: they install")
                + " for all users of the computer, which this account may not do. Ask the computer's "
                  "administrator to install them.",
            true);
}
} // namespace mirapp
