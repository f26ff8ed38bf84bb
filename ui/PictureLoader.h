#pragma once

#include "model/JobQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace mirapp
{
/** Decodes the product pictures the model keeps in the cache, off the message thread, once each,
    and holds them while it lives. */
class PictureLoader
{
public:
    PictureLoader() = default;
    ~PictureLoader();

    /** The picture in this file when it has been decoded; otherwise an invalid image, and the file
        is decoded in the background (onReady follows on the message thread). A file that is no
        usable picture stays an invalid image. */
    juce::Image get (const juce::File& file);

    /** Told on the message thread, with its file, whenever a picture has been decoded. */
    std::function<void (const juce::File&)> onReady;

private:
    void decoded (const juce::File& file, const juce::Image& image);

    std::map<juce::String, juce::Image> pictures; // by path; invalid while being decoded or unusable
    JobQueue decodeJobs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PictureLoader)
    JUCE_DECLARE_NON_COPYABLE (PictureLoader)
};
} // namespace mirapp
