#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A regular file opened for reading from inside a folder: never through a link that leads out of
    it, never a pipe, device or folder, so nothing outside the folder is served or read and nothing
    blocks. */
class FileInFolder
{
public:
    /** Opens relativePath (separated by "/") below folder. */
    FileInFolder (const juce::File& folder, const juce::String& relativePath);
    ~FileInFolder();

    FileInFolder (const FileInFolder&) = delete;
    FileInFolder& operator= (const FileInFolder&) = delete;

    bool isOpen() const { return fd >= 0; }
    /** Why it is not open: "is not there", "leads out of the folder through a link", "is not a
        regular file". */
    const juce::String& problem() const { return why; }
    juce::int64 size() const { return bytes; }

    /** Up to size bytes from offset; the count read, 0 at the end, -1 on failure. */
    ssize_t readAt (void* into, size_t size, juce::int64 offset) const;

    /** The SHA-256 of the whole file in lower-case hex, read in pieces; empty when it cannot be read. */
    juce::String sha256() const;

    /** The whole file when it is at most maxBytes; false otherwise. */
    bool readWhole (juce::MemoryBlock& into, juce::int64 maxBytes) const;

private:
    int fd = -1;
    juce::int64 bytes = 0;
    juce::String why;
};

/** Every link below folder, at any depth, that leads out of it (or nowhere), as paths relative to it. */
juce::StringArray linksLeadingOut (const juce::File& folder);
