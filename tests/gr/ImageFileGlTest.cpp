/*
 * Builds small BMP and TGA files in memory, loads them through the device and checks the stored
 * format and the drawn pixels. put16 and put32 write the header fields from which bmp and tga
 * assemble a one-row file, and the tests wrap its bytes in an input stream. Another test loads a
 * shortened file and one of junk, and expects an exception with no texture left on the device.
 */
#include "DeviceGlFixture.h"

#include "gr/EGL_TextureFile.h"
#include "gr/Texture.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using gr::SurfaceFormat;

// Low byte first, as both formats want it: 0x4D42 is written as 0x42, 0x4D, the letters "BM" that
// open a BMP.
void put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

/** A one-row BMP (info header of 40 bytes) whose pixel row is given, padded to 4 bytes. */
std::vector<unsigned char> bmp(int width, int bits, std::vector<unsigned char> row)
{
    // Two 24-bit pixels take 6 bytes and grow to 8.
    while (row.size() % 4 != 0)
        row.push_back(0);
    std::vector<unsigned char> f;
    put16(f, 0x4D42);
    // 54 is the file header of 14 bytes plus the info header of 40. The pixels follow directly, so
    // the same number serves as their offset below.
    put32(f, static_cast<unsigned>(54 + row.size()));
    put32(f, 0);
    put32(f, 54);
    put32(f, 40);
    put32(f, static_cast<unsigned>(width));
    put32(f, 1);
    put16(f, 1);
    put16(f, static_cast<unsigned>(bits));
    put32(f, 0);
    put32(f, static_cast<unsigned>(row.size()));
    put32(f, 0);
    put32(f, 0);
    put32(f, 0);
    put32(f, 0);
    f.insert(f.end(), row.begin(), row.end());
    return f;
}

/** A one-row uncompressed top-down TGA. */
std::vector<unsigned char> tga(int width, int bits, const std::vector<unsigned char>& row)
{
    // Byte 2 is the image type, 2 for uncompressed true colour. There is no ID field and no colour
    // map, so the pixels follow the 18-byte header.
    std::vector<unsigned char> f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(f, static_cast<unsigned>(width));
    put16(f, 1);
    f.push_back(static_cast<unsigned char>(bits));
    // Bit 5 of the descriptor says that the first row is the top one.
    f.push_back(0x20);
    f.insert(f.end(), row.begin(), row.end());
    return f;
}

class ImageFileGlTest :
    public DeviceGlFixture
{
};

// Pictures of every pixel layout the BMP and TGA readers deliver draw with
// their colours (red, then green) once loaded.
TEST_F(ImageFileGlTest, BmpAndTgaPicturesDrawTheirColours)
{
    struct Case
    {
        const char* name;
        io::FileFormat kind;
        std::vector<unsigned char> file;
        SurfaceFormat::SurfaceFormatType stored;
    };
    // Both formats store blue first, so red is 0, 0, 0xFF. With 16 bits red is 0x7C00 and green
    // 0x03E0, low byte first. The 32-bit BMP is stored without alpha, so its fourth byte of 0 does
    // not make it transparent; the TGA keeps its alpha.
    const Case cases[] =
    {
        {"32-bit BMP", io::FILEFORMAT_BMP, bmp(2, 32, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}), SurfaceFormat::B8G8R8},
        {"24-bit BMP", io::FILEFORMAT_BMP, bmp(2, 24, {0, 0, 0xFF, 0, 0xFF, 0}), SurfaceFormat::B8G8R8},
        {"16-bit BMP", io::FILEFORMAT_BMP, bmp(2, 16, {0x00, 0x7C, 0xE0, 0x03}), SurfaceFormat::R5G5B5A1},
        {"16-bit TGA", io::FILEFORMAT_TGA, tga(2, 16, {0x00, 0x7C, 0xE0, 0x03}), SurfaceFormat::R5G5B5A1},
        {"24-bit TGA", io::FILEFORMAT_TGA, tga(2, 24, {0, 0, 0xFF, 0, 0xFF, 0}), SurfaceFormat::B8G8R8},
        {"32-bit TGA", io::FILEFORMAT_TGA, tga(2, 32, {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF}), SurfaceFormat::A8B8G8R8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lets the image count below speak for this load alone.
        device->statistics().reset();
        io::ByteArrayInputStream in(c.file.data(), static_cast<int>(c.file.size()));
        lang::Ptr<gr::Image> image = gr::EGL_loadImage(device, &in, c.kind, "pictures/test.img");
        EXPECT_EQ(image->width(), 2);
        EXPECT_EQ(image->height(), 1);
        EXPECT_EQ(image->format(), SurfaceFormat(c.stored));
        EXPECT_EQ(image->getTexture()->getName(), lang::String("pictures/test.img"));
        EXPECT_EQ(device->statistics().images, 1);
        // Blue is in neither pixel, so one that is not drawn shows up.
        clearScreen(0xFF0000FF);
        image->draw(device, 0, 0, 0, 0, 2, 1, 2, 1);
        device->present();
        EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);

        // The first stream has been read already, so the second load gets its own.
        io::ByteArrayInputStream again(c.file.data(), static_cast<int>(c.file.size()));
        lang::Ptr<gr::Texture> texture = gr::EGL_loadTexture(device, &again, c.kind, "t");
        EXPECT_EQ(texture->format(), SurfaceFormat(c.stored));
        EXPECT_EQ(texture->width(), 2);
        EXPECT_EQ(texture->getName(), lang::String("t"));
    }
}

// A file that fails while its pixels are read leaves no texture behind.
TEST_F(ImageFileGlTest, BrokenFileLeavesNothingBehind)
{
    // 64 pixels of 4 bytes make 256. Cutting 100 off the end leaves the header whole, so loading
    // gets as far as the pixels.
    std::vector<unsigned char> file = bmp(64, 32, std::vector<unsigned char>(256, 0x40));
    file.resize(file.size() - 100);
    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    EXPECT_THROW(gr::EGL_loadImage(device, &in, io::FILEFORMAT_BMP, "short.bmp"), io::IOException);
    EXPECT_EQ(device->textures().size(), 0);

    // Has no "BM" at the start; the 16 bytes after the letters are zero.
    const unsigned char junk[20] = {'J', 'U', 'N', 'K'};
    io::ByteArrayInputStream bad(junk, sizeof junk);
    EXPECT_THROW(gr::EGL_loadTexture(device, &bad, io::FILEFORMAT_BMP, "junk.bmp"), io::IOException);
    EXPECT_EQ(device->textures().size(), 0);
}

} // namespace
