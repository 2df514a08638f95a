/*
 * Moves pictures between PNG bytes and straight-alpha RGBA pixels in memory, through libpng's
 * simplified API. readPng feeds readFileBytes into decodePng, which checks the signature, the
 * header and the size limits in that order before it allocates a Picture for libpng to fill.
 * encodePng goes the other way, while paste and premultiplied work on pictures already in memory.
 * Failures in reading, decoding and encoding are thrown as PackError.
 */
#include "Png.h"
#include "PackError.h"

#include "img/ImageReader.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace packer
{

Picture::Picture(int w, int h) :
    width(w),
    height(h),
    rgba(static_cast<std::size_t>(w) * h * 4, 0)
{
}

// Copies whole rows without clipping, so the caller must make sure that other fits inside this
// picture at (x, y).
void Picture::paste(const Picture& other, int x, int y)
{
    for (int row = 0; row < other.height; ++row)
        std::memcpy(at(x, y + row), other.at(0, row), static_cast<std::size_t>(other.width) * 4);
}

Picture premultiplied(const Picture& picture)
{
    Picture out = picture;
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4)
    {
        const unsigned a = out.rgba[i + 3];
        // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128
        // gives (25600 + 127) / 255 = 100, and alpha 255 leaves a colour unchanged.
        for (std::size_t c = 0; c < 3; ++c)
            out.rgba[i + c] = static_cast<std::uint8_t>((out.rgba[i + c] * a + 127) / 255);
    }
    return out;
}

Bytes readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw PackError::at(path, 0, "cannot read the file");
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Picture decodePng(const Bytes& bytes, const std::string& name)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0)
        throw PackError::at(name, 0, "not a PNG image");
    png_image image;
    // libpng needs the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PackError::at(name, 0, std::string("damaged PNG image: ") + image.message);
    image.format = PNG_FORMAT_RGBA;
    // The header's size is checked before any pixel is decoded, against what
    // the game's image reader takes, so a small file cannot claim gigabytes.
    const unsigned long long pixels = static_cast<unsigned long long>(image.width) * image.height;
    if (image.width > static_cast<unsigned>(img::ImageReader::MAX_SIDE) ||
        image.height > static_cast<unsigned>(img::ImageReader::MAX_SIDE) ||
        pixels > static_cast<unsigned long long>(img::ImageReader::MAX_PIXELS))
    {
        // After a successful begin libpng holds read state that would leak if the function threw
        // without this call.
        png_image_free(&image);
        throw PackError::at(name, 0, "PNG image of " + std::to_string(image.width) + "x" +
                                         std::to_string(image.height) + " pixels, over the game's limit of " +
                                         std::to_string(img::ImageReader::MAX_SIDE) + " a side and " +
                                         std::to_string(img::ImageReader::MAX_PIXELS) + " pixels");
    }
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 means rows packed without gaps, top first, which is how Picture stores
    // them.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
    {
        const std::string message = image.message;
        png_image_free(&image);
        throw PackError::at(name, 0, "damaged PNG image: " + message);
    }
    return picture;
}

Picture readPng(const std::string& path)
{
    return decodePng(readFileBytes(path), path);
}

Bytes encodePng(const Picture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This call only measures: it sets size to the bytes needed, so that out can be allocated
    // before the real write.
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgba.data(), 0, nullptr))
        throw PackError("PNG encoding failed: " + std::string(image.message));
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        throw PackError("PNG encoding failed: " + std::string(image.message));
    // The write sets size to the bytes it produced, and the buffer is cut to that.
    out.resize(size);
    return out;
}

} // packer
