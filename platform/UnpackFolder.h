#pragma once

#include <juce_core/juce_core.h>

namespace mirapp::platform
{
/** What a step of writing into an unpack folder came to. */
enum class WriteResult
{
    done,
    /** The name is there already (the same name twice, or a file where a folder should be). */
    taken,
    /** A folder on the way is a link (or junction): nothing is written through it. */
    throughLink,
    /** A name this system cannot hold, or would read as something else. */
    badName,
    diskFull,
    failed
};

/** A file made new by UnpackFolder; writes go where they say. */
class NewFile
{
public:
    NewFile() = default;
    NewFile (NewFile&& other) noexcept
        : handle (std::exchange (other.handle, -1))
    {
    }
    NewFile& operator= (NewFile&& other) noexcept
    {
        std::swap (handle, other.handle);
        return *this;
    }
    ~NewFile();

    bool isOpen() const { return handle != -1; }
    WriteResult write (const void* data, size_t size, juce::int64 offset);
    /** Closes the file; some file systems only report a full disk here. */
    WriteResult finish();

private:
    friend class UnpackFolder;
    // A descriptor on Linux, a HANDLE on Windows; -1 when none is open.
    std::intptr_t handle = -1;

    JUCE_DECLARE_NON_COPYABLE (NewFile)
};

/** The folder an archive is unpacked into. Every step is taken below it, a part at a time, never
    through a link and never onto a name that is there already. Each system has one source file
    that implements it. */
class UnpackFolder
{
public:
    /** Opens an existing folder. */
    explicit UnpackFolder (const juce::File& folder);
    ~UnpackFolder();

    bool isOpen() const;

    /** Whether links stay links here; where they do not, an archive with a link is refused. */
    static bool keepsLinks();

    /** Makes the folder named by parts, and any missing folder above it. */
    WriteResult makeFolder (const juce::StringArray& parts);

    /** Makes a new, empty file named by parts (missing folders above it are made too). */
    WriteResult makeFile (const juce::StringArray& parts, bool executable, NewFile& file);

    /** Makes a link named by parts that points at target, which the caller has checked. */
    WriteResult makeLink (const juce::StringArray& parts, const char* target);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (UnpackFolder)
};
} // namespace mirapp::platform
