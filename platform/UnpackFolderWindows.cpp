#include "platform/UnpackFolder.h"

#include <windows.h>

// Windows has no descriptor-relative calls, so each step goes by the whole path below the folder,
// which the app made new and only its user can write: a folder on the way that turns out to be a
// link or junction (a reparse point) refuses the entry, files are only ever made new, and links
// are never made, so an archive with one is refused.
namespace mirapp::platform
{
namespace
{
WriteResult resultOf (DWORD error)
{
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
        return WriteResult::diskFull;
    if (error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE)
        return WriteResult::badName;
    // A file where a folder should be, or a folder where a file should be.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_DIRECTORY
        || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED)
        return WriteResult::taken;
    return WriteResult::failed;
}

/** A name Windows would read as something else: a stream ("a:b"), a device ("NUL", "COM1.txt"),
    or one whose trailing dots or spaces Windows drops. */
bool isPlainName (const juce::String& name)
{
    // NTFS holds at most 255 UTF-16 units a name.
    if (name.isEmpty() || name.containsAnyOf ("<>:\"|?*/\\") || name.endsWithChar ('.')
        || name.endsWithChar (' ')
        || juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) > 510)
        return false;
    for (auto c : name)
        if (c < 32)
            return false;

    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    for (const auto* device : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" })
        if (stem == device)
            return false;
    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && juce::CharacterFunctions::isDigit (stem[3]))
        return false;
    return true;
}

bool isReparsePoint (const juce::String& path)
{
    const auto attributes = ::GetFileAttributesW (path.toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isRealFolder (const juce::String& path)
{
    const auto attributes = ::GetFileAttributesW (path.toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
           && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}
} // namespace

NewFile::~NewFile()
{
    if (handle != -1)
        ::CloseHandle ((HANDLE) handle);
}

WriteResult NewFile::write (const void* data, size_t size, juce::int64 offset)
{
    for (size_t done = 0; done < size;)
    {
        OVERLAPPED at {};
        const auto position = (ULONGLONG) offset + done;
        at.Offset = (DWORD) (position & 0xffffffffu);
        at.OffsetHigh = (DWORD) (position >> 32);
        const auto chunk = (DWORD) juce::jmin (size - done, (size_t) 1 << 30);
        DWORD written = 0;
        if (! ::WriteFile ((HANDLE) handle, static_cast<const char*> (data) + done, chunk, &written, &at))
            return resultOf (::GetLastError()) == WriteResult::diskFull ? WriteResult::diskFull
                                                                        : WriteResult::failed;
        if (written == 0)
            return WriteResult::diskFull;
        done += written;
    }
    return WriteResult::done;
}

WriteResult NewFile::finish()
{
    const auto flushed = ::FlushFileBuffers ((HANDLE) handle);
    const auto error = ::GetLastError();
    ::CloseHandle ((HANDLE) std::exchange (handle, -1));
    if (! flushed)
        return resultOf (error) == WriteResult::diskFull ? WriteResult::diskFull : WriteResult::failed;
    return WriteResult::done;
}

struct UnpackFolder::Impl
{
    juce::String root;
    juce::String lastFolder; // the folder the entry before ended in, known to be a real one

    /** The path of the folder named by the first count parts, made when missing; empty when a part
        cannot be a folder here. */
    juce::String folderOf (const juce::StringArray& parts, int count, WriteResult& result)
    {
        auto path = root;
        for (int i = 0; i < count; ++i)
        {
            if (! isPlainName (parts[i]))
            {
                result = WriteResult::badName;
                return {};
            }
            path << "\\" << parts[i];
        }
        if (path == lastFolder)
            return path;

        path = root;
        for (int i = 0; i < count; ++i)
        {
            path << "\\" << parts[i];
            if (! ::CreateDirectoryW (path.toWideCharPointer(), nullptr))
            {
                const auto error = ::GetLastError();
                if (error != ERROR_ALREADY_EXISTS)
                {
                    result = resultOf (error);
                    return {};
                }
            }
            if (! isRealFolder (path))
            {
                result = isReparsePoint (path) ? WriteResult::throughLink : WriteResult::taken;
                return {};
            }
        }
        lastFolder = path;
        return path;
    }
};

UnpackFolder::UnpackFolder (const juce::File& folder)
    : impl (std::make_unique<Impl>())
{
    // The long-path form, so that deep archives are not cut short at 260 characters.
    if (isRealFolder (folder.getFullPathName()))
        impl->root = "\\\\?\\" + folder.getFullPathName();
}

UnpackFolder::~UnpackFolder() = default;

bool UnpackFolder::isOpen() const
{
    return impl->root.isNotEmpty();
}

bool UnpackFolder::keepsLinks()
{
    return false;
}

WriteResult UnpackFolder::makeFolder (const juce::StringArray& parts)
{
    auto result = WriteResult::done;
    impl->folderOf (parts, parts.size(), result);
    return result;
}

WriteResult UnpackFolder::makeFile (const juce::StringArray& parts, bool, NewFile& file)
{
    auto result = WriteResult::done;
    const auto parent = impl->folderOf (parts, parts.size() - 1, result);
    if (parent.isEmpty())
        return result;

    const auto& name = parts[parts.size() - 1];
    if (! isPlainName (name))
        return WriteResult::badName;

    // CREATE_NEW: a name that is already there (the same name twice) is never written through.
    const auto handle = ::CreateFileW ((parent + "\\" + name).toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return resultOf (::GetLastError());

    file = NewFile();
    file.handle = (std::intptr_t) handle;
    return WriteResult::done;
}

WriteResult UnpackFolder::makeLink (const juce::StringArray&, const char*)
{
    return WriteResult::throughLink;
}
} // namespace mirapp::platform
