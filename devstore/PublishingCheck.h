#pragma once

#include <juce_core/juce_core.h>

/** What a customer would hit in a store's content folder (catalog.json and its files/ beside it),
    one sentence a problem, before the vendor uploads it. lastIssued is the "issued" of the
    catalogue published before (0 when there is none), which the new one must exceed. */
struct PublishingReport
{
    juce::StringArray problems; // each one keeps a product from installing or the catalogue from being used
    juce::StringArray notes;    // worth knowing, harmless (a product with no download for a system)
};

PublishingReport checkForPublishing (const juce::File& content, juce::int64 lastIssued);
