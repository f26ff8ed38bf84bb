#pragma once

#include "store/Catalogue.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** One product of the catalogue, read once from its entry: its texts are shown texts within their
    limits, and what the app cannot use reads as empty. */
struct Product
{
    juce::String id;
    juce::String name, version, description, notes;
    juce::String released;   // the day it was released, "YYYY-MM-DD", or empty (releasedDate)
    juce::String pictureUrl; // its picture's web address, or empty (pictureAddress)
    DownloadSource download; // this system's download and the checksum it must have

    bool operator== (const Product&) const = default;
};

/** The product a catalogue entry describes. */
Product productFrom (const juce::var& entry);

/** The day "released" names when it starts with a date the calendar has ("YYYY-MM-DD", then
    nothing, or a time after "T" or a space), else empty. */
juce::String releasedDate (const juce::var& entry);
} // namespace mirapp
