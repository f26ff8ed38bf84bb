/*
 * Unpacks a zip in two passes: the first refuses the archive by its entry count and names, the
 * second creates folders and files in entry order through one shared buffer. Bytes are totalled
 * across the entries and held against a single limit. The first failure ends the run with its
 * message.
 */
#include "installer/Unpacker.h"

// JUCE's zip reader, for systems without libarchive. It checks no CRC and reads at most 65,535
// entries; it cannot write a link, so every link is refused.
namespace mirapp
{
juce::String unpackArchive (const juce::File& archive, const juce::File& folder, const UnpackLimits& limits)
{
    juce::ZipFile zip (archive);

    if (zip.getNumEntries() == 0)
        return unpackMessage::notAZip;

    if (zip.getNumEntries() > limits.maxEntries)
        return unpackMessage::tooLarge;

    // Every name is checked before anything is written.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto* entry = zip.getEntry (i); ! staysInside (entry->filename) || entry->isSymbolicLink)
            return unpackMessage::outside;

    // With the default limits a 10 MB archive may unpack to 1000 MB; from about 172 MB on, the
    // fixed 16 GiB is the smaller bound.
    const auto byteLimit = juce::jmin (limits.maxBytes, archive.getSize() * limits.maxTimesArchiveSize);
    juce::int64 written = 0;
    juce::HeapBlock<char> buffer (65536);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto target = folder.getChildFile (entry->filename.replaceCharacter ('\\', '/'));

        if (entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\'))
        {
            if (target.createDirectory().failed())
                return unpackMessage::diskFull;
            continue;
        }

        // A file already there, even one from an earlier entry of the same name, ends the run: the
        // output stream below would append to it.
        if (target.getParentDirectory().createDirectory().failed() || target.exists())
            return unpackMessage::outside;

        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        if (in == nullptr)
            return unpackMessage::damaged;

        juce::FileOutputStream out (target);
        if (! out.openedOk())
            return unpackMessage::diskFull;

        juce::int64 entryBytes = 0;
        for (;;)
        {
            const auto count = in->read (buffer.get(), 65536);
            if (count <= 0)
                break;

            entryBytes += count;
            written += count;
            if (written > byteLimit)
                return unpackMessage::tooLarge;

            if (! out.write (buffer.get(), (size_t) count))
                return unpackMessage::diskFull;
        }

        out.flush();
        if (out.getStatus().failed())
            return unpackMessage::diskFull;

        // A read error ends the loop just as the end of the data does, so only this count tells a
        // short entry from a whole one.
        if (entryBytes != (juce::int64) entry->uncompressedSize)
            return unpackMessage::damaged;
    }

    return {};
}
} // namespace mirapp
