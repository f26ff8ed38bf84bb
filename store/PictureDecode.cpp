/*
 * Turns the bytes of a PNG or JPEG into RGBA pixels, picking the decoder by the first byte once
 * isUsablePicture has accepted the data. Both paths take the size from the picture's header and
 * refuse a zero side or one above maxPictureSide before sizing the buffer from it. libjpeg's
 * errors leave by longjmp, so decodePicture owns the objects that decodeJpegInto works on.
 */
#include "store/PictureDecode.h"

#include "store/Picture.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

#include <jpeglib.h>

namespace mirapp
{
namespace
{
DecodedPicture decodePng (const juce::MemoryBlock& bytes)
{
    // libpng's simplified interface keeps its error handling to itself and only reports failure.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory (&image, bytes.getData(), bytes.getSize()))
        return {};

    if (image.width == 0 || image.height == 0 || image.width > (png_uint_32) maxPictureSide
        || image.height > (png_uint_32) maxPictureSide)
    {
        // A successful begin leaves libpng's read state attached to the image, and
        // png_image_finish_read, which would release it, is not reached from here.
        png_image_free (&image);
        return {};
    }

    // Must be set before PNG_IMAGE_SIZE, which reads it: 100 by 50 pixels at four bytes each need
    // 20000 bytes.
    image.format = PNG_FORMAT_RGBA;
    DecodedPicture picture;
    picture.rgba.resize (PNG_IMAGE_SIZE (image));
    if (! png_image_finish_read (&image, nullptr, picture.rgba.data(), 0, nullptr))
        return {}; // the image is freed on failure
    picture.width = (int) image.width;
    picture.height = (int) image.height;
    return picture;
}

struct JpegErrors
{
    // Must stay the first member: info->err points at it, and jpegFailed casts that pointer back
    // to the whole JpegErrors to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires error_exit not to return, and its default one ends the process.
[[noreturn]] void jpegFailed (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

void jpegSays (j_common_ptr) {}

/** Everything that lives across the jump is made before it and holds only plain data. */
bool decodeJpegInto (const juce::MemoryBlock& bytes, jpeg_decompress_struct& info, JpegErrors& errors,
    DecodedPicture& picture)
{
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.output_message = jpegSays;

    // Set before jpeg_create_decompress, which can itself fail. info came zeroed, so the destroy
    // call then finds no memory manager and frees nothing.
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (bytes.getData()),
        (unsigned long) bytes.getSize());
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0
        || info.image_width > (JDIMENSION) maxPictureSide || info.image_height > (JDIMENSION) maxPictureSide)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress (&info);
    picture.width = (int) info.output_width;
    picture.height = (int) info.output_height;
    picture.rgba.resize ((size_t) picture.width * (size_t) picture.height * 4);
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, which moves the row and ends the loop. At
        // width 100, the third row starts at byte 2 * 100 * 4 = 800.
        JSAMPROW row = picture.rgba.data() + (size_t) info.output_scanline * (size_t) picture.width * 4;
        jpeg_read_scanlines (&info, &row, 1);
    }
    jpeg_finish_decompress (&info);
    // libjpeg makes up what a cut or damaged scan lacks and only warns; such a picture is refused.
    const bool whole = errors.manager.num_warnings == 0;
    jpeg_destroy_decompress (&info);
    return whole;
}
} // namespace

DecodedPicture decodePicture (const juce::MemoryBlock& bytes)
{
    if (! isUsablePicture (bytes))
        return {};

    const auto* p = static_cast<const juce::uint8*> (bytes.getData());
    if (p[0] == 0x89)
        return decodePng (bytes);

    jpeg_decompress_struct info {};
    JpegErrors errors {};
    DecodedPicture picture;
    // Room for a picture a quarter of maxPictureSide each way; a larger one makes the resize in
    // decodeJpegInto allocate again.
    picture.rgba.reserve ((size_t) maxPictureSide * (size_t) maxPictureSide * 4 / 16);
    if (! decodeJpegInto (bytes, info, errors, picture))
        return {};
    return picture;
}
} // namespace mirapp
