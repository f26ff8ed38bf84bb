/*
 * Writes a zip by hand so that its headers can disagree with its data. Each entry goes to the
 * output at once while its directory record gathers in a second stream, which is appended after
 * the last entry and followed by the end records. Offsets are positions in the output, so each is
 * read just before the part it points to is written.
 */
#include "RawZip.h"

namespace mirtest
{
namespace
{
juce::uint32 crc32 (const std::string& data)
{
    juce::uint32 crc = 0xffffffffu;
    for (auto byte : data)
    {
        crc ^= (juce::uint8) byte;
        // Works bit by bit without a branch: a low bit of 1 makes the mask 0xffffffff and applies
        // the polynomial, a low bit of 0 makes it 0 and leaves only the shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The leading octal digits give the file type and the last three the permissions: 0120777 is a
// link with 0777.
juce::uint32 unixMode (RawZipEntry::Kind kind)
{
    switch (kind)
    {
        case RawZipEntry::Kind::folder:
            return 040755;
        case RawZipEntry::Kind::link:
            return 0120777;
        case RawZipEntry::Kind::fifo:
            return 010644;
        case RawZipEntry::Kind::device:
            return 020644;
        case RawZipEntry::Kind::socket:
            return 0140644;
        case RawZipEntry::Kind::file:
            break;
    }
    return 0100755;
}
} // namespace

void writeRawZip (const juce::File& zip, const std::vector<RawZipEntry>& entries)
{
    zip.deleteFile();
    zip.getParentDirectory().createDirectory();
    juce::MemoryOutputStream out, directory;

    for (const auto& entry : entries)
    {
        const auto name = entry.name.toStdString();
        // Flipping the lowest bit makes sure that a bad checksum differs from the true one.
        const auto crc = crc32 (entry.data) ^ (entry.badCrc ? 1u : 0u);
        const auto size = (juce::uint32) entry.data.size();
        // Only the unpacked size can lie: 5 bytes claiming 1000 are still written with a packed
        // size of 5, so the next header is found where it should be.
        const auto unpacked = entry.claimedSize != 0 ? entry.claimedSize : size;
        // The fixed header takes 30 bytes, so after a first entry named "a" with 5 bytes of data
        // the second starts at 36.
        const auto offset = (juce::uint32) out.getPosition();

        out.writeInt (0x04034b50);
        out.writeShort (20);   // version needed
        out.writeShort (0);    // flags
        out.writeShort (0);    // stored
        out.writeShort (0);    // time
        out.writeShort (0x21); // 1980-01-01
        out.writeInt ((int) crc);
        out.writeInt ((int) size);
        out.writeInt ((int) unpacked);
        out.writeShort ((short) name.size());
        out.writeShort (0);
        out.write (name.data(), name.size());
        out.write (entry.data.data(), entry.data.size());

        directory.writeInt (0x02014b50);
        directory.writeShort ((3 << 8) | 20); // made on Unix, so the mode below counts
        directory.writeShort (20);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeShort (0x21);
        directory.writeInt ((int) crc);
        directory.writeInt ((int) size);
        directory.writeInt ((int) unpacked);
        directory.writeShort ((short) name.size());
        directory.writeShort (0); // extra
        directory.writeShort (0); // comment
        directory.writeShort (0); // disk
        directory.writeShort (0); // internal attributes
        // The mode fills the upper 16 bits and the DOS folder flag sits in the lower ones: a
        // folder gives 0x41ed0010, a file 0x81ed0000.
        directory.writeInt (
            (int) ((unixMode (entry.kind) << 16) | (entry.kind == RawZipEntry::Kind::folder ? 0x10 : 0)));
        directory.writeInt ((int) offset);
        directory.write (name.data(), name.size());
    }

    const auto directoryOffset = (juce::uint64) out.getPosition();
    out << directory.getMemoryBlock();
    const auto count = (juce::uint64) entries.size();
    // The plain end record has 16 bits for the count, so 65,536 entries are the first to need the
    // larger records.
    const bool zip64 = count > 0xffff;

    if (zip64)
    {
        const auto recordOffset = (juce::uint64) out.getPosition();
        out.writeInt (0x06064b50);
        // Counts the bytes of this record after this field: two shorts, two ints and four 64-bit
        // values.
        out.writeInt64 (44);
        out.writeShort (45);
        out.writeShort (45);
        out.writeInt (0);
        out.writeInt (0);
        out.writeInt64 ((juce::int64) count);
        out.writeInt64 ((juce::int64) count);
        out.writeInt64 ((juce::int64) directory.getDataSize());
        out.writeInt64 ((juce::int64) directoryOffset);

        // The locator, which leads a reader from the end of the file back to the zip64 record.
        out.writeInt (0x07064b50);
        out.writeInt (0);
        out.writeInt64 ((juce::int64) recordOffset);
        out.writeInt (1);
    }

    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    // With zip64 the count is 0xffff, which tells a reader to take the real one from the zip64
    // record.
    out.writeShort ((short) (zip64 ? 0xffff : count));
    out.writeShort ((short) (zip64 ? 0xffff : count));
    out.writeInt ((int) directory.getDataSize());
    out.writeInt ((int) directoryOffset);
    out.writeShort (0);

    zip.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace mirtest
