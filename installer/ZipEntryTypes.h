#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** True when the zip's central directory marks an entry as made on Unix with a type that is neither
    a file, a folder nor a link: a pipe, a device or a socket. Read from the directory itself,
    because libarchive hands some of those over as empty regular files. False when the directory
    cannot be found or read: the unpacking itself judges such an archive. */
bool zipHoldsSpecialEntry (const juce::File& archive);
} // namespace mirapp
