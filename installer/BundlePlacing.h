#pragma once

#include "installer/PluginBundles.h"
#include "store/InstallMethod.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <vector>

namespace mirapp
{
/** One file or folder the app put on the computer for a product. */
struct PlacedItem
{
    juce::File path;
    bool folder = false;
    juce::int64 size = 0; // a file's
    juce::String sha256;  // a file's, lower-case hex

    bool operator== (const PlacedItem&) const = default;
};
using Placed = std::vector<PlacedItem>;

/** The list as the record beside the install record keeps it: a line a folder ("folder PATH") or a
    file ("file SIZE SHA256 PATH"), folders before what they hold. */
juce::String placedText (const Placed& placed);

/** The list a text holds; lines it does not understand, and relative paths, are left out. */
Placed placedFrom (const juce::String& text);

/** The list kept beside a product's install record. */
juce::File placedListFor (const juce::File& record);

/** The bundles the catalogue names, found in the unpacked archive wherever they lie, each by its
    format's own form, with nothing of a link in it. A sentence when one is missing, found twice,
    of no known format or not whole; empty with found set otherwise. */
juce::String findBundles (const juce::File& unpacked, const juce::StringArray& names,
    juce::Array<juce::File>& found);

/** Places the bundles into their formats' standard folders for the scope (bundleFolderFor, on this
    system, from the roots), each first copied beside its place and hashed as it is copied, then
    swapped in: a failure at any step leaves whatever was there before whole. A bundle's place may
    hold only what previously (this product's last list) placed there. Returns a sentence, or
    empty with placed set to every folder and file now there. shouldStop is asked between files. */
juce::String placeBundles (const juce::Array<juce::File>& bundles, InstallScope scope,
    const PluginRoots& roots, const Placed& previously, Placed& placed,
    const std::function<bool()>& shouldStop = {});

/** Takes away exactly what was placed: its files, then its folders that are empty then (one that
    holds what the user put there stays, with it). Returns a sentence for what could not go. */
juce::String removePlaced (const Placed& placed);

/** The method's bundles as they lie whole in the standard folders for the user alone (looked at
    first) or for all users, with scope set to whose they are; empty unless every one is there. Cheap:
    no file is read. */
juce::Array<juce::File> bundlesFoundIn (const InstallMethod& method, const PluginRoots& roots,
    InstallScope& scope);

/** Everything in the bundles, as a placed list (every file read for its SHA-256). */
Placed placedListOf (const juce::Array<juce::File>& bundles);

/** The version a bundle says of itself, where its format keeps one: a VST3 bundle's
    Contents/Resources/moduleinfo.json "Version", an LV2 bundle's lv2:minorVersion and
    lv2:microVersion ("2.0"); empty else. */
juce::String bundleVersionOf (const juce::File& bundle);

/** What an app stopped while it placed the method's bundles left (killed, or the computer off):
    a bundle taken aside and not yet replaced goes back; half-copied ones go. */
void finishInterruptedPlacing (const InstallMethod& method, const PluginRoots& roots);

/** How many of the placed files are gone or are no longer the size they were placed at. Cheap: no
    file is read. */
int placedFilesMissing (const Placed& placed);
} // namespace mirapp
