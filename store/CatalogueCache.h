#pragma once

#include "store/CatalogueSignature.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** "Cache"/"catalog.sig": what signed the kept catalogue, beside it. */
juce::File catalogueSignatureCacheFile (const DataFolder& data);

/** Keeps the catalogue as it came, so that a start without the store shows it: the exact bytes in
    the data folder's catalogueCacheFile and what signed them in catalogueSignatureCacheFile (the header
   lines, or the detached signature file as it was), each written whole or not at all. False when either could
   not be written. */
bool writeCatalogueCache (const SignedCatalogue& answer, const DataFolder& data);

/** The sentence for a kept catalogue that does not check out. */
inline constexpr const char* unsignedCache =
    "The kept copy of the catalogue is not signed by Mirelund, so it was not used.";

/** The kept catalogue, read back: nothing when there is none. When a signature is required
    (trustedStoreKeys) it is checked as an answer is, and one that fails, or is older than the
    issuedFloor, gives nothing and a sentence (unsignedCache, olderCache, or the key list's own). */
struct CachedCatalogue
{
    juce::var catalogue;
    juce::String problem;
};

CachedCatalogue readCatalogueCache (const DataFolder& data);

/** The sentence for a kept catalogue older than one taken before. */
inline constexpr const char* olderCache =
    "The kept copy of the catalogue is older than one shown before, so it was not used.";

/** The highest "issued" taken in this data folder (issuedFloorFile); 0 when none is kept. */
juce::int64 issuedFloor (const DataFolder& data);

/** Raises the kept floor to issued, never lowers it; owner-only. False when it could not be kept. */
bool raiseIssuedFloor (const DataFolder& data, juce::int64 issued);
} // namespace mirapp
