#include "installer/Unpacker.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// libarchive reads the zip (CRC-32 of every entry, zip64); the files are written here, each step
// relative to a folder opened without following links, so no write can pass through a link.
namespace mirapp
{
namespace
{
struct Descriptor
{
    explicit Descriptor (int value = -1)
        : fd (value)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (Descriptor&& other) noexcept
        : fd (std::exchange (other.fd, -1))
    {
    }
    Descriptor& operator= (Descriptor&& other) noexcept
    {
        std::swap (fd, other.fd);
        return *this;
    }

    int fd;
};

bool meansDiskFull (int code)
{
    return code == ENOSPC || code == EFBIG || code == EDQUOT;
}

/** Opens (creating it when missing) the folder that holds the entry's last part, one part at a
    time and never through a link. Returns -1 when a part is a link or no folder. */
Descriptor openParent (int root, const juce::StringArray& parts, int& error)
{
    Descriptor current (::dup (root));

    for (int i = 0; i < parts.size() - 1; ++i)
    {
        const auto* name = parts[i].toRawUTF8();
        if (::mkdirat (current.fd, name, 0755) != 0 && errno != EEXIST)
        {
            error = errno;
            return Descriptor();
        }

        Descriptor next (::openat (current.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0)
        {
            error = errno;
            return Descriptor();
        }
        current = std::move (next);
    }

    return current;
}

juce::String failureFor (int error)
{
    return meansDiskFull (error) ? unpackMessage::diskFull : unpackMessage::outside;
}

/** Copies the entry's data into the new file; every write is checked. */
juce::String writeData (archive* reader, int file, juce::int64& written, juce::int64 byteLimit)
{
    for (;;)
    {
        const void* data = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const auto read = archive_read_data_block (reader, &data, &size, &offset);

        if (read == ARCHIVE_EOF)
            return {};

        // A warning too: a bad CRC is reported as one.
        if (read != ARCHIVE_OK)
            return unpackMessage::damaged;

        written += (juce::int64) size;
        if (written > byteLimit)
            return unpackMessage::tooLarge;

        for (size_t done = 0; done < size;)
        {
            const auto n =
                ::pwrite (file, static_cast<const char*> (data) + done, size - done, offset + (off_t) done);
            if (n <= 0)
                return n < 0 && ! meansDiskFull (errno) ? unpackMessage::damaged : unpackMessage::diskFull;
            done += (size_t) n;
        }
    }
}
} // namespace

juce::String unpackArchive (const juce::File& archiveFile, const juce::File& folder,
    const UnpackLimits& limits)
{
    std::unique_ptr<archive, decltype (&archive_read_free)> reader (archive_read_new(), &archive_read_free);
    // Only the reader that goes by the central directory: the streaming one would take a zip cut
    // after a whole entry for a complete one.
    archive_read_support_format_zip_seekable (reader.get());

    if (archive_read_open_filename (reader.get(), archiveFile.getFullPathName().toRawUTF8(), 65536)
        != ARCHIVE_OK)
        return unpackMessage::notAZip;

    const Descriptor root (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0)
        return unpackMessage::diskFull;

    const auto byteLimit = juce::jmin (limits.maxBytes, archiveFile.getSize() * limits.maxTimesArchiveSize);
    juce::int64 written = 0;
    int entries = 0;

    for (;;)
    {
        archive_entry* entry = nullptr;
        const auto next = archive_read_next_header (reader.get(), &entry);

        if (next == ARCHIVE_EOF)
            return entries > 0 ? juce::String() : juce::String (unpackMessage::notAZip);

        // Any warning counts: an archive that does not read cleanly is not run.
        if (next != ARCHIVE_OK)
            return entries == 0 ? unpackMessage::notAZip : unpackMessage::damaged;

        if (++entries > limits.maxEntries)
            return unpackMessage::tooLarge;

        const auto* rawPath = archive_entry_pathname_utf8 (entry);
        const juce::String path = juce::CharPointer_UTF8 (rawPath != nullptr ? rawPath : "");
        const auto type = archive_entry_filetype (entry);

        // A zip cannot carry hard links; devices, pipes and sockets have no place in an installer.
        if (! staysInside (path) || archive_entry_hardlink (entry) != nullptr
            || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK))
            return unpackMessage::outside;

        auto parts = juce::StringArray::fromTokens (path.replaceCharacter ('\\', '/'), "/", "");
        parts.removeEmptyStrings();
        parts.removeString (".");
        if (parts.isEmpty())
            continue;

        int error = 0;
        const auto parent = openParent (root.fd, parts, error);
        if (parent.fd < 0)
            return failureFor (error);

        const auto* name = parts[parts.size() - 1].toRawUTF8();

        if (type == AE_IFDIR)
        {
            if (::mkdirat (parent.fd, name, 0755) != 0 && errno != EEXIST)
                return failureFor (errno);
        }
        else if (type == AE_IFLNK)
        {
            const auto* target = archive_entry_symlink_utf8 (entry);
            if (target == nullptr || ! linkStaysInside (path, juce::CharPointer_UTF8 (target)))
                return unpackMessage::outside;
            if (::symlinkat (target, parent.fd, name) != 0)
                return failureFor (errno);
        }
        else
        {
            // A name that is already there (a link, or the same name twice) is never written through.
            const auto mode = (archive_entry_perm (entry) & 0111) != 0 ? 0755 : 0644;
            Descriptor file (
                ::openat (parent.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (file.fd < 0)
                return failureFor (errno);

            if (const auto failure = writeData (reader.get(), file.fd, written, byteLimit);
                failure.isNotEmpty())
                return failure;

            // Some file systems only report a full disk when the file is closed.
            if (::close (std::exchange (file.fd, -1)) != 0)
                return meansDiskFull (errno) ? unpackMessage::diskFull : unpackMessage::damaged;
        }
    }
}
} // namespace mirapp
