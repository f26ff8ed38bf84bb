// Product pictures as the store layer takes them: the header's size, and a fetch from a loopback
// server that sends pictures, non-pictures and answers that misbehave.

#include "HostileServer.h"
#include "TestFolders.h"
#include "store/Picture.h"
#include "store/PictureDecode.h"

#include <gtest/gtest.h>

namespace
{
// Puts the most significant byte first, the order PNG uses for its integers, so 13 becomes 00 00
// 00 0d. The casts keep the low eight bits of each shifted value, so no masking is needed.
std::string bigEndian (juce::uint32 value)
{
    return { (char) (value >> 24), (char) (value >> 16), (char) (value >> 8), (char) value };
}

/** The start of a PNG: its signature and an IHDR chunk giving this size, then filler. */
std::string pngHeader (juce::uint32 width, juce::uint32 height, size_t filler = 64)
{
    // The explicit lengths matter where the literal holds zero bytes, since a plain literal would
    // end at the first one. The layout puts the chunk type at offset 12, the width at 16 and the
    // height at 20, 29 bytes in all before the filler. The filler stands where the chunk's
    // checksum would be, so this suits code that reads the size but can't decode as a picture.
    return std::string ("\x89PNG\r\n\x1a\n", 8) + bigEndian (13) + "IHDR" + bigEndian (width)
           + bigEndian (height) + std::string ("\x08\x06\0\0\0", 5) + std::string (filler, 'x');
}

/** The start of a JPEG: SOI, an APP0 segment, then a baseline frame header giving this size. */
std::string jpegHeader (int width, int height)
{
    // The segment length 0x10 counts its own two bytes, so it covers exactly these 16 and a reader
    // that steps by it lands on the next marker.
    std::string app0 = "\xff\xe0" + std::string ("\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 16);
    // A frame header stores the height before the width, both high byte first: 320 by 200 gives 00
    // c8 and then 01 40. Its length 0x11 is 17: two for itself, one for the sample precision, four
    // for the size and the ten bytes that follow.
    std::string sof = std::string ("\xff\xc0\0\x11\x08", 5) + (char) (height >> 8) + (char) height
                      + (char) (width >> 8) + (char) width + std::string (10, '\x01');
    return "\xff\xd8" + app0 + sof + std::string (32, 'x');
}
} // namespace

// Runs one table through both pictureSizeOf and isUsablePicture. The two answers are separate: a
// size can be read correctly and still be refused, as with 2049 by 16.
TEST (Picture, TheSizeComesFromTheHeaderAlone)
{
    struct Case
    {
        const char* name;
        // A string that knows its length, because the headers contain zero bytes.
        std::string bytes;
        // What the header reader must report. 0 by 0 means that no size could be read, while a PNG
        // of width 0 still reports its height of 10. A width of 0x80000001 doesn't fit a signed
        // int, so the good height beside it is dropped too.
        int width, height;
        // The limit applies to a single side: 2048 by 2048 passes, yet 2049 by 16 fails although
        // it has far fewer pixels.
        bool usable;
    };
    // Offset 12 is past the 8 signature bytes and the 4 length bytes, so just the chunk type
    // changes. The 10 by 10 size is still in its place, which means the reader has to check the
    // type to refuse it.
    const auto noIhdr = []
    {
        auto b = pngHeader (10, 10);
        b.replace (12, 4, "IDAT");
        return b;
    }();
    // The cut JPEG keeps 12 bytes: the two of SOI, the APP0 marker and 8 of the segment's 16. A
    // segment length of 0 is less than the two bytes the length itself takes, so a reader must
    // give up there and not step by it.
    const Case cases[] = {
        { "a small PNG", pngHeader (64, 48), 64, 48, true },
        { "a PNG at the limit", pngHeader (2048, 2048), 2048, 2048, true },
        { "a PNG one past it", pngHeader (2049, 16), 2049, 16, false },
        { "a decompression bomb", pngHeader (100000, 100000), 100000, 100000, false },
        { "a size past 2^31", pngHeader (0x80000001u, 4), 0, 0, false },
        { "a PNG whose first chunk is not IHDR", noIhdr, 0, 0, false },
        { "a PNG of size 0", pngHeader (0, 10), 0, 10, false },
        { "a JPEG", jpegHeader (320, 200), 320, 200, true },
        { "a JPEG too wide", jpegHeader (4000, 20), 4000, 20, false },
        { "a JPEG whose scan comes before a frame", "\xff\xd8\xff\xda\0\x08" + std::string (20, 'x'), 0, 0,
            false },
        { "a JPEG cut in its first segment", jpegHeader (320, 200).substr (0, 12), 0, 0, false },
        { "a JPEG whose segment length is 0", std::string ("\xff\xd8\xff\xe0\0\0", 6) + std::string (20, 'x'),
            0, 0, false },
        { "a web page", "<!doctype html><html></html>", 0, 0, false },
        { "nothing", "", 0, 0, false },
    };

    for (const auto& c : cases)
    {
        // Names the case in a failure message, since the whole table shares the same assertions.
        SCOPED_TRACE (c.name);
        const auto size = mirapp::pictureSizeOf (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (size.width, c.width);
        EXPECT_EQ (size.height, c.height);
        EXPECT_EQ (mirapp::isUsablePicture (juce::MemoryBlock (c.bytes.data(), c.bytes.size())), c.usable);
    }

    // Too many bytes is unusable whatever the header says.
    auto large = pngHeader (16, 16, (size_t) mirapp::maxPictureBytes);
    // The block is maxPictureBytes plus the 29 header bytes, so it is over the limit although 16
    // by 16 is a fine size.
    EXPECT_FALSE (mirapp::isUsablePicture (juce::MemoryBlock (large.data(), large.size())));
}

// pictureAddress returns the image property when it is a full http or https address and an empty
// string otherwise.
TEST (Picture, OnlyAWebAddressIsAPictureAddress)
{
    struct Case
    {
        const char* json;
        // The expected result; empty means refused.
        const char* address;
    };
    // The refused values are another scheme, a path without a host, an address with a raw space, a
    // number in place of a string, and an object without the property.
    for (const auto& c :
        { Case { R"({"image": "https://cdn.example.com/a.png"})", "https://cdn.example.com/a.png" },
            Case { R"({"image": "http://cdn.example.com/a.jpg"})", "http://cdn.example.com/a.jpg" },
            Case { R"({"image": "file:///etc/passwd"})", "" }, Case { R"({"image": "/images/a.png"})", "" },
            Case { R"({"image": "https://a.example.com/a b.png"})", "" }, Case { R"({"image": 7})", "" },
            Case { R"({})", "" } })
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (mirapp::pictureAddress (juce::JSON::parse (c.json)), c.address);
    }
}

// Checks three things for a fetch: its return value, the time it takes and whether a cache file
// exists afterwards. A refused answer must leave no file behind.
TEST (Picture, AFetchKeepsOnlyAUsablePictureAndNeverWaitsLong)
{
    // Declared before the server, so it is destroyed after it. The local name doesn't hide
    // mirtest::data(), which is always written qualified here.
    mirtest::ScopedDataFolder data;
    mirtest::HostileServer hostile;
    // 2029 bytes with a good header and no real image data. It is expected to be kept, so a fetch
    // judges the header and doesn't need the picture to decode.
    const auto good = pngHeader (32, 32, 2000);
    hostile.server.on ("/good.png",
        [&] (const auto&, auto& answer) { answer.send (200, "image/png", good); });
    hostile.server.on ("/bomb.png",
        [] (const auto&, auto& answer) { answer.send (200, "image/png", pngHeader (60000, 60000)); });
    // The header gives an acceptable 32 by 32, so the byte count alone has to cause the refusal.
    hostile.server.on ("/large.png", [] (const auto&, auto& answer)
        { answer.send (200, "image/png", pngHeader (32, 32, (size_t) mirapp::maxPictureBytes + 10)); });
    hostile.server.on ("/missing.png",
        [] (const auto&, auto& answer) { answer.send (404, "text/plain", "no"); });

    struct Case
    {
        // Paths without a handler above rely on what HostileServer answers by itself. No path
        // occurs twice, so a file kept for one case can't satisfy or spoil another.
        const char* path;
        // Expected both as the return value of fetchPicture and as the presence of the cache file.
        bool kept;
    };
    for (const auto& c : { Case { "/good.png", true }, Case { "/html", false }, Case { "/bomb.png", false },
             Case { "/large.png", false }, Case { "/oversize", false }, Case { "/length-cut", false },
             Case { "/chunked-cut", false }, Case { "/stall", false }, Case { "/trickle", false },
             Case { "/endless", false }, Case { "/missing.png", false }, Case { "/redirect-loop", false } })
    {
        SCOPED_TRACE (c.path);
        const auto url = hostile.url (c.path);
        // The counter is unsigned, so the later subtraction gives the right elapsed time even if
        // it wraps in between.
        const auto started = juce::Time::getMillisecondCounter();
        // 1500 is the time limit handed to the fetch; the bound checked below is much looser and
        // leaves room for a slow machine.
        EXPECT_EQ (mirapp::fetchPicture (url, mirtest::data(), 1500), c.kept);
        EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - started), 10000); // the time limit holds
        EXPECT_EQ (mirapp::pictureCacheFile (url, mirtest::data()).existsAsFile(), c.kept);
    }

    // Kept as it came, by a name made from its address, inside the data folder's cache.
    juce::MemoryBlock kept;
    // The block starts empty, so a failed read shows up as a mismatch in the comparison below.
    mirapp::pictureCacheFile (hostile.url ("/good.png"), mirtest::data()).loadFileAsData (kept);
    EXPECT_TRUE (kept == juce::MemoryBlock (good.data(), good.size()));
    EXPECT_TRUE (
        mirapp::pictureCacheFile (hostile.url ("/good.png"), mirtest::data()).isAChildOf (data.folder()));
    // These addresses differ in one character and are never fetched; two pictures sharing a file
    // name would overwrite each other.
    EXPECT_NE (mirapp::pictureCacheFile ("https://a/1.png", mirtest::data()),
        mirapp::pictureCacheFile ("https://a/2.png", mirtest::data()));
}

// Unlike the header checks above, decodePicture must go through the image data, so pictures with a
// good header but cut or damaged data have to fail.
TEST (Picture, DecodingTakesWholePicturesAndRefusesDamagedOnesQuietly)
{
    // 3 x 2 pixels of one green, as an image tool writes them.
    const unsigned char greenPng[] = {
        0x89,
        0x50,
        0x4e,
        0x47,
        0x0d,
        0x0a,
        0x1a,
        0x0a,
        0x00,
        0x00,
        0x00,
        0x0d,
        0x49,
        0x48,
        0x44,
        0x52,
        0x00,
        0x00,
        0x00,
        0x03,
        0x00,
        0x00,
        0x00,
        0x02,
        0x01,
        0x03,
        0x00,
        0x00,
        0x00,
        0xa7,
        0xba,
        0xf4,
        0x59,
        0x00,
        0x00,
        0x00,
        0x03,
        0x50,
        0x4c,
        0x54,
        0x45,
        0x20,
        0xc0,
        0x40,
        0x22,
        0x11,
        0xed,
        0xe4,
        0x00,
        0x00,
        0x00,
        0x0c,
        0x49,
        0x44,
        0x41,
        0x54,
        0x08,
        0xd7,
        0x63,
        0x60,
        0x60,
        0x60,
        0x00,
        0x00,
        0x00,
        0x04,
        0x00,
        0x01,
        0x27,
        0x34,
        0x27,
        0x0a,
        0x00,
        0x00,
        0x00,
        0x00,
        0x49,
        0x45,
        0x4e,
        0x44,
        0xae,
        0x42,
        0x60,
        0x82,
    };
    // The JPEG counterpart of the PNG above; both must pass the same size and colour checks below.
    const unsigned char greenJpeg[] = {
        0xff,
        0xd8,
        0xff,
        0xe0,
        0x00,
        0x10,
        0x4a,
        0x46,
        0x49,
        0x46,
        0x00,
        0x01,
        0x01,
        0x00,
        0x00,
        0x01,
        0x00,
        0x01,
        0x00,
        0x00,
        0xff,
        0xdb,
        0x00,
        0x43,
        0x00,
        0x03,
        0x02,
        0x02,
        0x03,
        0x02,
        0x02,
        0x03,
        0x03,
        0x03,
        0x03,
        0x04,
        0x03,
        0x03,
        0x04,
        0x05,
        0x08,
        0x05,
        0x05,
        0x04,
        0x04,
        0x05,
        0x0a,
        0x07,
        0x07,
        0x06,
        0x08,
        0x0c,
        0x0a,
        0x0c,
        0x0c,
        0x0b,
        0x0a,
        0x0b,
        0x0b,
        0x0d,
        0x0e,
        0x12,
        0x10,
        0x0d,
        0x0e,
        0x11,
        0x0e,
        0x0b,
        0x0b,
        0x10,
        0x16,
        0x10,
        0x11,
        0x13,
        0x14,
        0x15,
        0x15,
        0x15,
        0x0c,
        0x0f,
        0x17,
        0x18,
        0x16,
        0x14,
        0x18,
        0x12,
        0x14,
        0x15,
        0x14,
        0xff,
        0xdb,
        0x00,
        0x43,
        0x01,
        0x03,
        0x04,
        0x04,
        0x05,
        0x04,
        0x05,
        0x09,
        0x05,
        0x05,
        0x09,
        0x14,
        0x0d,
        0x0b,
        0x0d,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0x14,
        0xff,
        0xc0,
        0x00,
        0x11,
        0x08,
        0x00,
        0x02,
        0x00,
        0x03,
        0x03,
        0x01,
        0x11,
        0x00,
        0x02,
        0x11,
        0x01,
        0x03,
        0x11,
        0x01,
        0xff,
        0xc4,
        0x00,
        0x14,
        0x00,
        0x01,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x03,
        0xff,
        0xc4,
        0x00,
        0x14,
        0x10,
        0x01,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0xff,
        0xc4,
        0x00,
        0x15,
        0x01,
        0x01,
        0x01,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x07,
        0x08,
        0xff,
        0xc4,
        0x00,
        0x14,
        0x11,
        0x01,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0xff,
        0xda,
        0x00,
        0x0c,
        0x03,
        0x01,
        0x00,
        0x02,
        0x11,
        0x03,
        0x11,
        0x00,
        0x3f,
        0x00,
        0x50,
        0xe2,
        0x44,
        0x7f,
        0xff,
        0xd9,
    };

    // Copies the first keep bytes. The minimum guards against reading past the array, so 999, more
    // than either array holds, means the whole picture.
    const auto bytes = [] (const unsigned char* data, size_t size, size_t keep)
    { return juce::MemoryBlock (data, juce::jmin (size, keep)); };

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        bool decodes;
    };
    // A separate copy, so the damage doesn't reach the array the other cases use.
    auto flipped = bytes (greenPng, sizeof (greenPng), 999);
    static_cast<char*> (flipped.getData())[60] ^= 0x55; // inside the image data: its checksum fails
    // The bomb's case calls pngHeader twice, once for the pointer and once for the size. Both
    // strings live until the block has copied the bytes, and equal arguments give equal lengths.
    const Case cases[] = {
        { "a PNG", bytes (greenPng, sizeof (greenPng), 999), true },
        { "a JPEG", bytes (greenJpeg, sizeof (greenJpeg), 999), true },
        { "a PNG cut inside its data", bytes (greenPng, sizeof (greenPng), 62), false },
        { "a PNG with a damaged byte", flipped, false },
        { "a JPEG cut inside its scan", bytes (greenJpeg, sizeof (greenJpeg), 280), false },
        { "a JPEG cut before its scan", bytes (greenJpeg, sizeof (greenJpeg), 200), false },
        { "a bomb's header",
            juce::MemoryBlock (pngHeader (60000, 60000).data(), pngHeader (60000, 60000).size()), false },
        { "not a picture", juce::MemoryBlock ("<html>", 6), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = mirapp::decodePicture (c.data);
        // An assertion that ends the test, because the checks below read pixels that a failed
        // decode doesn't have.
        ASSERT_EQ (picture.isValid(), c.decodes);
        if (! c.decodes)
            continue;
        EXPECT_EQ (picture.width, 3);
        EXPECT_EQ (picture.height, 2);
        // Four bytes per pixel without row padding, 24 in all. This has to hold before the pixels
        // are indexed.
        ASSERT_EQ (picture.rgba.size(), 3u * 2u * 4u);
        // JPEG is lossy, so the first pixel's green may be anything from 184 to 200.
        EXPECT_NEAR (picture.rgba[1], 0xc0, 8); // green
        EXPECT_EQ (picture.rgba[3], 0xff);      // opaque
    }
}

// Three prunings run one after another on the same files, so each step starts from what the one
// before left behind. The list passed in holds the addresses still in use, and pictureCacheFile
// ties them to their files.
TEST (Picture, TheCacheKeepsOnlyThePicturesTheCatalogueNamesWithinItsCap)
{
    mirtest::ScopedDataFolder data;
    const juce::StringArray urls { "https://cdn.example.com/a.png", "https://cdn.example.com/b.png",
        "https://cdn.example.com/c.png" };
    // Taken once, so the files' ages differ by exactly an hour.
    const auto now = juce::Time::getCurrentTime();
    for (int i = 0; i < urls.size(); ++i)
    {
        const auto file = mirapp::pictureCacheFile (urls[i], mirtest::data());
        // Nothing has been fetched into this data folder, so the cache folder may not exist yet.
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 1000)));
        // Set after writing, since writing would renew the time. The files become 3, 2 and 1 hours
        // old, and the order matters for the cap below.
        ASSERT_TRUE (file.setLastModificationTime (now - juce::RelativeTime::hours (3 - i))); // a oldest
    }
    const auto folder = mirapp::pictureCacheFile (urls[0], mirtest::data()).getParentDirectory();
    // A name that doesn't come from any address in the list. Pruning must leave it alone even
    // though the catalogue doesn't name it.
    const auto other = folder.getChildFile ("half-written.img.tmp-1234");
    ASSERT_TRUE (other.replaceWithText ("not ours to judge"));

    // A catalogue that no longer names b.
    mirapp::prunePictureCache ({ urls[0], urls[2] }, mirtest::data());
    EXPECT_TRUE (mirapp::pictureCacheFile (urls[0], mirtest::data()).existsAsFile());
    // Removed for not being named: b is newer than a, which stays, so age plays no part in this
    // step.
    EXPECT_FALSE (mirapp::pictureCacheFile (urls[1], mirtest::data()).exists());
    EXPECT_TRUE (mirapp::pictureCacheFile (urls[2], mirtest::data()).existsAsFile());
    EXPECT_TRUE (other.existsAsFile());

    // Past the cap, the oldest goes first.
    mirapp::prunePictureCache ({ urls[0], urls[2] }, mirtest::data(), 1500);
    // The two remaining pictures take 2000 bytes against a cap of 1500. Removing a leaves 1000,
    // which fits, so pruning must stop there and keep c, even though the catalogue names both.
    EXPECT_FALSE (mirapp::pictureCacheFile (urls[0], mirtest::data()).exists());
    EXPECT_TRUE (mirapp::pictureCacheFile (urls[2], mirtest::data()).existsAsFile());

    // A catalogue without pictures leaves none.
    mirapp::prunePictureCache ({}, mirtest::data());
    // An empty list means that no picture is in use, not that there is nothing to do.
    EXPECT_FALSE (mirapp::pictureCacheFile (urls[2], mirtest::data()).exists());
}
