#pragma once

#include <juce_core/juce_core.h>

/** What a customer would hit in a store's content folder (catalog.json and its files/ beside it),
    one sentence a problem, before the vendor uploads it. lastIssued is the "issued" of the
    catalogue published before (0 when there is none), which the new one must exceed. What is
    downloaded is checked as the app takes it: its checksum, its size, a picture's form and the
    installer inside. */
struct PublishingReport
{
    juce::StringArray problems;  // each one keeps a product from installing or the catalogue from being used
    juce::StringArray notes;     // worth knowing, harmless (a product with no download for a system)
    juce::StringArray unchecked; // addresses whose file is not in the folder, so nothing of it was read
};

/** base is the address content will be served under ("https://store.example.com/"): an address below
    it is read from the file it names in content; empty, only bare file names in files/ are. */
PublishingReport checkForPublishing (const juce::File& content, juce::int64 lastIssued,
    const juce::String& base = {});
