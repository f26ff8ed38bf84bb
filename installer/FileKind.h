#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What a downloaded file is, told by its bytes, whatever its name says. */
enum class FileKind
{
    zipArchive,              // starts with a zip's local header or is an empty zip
    tarArchive,              // a tar archive, or what gzip, xz, bzip2 or zstd compressed (a tar, once read)
    windowsProgram,          // a PE image: "MZ", and the header it points to starts with "PE\0\0"
    windowsInstallerPackage, // a compound file, as every MSI package is
    other
};

/** Reads the first bytes of the file (and the PE header's place, when it has "MZ"). A file that
    cannot be read is other. */
FileKind fileKindOf (const juce::File& file);

/** Whether a file of the kind is an archive that is unpacked to find the installer in it. */
bool isArchive (FileKind kind);
} // namespace mirapp
