#include "data/DiskSpace.h"
#include "installer/FileKind.h"
#include "installer/Unpacker.h"
#include "installer/ZipEntryTypes.h"
#include "platform/ArchiveLibrary.h"
#include "platform/UnpackFolder.h"
#include "transfer/CurrentJob.h"

#include <algorithm>

// libarchive reads the zip (CRC-32 of every entry, zip64) or the tar (through its compressor's own
// checks); the files are written through the platform's unpack folder, which never writes through a
// link.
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

using Reader = std::unique_ptr<archive, decltype (&::archive_read_free)>;

/** A reader for an archive of the kind, opened; null when it cannot be read as one. A zip is read
    only by its central directory: the streaming reader would take a zip cut after a whole entry
    for a complete one. A tar is read through the compressors libarchive has built in: one it
    would hand to an outside program instead is left out, so unpacking never runs one. */
Reader openReader (const juce::File& archiveFile, FileKind kind)
{
    Reader reader (calls().archive_read_new(), calls().archive_read_free);
    if (kind == FileKind::zipArchive)
    {
        calls().archive_read_support_format_zip_seekable (reader.get());
    }
    else
    {
        calls().archive_read_support_format_tar (reader.get());
        for (const auto support :
            { calls().archive_read_support_filter_gzip, calls().archive_read_support_filter_xz,
                calls().archive_read_support_filter_bzip2, calls().archive_read_support_filter_zstd })
        {
            const Reader trial (calls().archive_read_new(), calls().archive_read_free);
            if (support (trial.get()) == ARCHIVE_OK)
                support (reader.get());
        }
    }
    if (calls().archive_read_open_filename (reader.get(), archiveFile.getFullPathName().toRawUTF8(), 65536)
        != ARCHIVE_OK)
        return Reader (nullptr, calls().archive_read_free);
    return reader;
}

/** Whether the file ends in a tar's two closing blocks: without them a bare tar cut where an
    entry ends reads as a whole one. (A compressor's stream knows its own end.) */
bool endsInClosingBlocks (const juce::File& file)
{
    juce::FileInputStream in (file);
    char end[1024] {};
    if (! in.openedOk() || in.getTotalLength() < 2048 || ! in.setPosition (in.getTotalLength() - 1024)
        || in.read (end, 1024) != 1024)
        return false;
    return std::all_of (std::begin (end), std::end (end), [] (char byte) { return byte == 0; });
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
/** What the archive's entries say they hold together (a zip's central directory, a tar's
    headers), or -1 when it cannot be read that far. Reading stops once past limit: a compressed
    tar is read through to reach each header. */
juce::int64 announcedSize (const juce::File& archiveFile, FileKind kind, juce::int64 limit,
    const std::function<bool()>& stopAsked)
{
    const auto reader = openReader (archiveFile, kind);
    if (reader == nullptr)
        return -1;

    juce::int64 total = 0;
    archive_entry* entry = nullptr;
    while (total <= limit && ! stopAsked()
           && calls().archive_read_next_header (reader.get(), &entry) == ARCHIVE_OK)
        if (calls().archive_entry_size_is_set (entry) && calls().archive_entry_size (entry) > 0)
            total += juce::jmin ((juce::int64) calls().archive_entry_size (entry), (juce::int64) 1 << 48);
    return total;
}
} // namespace

namespace
{
/** Why the archive may not be unpacked at all, before anything is written in the folder: more than
    the limit or the disk can hold, a zip's special entry. Empty when it may. */
juce::String refusedBeforeWriting (const juce::File& archiveFile, FileKind kind, const juce::File& folder,
    juce::int64 byteLimit, const std::function<bool()>& stopAsked)
{
    // Nothing is written when the disk cannot hold what the archive says it unpacks to. (What it
    // really unpacks to is counted as it comes, against byteLimit.)
    const auto announced = announcedSize (archiveFile, kind, byteLimit, stopAsked);
    if (stopAsked())
        return unpackMessage::cancelled;
    if (announced > byteLimit)
        return unpackMessage::tooLarge;
    if (kind == FileKind::zipArchive && zipHoldsSpecialEntry (archiveFile))
        return unpackMessage::specialFile;
    return spaceShortage (folder, announced, "unpacking");
}

/** Writes one entry below the unpack folder: a folder, a link that stays inside, or a file with its
    data (written counts what all files brought, against byteLimit). Empty when it was written or
    when it names the folder itself; else the sentence. */
juce::String writeEntry (archive* reader, archive_entry* entry, platform::UnpackFolder& target,
    const UnpackLimits& limits, juce::int64& written, juce::int64 byteLimit,
    const std::function<bool()>& stopAsked)
{
    const auto* rawPath = calls().archive_entry_pathname_utf8 (entry);
    const juce::String path = juce::CharPointer_UTF8 (rawPath != nullptr ? rawPath : "");
    const auto type = calls().archive_entry_filetype (entry);

    // A zip cannot carry hard links, and a tar's have no place in an installer, as devices, pipes
    // and sockets have none.
    if (! staysInside (path))
        return unpackMessage::outside;
    if (const auto* linked = calls().archive_entry_hardlink (entry); linked != nullptr)
        return staysInside (juce::CharPointer_UTF8 (linked)) ? unpackMessage::specialFile
                                                             : unpackMessage::outside;
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
        return unpackMessage::specialFile;

    auto parts = partsOf (path);
    parts.removeEmptyStrings();
    parts.removeString (".");
    if (parts.isEmpty())
        return {};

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
            if (const auto failure = writeData (reader, file, written, byteLimit, stopAsked);
                failure.isNotEmpty())
                return failure;
            if (const auto closed = file.finish(); closed != WriteResult::done)
                return closed == WriteResult::diskFull ? unpackMessage::diskFull : unpackMessage::damaged;
        }
    }
    return result == WriteResult::done ? juce::String() : failureFor (result);
}
} // namespace

juce::String unpackArchive (const juce::File& archiveFile, const juce::File& folder,
    const UnpackLimits& limits, const std::function<bool()>& shouldStop)
{
    const std::function<bool()> stopAsked = [&shouldStop]
    { return currentJobShouldExit() || (shouldStop && shouldStop()); };

    if (platform::archiveCalls() == nullptr)
        return unpackMessage::noReader;

    const auto kind =
        fileKindOf (archiveFile) == FileKind::tarArchive ? FileKind::tarArchive : FileKind::zipArchive;
    const auto notOne = kind == FileKind::tarArchive ? unpackMessage::notATar : unpackMessage::notAZip;
    const auto reader = openReader (archiveFile, kind);
    if (reader == nullptr)
        return notOne;

    if (kind == FileKind::tarArchive && calls().archive_filter_code (reader.get(), 0) == ARCHIVE_FILTER_NONE
        && ! endsInClosingBlocks (archiveFile))
        return unpackMessage::damaged;

    platform::UnpackFolder target (folder);
    if (! target.isOpen())
        return unpackMessage::diskFull;

    const auto byteLimit = juce::jmin (limits.maxBytes, archiveFile.getSize() * limits.maxTimesArchiveSize);
    if (const auto refused = refusedBeforeWriting (archiveFile, kind, folder, byteLimit, stopAsked);
        refused.isNotEmpty())
        return refused;

    juce::int64 written = 0;
    for (int entries = 0;;)
    {
        if (stopAsked())
            return unpackMessage::cancelled;

        archive_entry* entry = nullptr;
        const auto next = calls().archive_read_next_header (reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            return entries > 0 ? juce::String() : juce::String (notOne);

        // Any warning counts: an archive that does not read cleanly is not run.
        if (next != ARCHIVE_OK)
            return entries == 0 ? notOne : unpackMessage::damaged;
        if (++entries > limits.maxEntries)
            return unpackMessage::tooLarge;

        if (const auto failure =
                writeEntry (reader.get(), entry, target, limits, written, byteLimit, stopAsked);
            failure.isNotEmpty())
            return failure;
    }
}
} // namespace mirapp
