/*
 * Reads and decodes pictures on a job queue and hands the results back to the message thread. The
 * map is touched only by get() and decoded(), not by the job itself, so it needs no lock as long
 * as get() is called on the message thread.
 */
#include "ui/PictureLoader.h"

#include "data/DataFolder.h"
#include "platform/Platform.h"
#include "store/Picture.h"
#include "store/PictureDecode.h"

namespace mirapp
{
PictureLoader::~PictureLoader()
{
    // Cleared first, so a result already posted to the message thread finds no loader and is
    // dropped.
    masterReference.clear();
    decodeJobs.removeAll (20000);
}

juce::Image PictureLoader::get (const juce::File& file)
{
    if (file == juce::File())
        return {};

    const auto path = file.getFullPathName();
    if (const auto known = pictures.find (path); known != pictures.end())
        return known->second;

    // The empty entry goes in before the job, so further calls for this path do not queue it
    // again; after a failure it stays, and there is no second try.
    pictures[path] = {};
    decodeJobs.add (
        [loader = juce::WeakReference<PictureLoader> (this), file]
        {
            // JUCE's own loaders do not survive damaged data; libpng and libjpeg decode it.
            juce::MemoryBlock bytes;
            juce::Image image;
            if (readDataFile (file, (size_t) maxPictureBytes, bytes))
            {
                const auto decoded = decodePicture (bytes);
                if (decoded.isValid())
                {
                    image = juce::Image (juce::Image::ARGB, decoded.width, decoded.height, false);
                    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
                    for (int y = 0; y < decoded.height; ++y)
                    {
                        // Rows are packed at four bytes a pixel: at a width of 100, row 2 starts
                        // at byte 800.
                        const auto* source = decoded.rgba.data() + (size_t) y * (size_t) decoded.width * 4;
                        for (int x = 0; x < decoded.width; ++x, source += 4)
                            pixels.setPixelColour (x, y,
                                juce::Colour (source[0], source[1], source[2], source[3]));
                    }
                }
            }

            juce::MessageManager::callAsync (
                [loader, file, image]
                {
                    if (auto* l = loader.get())
                        l->decoded (file, image);
                });
        });
    return {};
}

void PictureLoader::decoded (const juce::File& file, const juce::Image& image)
{
    // Stored before onReady, so a get() from the callback returns the picture.
    pictures[file.getFullPathName()] = image;
    if (image.isValid() && onReady)
        onReady (file);
}
} // namespace mirapp
