#pragma once

#include "data/DataFolder.h"
#include "model/ProductState.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** A catalogue's products made ready where the catalogue was read, off the message thread, so that
    the message thread only has to swap them in however large the catalogue is. */
struct BuiltCatalogue
{
    /** The first entry of each id that can name a record, in catalogue order, with its search text,
        its install record and its kept picture. */
    juce::Array<ProductState> products;
    juce::int64 issued = 0;
    juce::String offeredAppVersion;
    /** The records' folder as it stood before the records were read: if it still stands so when the
        products are swapped in, what was read is still true. */
    juce::String recordsStamp;
};

/** Builds the products of a catalogue document; reads the install records and looks for kept
    pictures. Safe on any thread: it touches nothing but the data folder's files. */
BuiltCatalogue buildCatalogue (const juce::var& catalogue, const DataFolder& data);
} // namespace mirapp
