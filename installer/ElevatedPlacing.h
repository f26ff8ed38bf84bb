#pragma once

#include "installer/BundlePlacing.h"

#include <juce_core/juce_core.h>

/** Bundles placed for all users by an app that lacks the rights itself: the user's side hands the
    elevated side (the app's own program, run as administrator) a list of what it found and checked,
    and the elevated side places only what matches it. */
namespace mirapp
{
/** The first argument that has the app's own program place the bundles of a handed-over list:
    "--place-checked-bundles SHA256 LIST". */
inline constexpr const char* bundlePlacingMode = "--place-checked-bundles";

/** The same for removing what a placed list names: "--remove-placed-bundles SHA256 LIST". */
inline constexpr const char* bundleRemovalMode = "--remove-placed-bundles";

/** The list the user's side writes beside the unpacked bundles: for each bundle "bundle PATH",
    then its folders ("folder PATH") and files ("file SIZE SHA256 PATH") as checked holds them
    (placedListOf the bundles), every PATH relative to the list's own folder; "replace NAME" where
    the product placed a bundle of that name before. */
juce::String handOverListOf (const juce::Array<juce::File>& bundles, const Placed& checked,
    const juce::File& listFolder, const juce::StringArray& replacing);

/** The elevated side of bundlePlacingMode: reads the list (its SHA-256 must be sha256), copies
    every file it names from the list's folder into privateFolder (a folder only the administrators
    may change), each of the size and SHA-256 the list says, nothing else and nothing through a link,
    then places those copies for all users (placeBundles). Returns a sentence, or empty with placed
    set. */
juce::String placeHandedOver (const juce::File& list, const juce::String& sha256, const PluginRoots& roots,
    const juce::File& privateFolder, Placed& placed);

/** The elevated side of bundleRemovalMode: removes what the placed list (of SHA-256 sha256) names,
    only where it lies in a bundle of its own name in a folder for all users. Returns a sentence,
    or empty. */
juce::String removeHandedOver (const juce::File& list, const juce::String& sha256, const PluginRoots& roots);

/** The SHA-256 of the file's bytes, as the elevated side checks a list; empty when it cannot be read. */
juce::String sha256OfList (const juce::File& list);
} // namespace mirapp
