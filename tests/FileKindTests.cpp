// A download is an archive or a program by its bytes, not by its name.

#include "Installers.h"
#include "TestFolders.h"
#include "installer/FileKind.h"
#include "installer/InstallerNaming.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace
{
// The smallest shape of a PE image's start: "MZ", the PE header's offset at 0x3c, and the header
// (the signature) there when it fits in length bytes.
std::string peStart (juce::uint32 headerAt, size_t length,
    const std::string& signature = std::string ("PE\0\0", 4))
{
    std::string bytes (std::max<size_t> (length, 0x40), '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        bytes[0x3c + (size_t) i] = (char) ((headerAt >> (8 * i)) & 0xff);
    if ((size_t) headerAt + signature.size() <= bytes.size())
        bytes.replace (headerAt, signature.size(), signature);
    return bytes;
}
} // namespace

TEST (FileKind, AnArchiveOrAProgramIsToldByItsBytes)
{
    using mirapp::FileKind;
    mirtest::TempFolder temp;
    const auto zip = temp.folder.getChildFile ("made.zip");
    mirtest::writeZip (zip, { { "install.sh", "#!/bin/sh\n" } });

    struct Case
    {
        const char* name;
        std::string bytes;
        FileKind expected;
    };
    const Case cases[] = {
        { "a zip", mirtest::readBytes (zip), FileKind::zipArchive },
        { "an empty zip", "PK\x05\x06" + std::string (18, '\0'), FileKind::zipArchive },
        { "a program", peStart (0x80, 0x200), FileKind::windowsProgram },
        { "a program whose header is far in", peStart (0x10000, 0x10100), FileKind::windowsProgram },
        { "MZ and a header offset past the end", peStart (0x80, 0x82), FileKind::other },
        { "MZ and a header offset of 4 GiB", peStart (0xffffff00u, 0x100), FileKind::other },
        { "MZ and another signature", peStart (0x80, 0x200, std::string ("PX\0\0", 4)), FileKind::other },
        { "MZ alone", "MZ", FileKind::other },
        { "a zip's start cut short", "PK\x03", FileKind::other },
        { "empty", "", FileKind::other },
        { "a shell script", "#!/bin/sh\nexit 0\n", FileKind::other },
        { "a batch file", "@echo off\r\nexit /b 0\r\n", FileKind::other },
        { "a document", "%PDF-1.4\n", FileKind::other },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.folder.getChildFile ("download");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (mirapp::fileKindOf (file), c.expected);
    }

    // This system's own installers are what the tests run: a program on Windows.
    mirtest::writeInstaller (temp.folder.getChildFile ("installer"), 0);
    EXPECT_EQ (mirapp::fileKindOf (temp.folder.getChildFile ("installer")),
        mirapp::thisSystemsInstallerNaming().bytes.has_value() ? FileKind::windowsProgram : FileKind::other);
    EXPECT_EQ (mirapp::fileKindOf (temp.folder.getChildFile ("missing")), FileKind::other);
    EXPECT_EQ (mirapp::fileKindOf (temp.folder), FileKind::other);
}
