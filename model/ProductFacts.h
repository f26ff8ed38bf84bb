#pragma once

#include "model/ProductState.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** "20 November 2026" for the day "2026-11-20"; empty when there is no day. */
juce::String dayInWords (const juce::String& isoDay);

/** What the details tell about a product in one line, those facts that are known:
    "Released 20 November 2026 · 48.2 MB download · VST3, CLAP, LV2". The size is the catalogue's, else the
    length the download's answer announced. */
juce::String factsLineOf (const ProductState&);

/** What the menu's "What's new" shows: for a product installed at an older version, every version's
    notes from the installed one up (the offered first, then each version between, newest first),
    else the offered version's notes. */
struct WhatsNew
{
    juce::String since; // the installed version the notes start after; empty: only the offered one's
    juce::String text;
};
WhatsNew whatsNewOf (const ProductState&);

/** The details' reading: the description, what is new in the version offered, and what each
    earlier version brought. */
juce::String detailsTextOf (const Product&);
} // namespace mirapp
