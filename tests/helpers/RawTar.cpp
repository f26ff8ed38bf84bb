/*
 * Builds a tar archive in memory and writes it to disk in one go; a command-line tool can then
 * compress the file. Each entry becomes a 512-byte header of fixed-offset fields, with data blocks
 * after it for plain files alone. Names, order and duplicates go in unchecked.
 */
#include "RawTar.h"

namespace mirtest
{
namespace
{
// Takes the digits from the lowest up, putting each in front: 493 gives 5, 55, then 755, padded to
// 0000755 at width 8. Zero yields no digits, so padding supplies them all. The value must fit in
// width - 1 digits.
void putOctal (char* field, int width, juce::int64 value)
{
    juce::String text;
    for (auto v = value; v > 0; v /= 8)
        text = juce::String ((int) (v % 8)) + text;
    text = text.paddedLeft ('0', width - 1);
    std::memcpy (field, text.toRawUTF8(), (size_t) width - 1);
    field[width - 1] = '\0';
}

char typeFlag (RawTarEntry::Kind kind)
{
    switch (kind)
    {
        case RawTarEntry::Kind::folder:
            return '5';
        case RawTarEntry::Kind::link:
            return '2';
        case RawTarEntry::Kind::hardLink:
            return '1';
        case RawTarEntry::Kind::fifo:
            return '6';
        case RawTarEntry::Kind::device:
            return '3';
        case RawTarEntry::Kind::file:
            break;
    }
    return '0';
}
} // namespace

void writeRawTar (const juce::File& tar, const std::vector<RawTarEntry>& entries)
{
    juce::MemoryOutputStream out;
    for (const auto& entry : entries)
    {
        const bool file = entry.kind == RawTarEntry::Kind::file;
        const bool linked =
            entry.kind == RawTarEntry::Kind::link || entry.kind == RawTarEntry::Kind::hardLink;
        char header[512] {};
        std::memcpy (header, entry.name.toRawUTF8(),
            juce::jmin ((size_t) 100, entry.name.getNumBytesAsUTF8()));
        putOctal (header + 100, 8, 0755);
        putOctal (header + 108, 8, 0);
        putOctal (header + 116, 8, 0);
        // Data follows plain files alone, so the other kinds must claim size 0, or a reader would
        // take the next header for data.
        putOctal (header + 124, 12, file ? (juce::int64) entry.data.size() : 0);
        putOctal (header + 136, 12, 1700000000);
        header[156] = typeFlag (entry.kind);
        if (linked)
            std::memcpy (header + 157, entry.data.data(), juce::jmin ((size_t) 100, entry.data.size()));
        std::memcpy (header + 257, "ustar", 6);
        std::memcpy (header + 263, "00", 2);
        // The checksum counts its own field as eight spaces, so they go in before summing, and
        // every other field must be set by then.
        std::memset (header + 148, ' ', 8);
        unsigned int sum = 0;
        for (const auto byte : header)
            sum += (unsigned char) byte;
        putOctal (header + 148, 7, sum);
        header[155] = ' ';
        out.write (header, sizeof (header));
        if (file)
        {
            out.write (entry.data.data(), entry.data.size());
            // Fills the last block: 700 bytes get 324 zeros, while 1024 get none because of the
            // outer remainder.
            out.writeRepeatedByte (0, (512 - entry.data.size() % 512) % 512);
        }
    }
    out.writeRepeatedByte (0, 1024);
    tar.getParentDirectory().createDirectory();
    tar.replaceWithData (out.getData(), out.getDataSize());
}

juce::File compressedWith (const juce::File& file, const juce::String& tool)
{
    if (tool == "none")
        return file;
    const juce::String extension = tool == "gzip"    ? ".gz"
                                   : tool == "xz"    ? ".xz"
                                   : tool == "bzip2" ? ".bz2"
                                                     : ".zst";
    const auto result = file.withFileExtension (file.getFileExtension() + extension);
    // A leftover from an earlier run must not pass for new output in the final check.
    result.deleteFile();
    juce::ChildProcess process;
    // Each keeps the original and writes the compressed one beside it.
    const juce::StringArray command =
        tool == "zstd"
            ? juce::StringArray { "zstd", "-q", "-k", file.getFullPathName(), "-o", result.getFullPathName() }
            : juce::StringArray { tool, "-k", "-f", file.getFullPathName() };
    if (! process.start (command, 0) || ! process.waitForProcessToFinish (60000)
        || process.getExitCode() != 0)
        return {};
    return result.existsAsFile() ? result : juce::File();
}
} // namespace mirtest
