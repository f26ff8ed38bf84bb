// The operations on products, as the view asks for them: each goes to the operation queue with
// whom it is for.

#include "model/MainAction.h"
#include "model/ProductFilter.h"
#include "model/StoreModel.h"

namespace mirapp
{
void StoreModel::install (juce::String id)
{
    if (const auto index = indexOf (id); index >= 0)
        operations.start (id, OperationQueue::Operation::install,
            installScopeOf (productStates.getReference (index), userRights));
}

void StoreModel::installForAllUsers (juce::String id)
{
    operations.start (std::move (id), OperationQueue::Operation::install, InstallScope::allUsers);
}

void StoreModel::remove (juce::String id)
{
    // Taken away from where it was put.
    if (const auto index = indexOf (id); index >= 0)
        operations.start (id, OperationQueue::Operation::remove,
            productStates.getReference (index).installedScope);
}

void StoreModel::retry (juce::String id)
{
    if (const auto index = indexOf (id); index >= 0)
    {
        const auto& record = productStates.getReference (index);
        operations.start (id,
            record.failedRemoval ? OperationQueue::Operation::remove : OperationQueue::Operation::install,
            record.operationScope);
    }
}

void StoreModel::cancel (juce::String id)
{
    operations.cancel (std::move (id));
}

void StoreModel::updateAll()
{
    juce::StringArray outdated;
    for (const auto& record : productStates)
        if (hasUpdate (record) && record.phase == ProductPhase::idle)
            outdated.add (record.product.id);

    for (const auto& id : outdated)
        install (id);
}
} // namespace mirapp
