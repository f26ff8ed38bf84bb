/*
 * Opens regular files below a folder, reads them by position, and lists the links below a folder
 * that lead out of it. The constructor does all the checking: it compares the fully resolved path
 * with the fully resolved folder, opens the file and keeps the descriptor, or leaves a reason in
 * why. The reading methods share that descriptor through pread, which moves no common file
 * position, so they can be called in any order and repeated.
 */
#include "FileInFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The path with every link resolved, or empty when some part of it is not there. */
std::string resolved (const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath (path.c_str(), buffer) != nullptr ? std::string (buffer) : std::string();
}

bool inside (const std::string& path, const std::string& root)
{
    // The slash after the root tells a child from a sibling: with the root /a/files, /a/files/x
    // passes, while /a/files2/x and the root itself do not.
    return path.size() > root.size() && path.compare (0, root.size(), root) == 0 && path[root.size()] == '/';
}
} // namespace

FileInFolder::FileInFolder (const juce::File& folder, const juce::String& relativePath)
{
    const auto root = resolved (folder.getFullPathName().toStdString());
    const auto asked = folder.getFullPathName().toStdString() + "/" + relativePath.toStdString();
    struct stat seen
    {
    };
    // lstat looks at the link itself, so a link whose target is missing counts as being there and
    // gets the answer about links below.
    if (root.empty() || relativePath.isEmpty() || ::lstat (asked.c_str(), &seen) != 0)
    {
        why = "is not there";
        return;
    }

    const auto path = resolved (asked);
    if (path.empty() || ! inside (path, root))
    {
        why = "leads out of the folder through a link";
        return;
    }

    // Without blocking: a pipe in a file's place would hold the open until someone writes to it.
    const int opened = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat info
    {
    };
    // A folder can be opened for reading too, so the kind is asked of the opened descriptor, which
    // must be closed again on refusal.
    if (opened < 0 || ::fstat (opened, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        if (opened >= 0)
            ::close (opened);
        why = "is not a regular file";
        return;
    }
    fd = opened;
    bytes = (juce::int64) info.st_size;
}

FileInFolder::~FileInFolder()
{
    if (fd >= 0)
        ::close (fd);
}

ssize_t FileInFolder::readAt (void* into, size_t size, juce::int64 offset) const
{
    for (;;)
    {
        const auto got = ::pread (fd, into, size, (off_t) offset);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

juce::String FileInFolder::sha256() const
{
    if (fd < 0)
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<unsigned char> buffer (1 << 16);
    for (juce::int64 offset = 0;;)
    {
        const auto got = readAt (buffer.data(), buffer.size(), offset);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        crypto_hash_sha256_update (&state, buffer.data(), (size_t) got);
        offset += got;
    }
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, hash);
    return juce::String::toHexString (hash, (int) sizeof (hash), 0);
}

bool FileInFolder::readWhole (juce::MemoryBlock& into, juce::int64 maxBytes) const
{
    into.reset();
    if (fd < 0 || bytes > maxBytes)
        return false;
    into.setSize ((size_t) bytes);
    for (juce::int64 done = 0; done < bytes;)
    {
        const auto got = readAt (static_cast<char*> (into.getData()) + done, (size_t) (bytes - done), done);
        if (got <= 0)
        {
            // A file that became shorter after its size was taken gives 0 before bytes is reached;
            // the part already read is dropped, so the caller never takes it for the whole.
            into.reset();
            return false;
        }
        done += got;
    }
    return true;
}

juce::StringArray linksLeadingOut (const juce::File& folder)
{
    juce::StringArray out;
    const auto root = resolved (folder.getFullPathName().toStdString());
    if (root.empty())
        return out;

    std::error_code error;
    // By default the iterator does not enter linked folders: a link is tested as an entry, and
    // links in a circle cannot trap the walk.
    for (auto it = std::filesystem::recursive_directory_iterator (root, error);
         ! error && it != std::filesystem::recursive_directory_iterator(); it.increment (error))
    {
        if (! it->is_symlink (error))
            continue;
        const auto target = resolved (it->path().string());
        if (target.empty() || ! inside (target, root))
            out.add (juce::String (it->path().lexically_relative (root).string()));
    }
    out.sort (false);
    return out;
}
