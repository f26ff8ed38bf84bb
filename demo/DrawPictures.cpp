// Draws the demo store's product pictures at build time: for each "id=Name" argument, OUT/id.png,
// a 256-pixel square with a colour of its own and the name's initials.
// Usage: draw_demo_pictures OUT id=Name...

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: draw_demo_pictures OUT id=Name..." << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File out (juce::String::fromUTF8 (argv[1]));
    out.createDirectory();

    for (int i = 2; i < argc; ++i)
    {
        const auto argument = juce::String::fromUTF8 (argv[i]);
        const auto id = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto name = argument.fromFirstOccurrenceOf ("=", false, false);
        const auto words = juce::StringArray::fromTokens (name, " ", {});
        const auto initials = (words.size() >= 2 ? words[0].substring (0, 1) + words[1].substring (0, 1)
                                                 : name.substring (0, 2))
                                  .toUpperCase();

        // A hue of its own for each product, the same on every build.
        const auto hue = (float) (juce::DefaultHashFunctions::generateHash (id, 360)) / 360.0f;
        juce::Image image (juce::Image::RGB, 256, 256, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (hue, 0.75f, 0.85f, 1.0f), 0, 0,
            juce::Colour::fromHSV (hue + 0.08f, 0.85f, 0.35f, 1.0f), 256, 256, false));
        g.fillAll();
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.setFont (juce::Font (110.0f, juce::Font::bold));
        g.drawText (initials, image.getBounds(), juce::Justification::centred, false);

        juce::FileOutputStream stream (out.getChildFile (id + ".png"));
        stream.setPosition (0);
        stream.truncate();
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::cerr << "could not write " << id << ".png" << std::endl;
            return 1;
        }
    }
    return 0;
}
