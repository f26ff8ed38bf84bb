#include "installer/FileKind.h"

#include <algorithm>
#include <string_view>

namespace mirapp
{
FileKind fileKindOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return FileKind::other;

    unsigned char compound[8] {};
    if (in.read (compound, 8) == 8)
    {
        constexpr unsigned char signature[8] = { 0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1 };
        if (std::equal (compound, compound + 8, signature))
            return FileKind::windowsInstallerPackage;
    }
    in.setPosition (0);

    char start[4] {};
    if (in.read (start, 4) != 4)
        return FileKind::other;

    // A zip opens with a local file header, or is nothing but its end record.
    if (start[0] == 'P' && start[1] == 'K'
        && ((start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6)))
        return FileKind::zipArchive;

    const auto opens = [&start] (std::initializer_list<unsigned char> magic)
    { return std::equal (magic.begin(), magic.end(), reinterpret_cast<const unsigned char*> (start)); };
    // gzip, xz (whose magic's first four bytes are enough here), bzip2 and zstd.
    if (opens ({ 0x1f, 0x8b }) || opens ({ 0xfd, '7', 'z', 'X' }) || opens ({ 'B', 'Z', 'h' })
        || opens ({ 0x28, 0xb5, 0x2f, 0xfd }))
        return FileKind::tarArchive;

    if (start[0] != 'M' || start[1] != 'Z')
    {
        // A bare tar says so in its first header.
        char ustar[5] {};
        const bool tar =
            in.setPosition (257) && in.read (ustar, 5) == 5 && std::string_view (ustar, 5) == "ustar";
        return tar ? FileKind::tarArchive : FileKind::other;
    }

    // The DOS header says at 0x3c where the PE header is; it must lie within the file.
    if (! in.setPosition (0x3c))
        return FileKind::other;
    const auto peOffset = (juce::int64) (juce::uint32) in.readInt();
    if (peOffset < 4 || peOffset + 4 > in.getTotalLength() || ! in.setPosition (peOffset))
        return FileKind::other;

    char signature[4] {};
    if (in.read (signature, 4) != 4)
        return FileKind::other;
    return signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0
               ? FileKind::windowsProgram
               : FileKind::other;
}

bool isArchive (FileKind kind)
{
    return kind == FileKind::zipArchive || kind == FileKind::tarArchive;
}
} // namespace mirapp
