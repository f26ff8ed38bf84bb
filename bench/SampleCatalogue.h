/*
 * Builds a made-up product catalogue in memory as a tree of juce::var objects, with no file or
 * network involved. Equal arguments give equal catalogues, so timings from separate runs can be
 * compared.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace mirbench
{
/** A catalogue of count products, each with a download for Linux; descriptions of the given number
    of words, or one line's worth. */
inline juce::var makeCatalogue (int count, int descriptionWords = 0)
{
    juce::String longText;
    // "Reverb " comes at words 0, 11, 22 and so on: 12 words hold it twice, with ten "tail "
    // between.
    for (int word = 0; word < descriptionWords; ++word)
        longText << (word % 11 == 0 ? "Reverb " : "tail ");

    juce::Array<juce::var> products;
    for (int i = 0; i < count; ++i)
    {
        auto* downloads = new juce::DynamicObject();
        downloads->setProperty ("linux",
            "https://cdn.example.com/files/plugin-" + juce::String (i) + "-1.2.3.zip");
        auto* product = new juce::DynamicObject();
        product->setProperty ("id", "plugin-" + juce::String (i));
        product->setProperty ("name", "Plug-in number " + juce::String (i));
        product->setProperty ("version", "1.2." + juce::String (i % 7));
        product->setProperty ("description",
            descriptionWords > 0
                ? longText
                : juce::String (
                    "A description long enough to wrap onto a second line of the card, as real ones do."));
        // The var takes shared ownership of the raw pointer, so nothing here has to delete it.
        product->setProperty ("downloads", juce::var (downloads));
        products.add (juce::var (product));
    }
    auto* catalogue = new juce::DynamicObject();
    catalogue->setProperty ("products", products);
    return catalogue;
}
} // namespace mirbench
