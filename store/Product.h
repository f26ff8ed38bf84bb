#pragma once

#include "store/Catalogue.h"
#include "store/InstallMethod.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** A page about a product that its details link to, opened in the system's browser. */
struct ProductLink
{
    juce::String label;   // "Homepage", "Manual" or "Support"
    juce::String address; // always https

    bool operator== (const ProductLink&) const = default;
};

/** What an earlier version brought, from the entry's "history". */
struct EarlierVersion
{
    juce::String version, released, notes;

    bool operator== (const EarlierVersion&) const = default;
};

/** How much of each detail an entry may give; past that the rest is left out. */
namespace detailLimit
{
inline constexpr int formats = 16, formatCharacters = 32, history = 50;
}

/** One product of the catalogue, read once from its entry: its texts are shown texts within their
    limits, and what the app cannot use reads as empty. */
struct Product
{
    juce::String id;
    juce::String name, version, description, notes;
    juce::String released;    // the day it was released, "YYYY-MM-DD", or empty (releasedDate)
    juce::String pictureUrl;  // its picture's web address, or empty (pictureAddress)
    DownloadSource download;  // this system's download and the checksum it must have
    bool userInstall = false; // its installer can install for the current user alone ("userInstall": true)
    InstallMethod method;     // how it gets onto and off this system ("installer")
    juce::int64 downloadSize = 0;   // of this system's download as the entry gives it ("size"); 0: not given
    juce::StringArray formats;      // the plug-in formats it comes in, such as "VST3"
    juce::Array<ProductLink> links; // homepage, manual and support, in that order, those given
    juce::Array<EarlierVersion> history; // earlier versions, as the entry lists them

    bool operator== (const Product&) const = default;
};

/** The product a catalogue entry describes. */
Product productFrom (const juce::var& entry);

/** The day "released" names when it starts with a date the calendar has ("YYYY-MM-DD", then
    nothing, or a time after "T" or a space), else empty. */
juce::String releasedDate (const juce::var& entry);
} // namespace mirapp
