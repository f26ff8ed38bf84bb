#include "installer/Unpacker.h"
#include "installer/ZipEntryTypes.h"
#include "platform/ArchiveLibrary.h"
#include "platform/UnpackFolder.h"
#include "store/CurrentJob.h"
#include "store/DiskSpace.h"

// libarchive reads the zip (CRC-32 of every entry, zip64); the files are written through the
// platform's unpack folder, which never writes through a link.
namespace mirapp
{
namespace
{
using platform::WriteResult;

/** Reached only once unpackArchive has found the calls. */
const platform::ArchiveCalls& calls()
{
    return *platform::archiveCalls();
}

juce::String failureFor (WriteResult result)
{
    switch (result)
    {
        case WriteResult::done:
            return {};
        case WriteResult::taken:
            return unpackMessage::sameName;
        case WriteResult::badName:
            return unpackMessage::badName;
        case WriteResult::throughLink:
            return unpackMessage::outside;
        case WriteResult::diskFull:
            return unpackMessage::diskFull;
        case WriteResult::failed:
            break;
    }
    return unpackMessage::damaged;
}

/** Copies the entry's data into the new file; every write is checked. */
juce::String writeData (archive* reader, platform::NewFile& file, juce::int64& written, juce::int64 byteLimit,
    const std::function<bool()>& stopAsked)
{
    for (;;)
    {
        if (stopAsked())
            return unpackMessage::cancelled;

        const void* data = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const auto read = calls().archive_read_data_block (reader, &data, &size, &offset);

        if (read == ARCHIVE_EOF)
            return {};

        // A warning too: a bad CRC is reported as one.
        if (read != ARCHIVE_OK)
            return unpackMessage::damaged;

        written += (juce::int64) size;
        if (written > byteLimit)
            return unpackMessage::tooLarge;

        if (const auto result = file.write (data, size, offset); result != WriteResult::done)
            return result == WriteResult::diskFull ? unpackMessage::diskFull : unpackMessage::damaged;
    }
}
/** What the archive's central directory says its entries hold together, or -1 when it cannot
    be read that far. */
juce::int64 announcedSize (const juce::File& archiveFile)
{
    std::unique_ptr<archive, decltype (&::archive_read_free)> reader (calls().archive_read_new(),
        calls().archive_read_free);
    calls().archive_read_support_format_zip_seekable (reader.get());
    if (calls().archive_read_open_filename (reader.get(), archiveFile.getFullPathName().toRawUTF8(), 65536)
        != ARCHIVE_OK)
        return -1;

    juce::int64 total = 0;
    archive_entry* entry = nullptr;
    while (calls().archive_read_next_header (reader.get(), &entry) == ARCHIVE_OK)
        if (calls().archive_entry_size_is_set (entry) && calls().archive_entry_size (entry) > 0)
            total += juce::jmin ((juce::int64) calls().archive_entry_size (entry), (juce::int64) 1 << 48);
    return total;
}
} // namespace

juce::String unpackArchive (const juce::File& archiveFile, const juce::File& folder,
    const UnpackLimits& limits, const std::function<bool()>& shouldStop)
{
    const std::function<bool()> stopAsked = [&shouldStop]
    { return currentJobShouldExit() || (shouldStop && shouldStop()); };

    if (platform::archiveCalls() == nullptr)
        return unpackMessage::noReader;

    std::unique_ptr<archive, decltype (&::archive_read_free)> reader (calls().archive_read_new(),
        calls().archive_read_free);
    // Only the reader that goes by the central directory: the streaming one would take a zip cut
    // after a whole entry for a complete one.
    calls().archive_read_support_format_zip_seekable (reader.get());

    if (calls().archive_read_open_filename (reader.get(), archiveFile.getFullPathName().toRawUTF8(), 65536)
        != ARCHIVE_OK)
        return unpackMessage::notAZip;

    platform::UnpackFolder target (folder);
    if (! target.isOpen())
        return unpackMessage::diskFull;

    const auto byteLimit = juce::jmin (limits.maxBytes, archiveFile.getSize() * limits.maxTimesArchiveSize);

    // Nothing is written when the disk cannot hold what the archive says it unpacks to. (What it
    // really unpacks to is counted as it comes, against byteLimit.)
    const auto announced = announcedSize (archiveFile);
    if (announced > byteLimit)
        return unpackMessage::tooLarge;
    if (zipHoldsSpecialEntry (archiveFile))
        return unpackMessage::specialFile;
    if (const auto shortage = spaceShortage (folder, announced, "unpacking"); shortage.isNotEmpty())
        return shortage;
    juce::int64 written = 0;
    int entries = 0;

    for (;;)
    {
        if (stopAsked())
            return unpackMessage::cancelled;

        archive_entry* entry = nullptr;
        const auto next = calls().archive_read_next_header (reader.get(), &entry);

        if (next == ARCHIVE_EOF)
            return entries > 0 ? juce::String() : juce::String (unpackMessage::notAZip);

        // Any warning counts: an archive that does not read cleanly is not run.
        if (next != ARCHIVE_OK)
            return entries == 0 ? unpackMessage::notAZip : unpackMessage::damaged;

        if (++entries > limits.maxEntries)
            return unpackMessage::tooLarge;

        const auto* rawPath = calls().archive_entry_pathname_utf8 (entry);
        const juce::String path = juce::CharPointer_UTF8 (rawPath != nullptr ? rawPath : "");
        const auto type = calls().archive_entry_filetype (entry);

        // A zip cannot carry hard links; devices, pipes and sockets have no place in an installer.
        if (! staysInside (path) || calls().archive_entry_hardlink (entry) != nullptr)
            return unpackMessage::outside;
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            return unpackMessage::specialFile;

        auto parts = juce::StringArray::fromTokens (path.replaceCharacter ('\\', '/'), "/", "");
        parts.removeEmptyStrings();
        parts.removeString (".");
        if (parts.isEmpty())
            continue;

        // Bounded paths keep every later walk, and deleting the folder, within the system's limits.
        if (parts.size() > limits.maxPathParts || (int) path.getNumBytesAsUTF8() > limits.maxPathBytes)
            return unpackMessage::tooDeep;

        auto result = WriteResult::done;
        if (type == AE_IFDIR)
        {
            result = target.makeFolder (parts);
        }
        else if (type == AE_IFLNK)
        {
            const auto* linkTarget = calls().archive_entry_symlink_utf8 (entry);
            if (! platform::UnpackFolder::keepsLinks() || linkTarget == nullptr
                || ! linkStaysInside (path, juce::CharPointer_UTF8 (linkTarget)))
                return unpackMessage::outside;
            result = target.makeLink (parts, linkTarget);
        }
        else
        {
            platform::NewFile file;
            result = target.makeFile (parts, (calls().archive_entry_perm (entry) & 0111) != 0, file);
            if (result == WriteResult::done)
            {
                if (const auto failure = writeData (reader.get(), file, written, byteLimit, stopAsked);
                    failure.isNotEmpty())
                    return failure;

                if (const auto closed = file.finish(); closed != WriteResult::done)
                    return closed == WriteResult::diskFull ? unpackMessage::diskFull : unpackMessage::damaged;
            }
        }

        if (result != WriteResult::done)
            return failureFor (result);
    }
}
} // namespace mirapp
