#include "platform/UnpackFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each step is relative to a folder opened without following links. The folders of the entry before
// stay open, so the next entry in the same folder opens nothing again.
namespace mirapp::platform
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

// The archive's own modes, whatever the umask: an installer may copy its files as they are into
// system folders that every user's DAW reads. The unpack folder itself lets nobody else in.
constexpr mode_t folderMode = 0755, executableMode = 0755, fileMode = 0644;

WriteResult resultOf (int error)
{
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return WriteResult::diskFull;
    if (error == EEXIST || error == ENOTDIR)
        return WriteResult::taken;
    if (error == ELOOP)
        return WriteResult::throughLink;
    if (error == ENAMETOOLONG)
        return WriteResult::badName;
    return WriteResult::failed;
}
} // namespace

NewFile::~NewFile()
{
    if (handle >= 0)
        ::close ((int) handle);
}

WriteResult NewFile::write (const void* data, size_t size, juce::int64 offset)
{
    for (size_t done = 0; done < size;)
    {
        const auto n = ::pwrite ((int) handle, static_cast<const char*> (data) + done, size - done,
            (off_t) offset + (off_t) done);
        if (n <= 0)
            return n < 0 ? resultOf (errno) : WriteResult::diskFull;
        done += (size_t) n;
    }
    return WriteResult::done;
}

WriteResult NewFile::finish()
{
    if (::close ((int) std::exchange (handle, -1)) != 0)
        return resultOf (errno) == WriteResult::diskFull ? WriteResult::diskFull : WriteResult::failed;
    return WriteResult::done;
}

struct UnpackFolder::Impl
{
    Descriptor root;
    juce::StringArray openNames;  // the folders below root that are open, outermost first
    std::vector<Descriptor> open; // their descriptors, same order

    /** The descriptor of the folder named by the first count parts, made when missing. */
    int folderOf (const juce::StringArray& parts, int count, int& error)
    {
        int same = 0;
        while (same < count && same < openNames.size() && openNames[same] == parts[same])
            ++same;
        openNames.removeRange (same, openNames.size());
        open.resize ((size_t) same);

        for (int i = same; i < count; ++i)
        {
            const auto parent = i == 0 ? root.fd : open.back().fd;
            const auto* name = parts[i].toRawUTF8();
            const bool made = ::mkdirat (parent, name, folderMode) == 0;
            if (! made && errno != EEXIST)
            {
                error = errno;
                return -1;
            }

            Descriptor next (::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.fd < 0)
            {
                error = errno;
                openNames.clear();
                open.clear();
                return -1;
            }
            if (made)
                ::fchmod (next.fd, folderMode);
            openNames.add (parts[i]);
            open.push_back (std::move (next));
        }

        return count == 0 ? root.fd : open[(size_t) count - 1].fd;
    }
};

UnpackFolder::UnpackFolder (const juce::File& folder)
    : impl (std::make_unique<Impl>())
{
    impl->root =
        Descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UnpackFolder::~UnpackFolder() = default;

bool UnpackFolder::isOpen() const
{
    return impl->root.fd >= 0;
}

bool UnpackFolder::keepsLinks()
{
    return true;
}

WriteResult UnpackFolder::makeFolder (const juce::StringArray& parts)
{
    int error = 0;
    return impl->folderOf (parts, parts.size(), error) < 0 ? resultOf (error) : WriteResult::done;
}

WriteResult UnpackFolder::makeFile (const juce::StringArray& parts, bool executable, NewFile& file)
{
    int error = 0;
    const auto parent = impl->folderOf (parts, parts.size() - 1, error);
    if (parent < 0)
        return resultOf (error);

    // A name that is already there (a link, or the same name twice) is never written through.
    const auto mode = executable ? executableMode : fileMode;
    const auto fd = ::openat (parent, parts[parts.size() - 1].toRawUTF8(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return resultOf (errno);
    ::fchmod (fd, mode);

    file = NewFile();
    file.handle = fd;
    return WriteResult::done;
}

WriteResult UnpackFolder::makeLink (const juce::StringArray& parts, const char* target)
{
    int error = 0;
    const auto parent = impl->folderOf (parts, parts.size() - 1, error);
    if (parent < 0)
        return resultOf (error);

    return ::symlinkat (target, parent, parts[parts.size() - 1].toRawUTF8()) != 0 ? resultOf (errno)
                                                                                  : WriteResult::done;
}
} // namespace mirapp::platform
