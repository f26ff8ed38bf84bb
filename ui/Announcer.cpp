#include "ui/Announcer.h"

#include "model/NoticeText.h"

namespace mirapp
{
Announcer::Announcer (StoreModel& storeModel)
    : model (storeModel)
{
    model.addListener (this);
}

Announcer::~Announcer()
{
    model.removeListener (this);
}

void Announcer::operationEnded (const OperationOutcome& outcome)
{
    announce (statusLineOf (outcome));
}

void Announcer::signInFinished (const juce::String& error, bool)
{
    // The refusal as the form says it, or what the status line says of the account now.
    announce (error.isNotEmpty() ? error : model.statusText());
}

void Announcer::catalogueStateChanged()
{
    // Said as it happens, not again with every retry and its countdown; a retry under way is
    // neither.
    const auto state = model.catalogueState();
    if (state == CatalogueState::offline && ! unreachable)
    {
        unreachable = true;
        announce (model.unreachableLine());
    }
    else if (unreachable && state != CatalogueState::offline && state != CatalogueState::loading)
    {
        unreachable = false;
        announce ("The Mirelund store answered again.");
    }
}
} // namespace mirapp
