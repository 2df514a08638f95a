/*
 * Checks decoding of DXT, ETC1 and PVRTC blocks against values worked out by hand. Helpers pack
 * colours into raw blocks and push whole surfaces through copyPixelsChecked into A8R8G8B8, and the
 * results come back as 0xAARRGGBB words in row order. Some tests call the block functions
 * directly, so a wrong colour table can be told apart from a wrong block address. The later tests
 * cover the size checks made before a conversion, palettes as destination and palettes shorter
 * than the indices need.
 */
#include "gr_formats/BlockDecoder.h"
#include "gr_formats/DXTAlphaBlock3BitLinear.h"
#include "gr_formats/DXTColBlock.h"
#include "gr_formats/GraphicsException.h"
#include "gr_formats/SurfaceFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using gr::SurfaceFormat;
typedef SurfaceFormat SF;

// Builds the word from single bytes, so the result is the same whatever the byte order of the
// host.
std::uint32_t readLE(const unsigned char* p)
{
    // The casts come before the shifts: a plain p[3] << 24 would be computed as a signed int and
    // could run into its sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// A DXT1 block: two R5G6B5 colours and the same index byte on every row.
std::vector<unsigned char> dxt1Block(unsigned c0, unsigned c1, unsigned char rowIndices)
{
    // Each colour is stored low byte first, so 0xF800 becomes 00 F8. The casts are required
    // because brace initialisation rejects a narrowing conversion.
    return {static_cast<unsigned char>(c0), static_cast<unsigned char>(c0 >> 8), static_cast<unsigned char>(c1),
            static_cast<unsigned char>(c1 >> 8), rowIndices, rowIndices, rowIndices, rowIndices};
}

// Decodes a whole surface into 0xAARRGGBB values through the rectangle conversion.
std::vector<std::uint32_t> decode(SF::SurfaceFormatType type, const std::vector<unsigned char>& data, int w, int h,
                                  int pitch)
{
    // The 0xAB filler makes a pixel that was never written show up as 0xABABABAB instead of a
    // plausible black.
    std::vector<unsigned char> out(size_t(w) * h * 4, 0xAB);
    // The true sizes of both vectors are passed, so a test with too little data throws instead of
    // reading past the end. The 0 before the width is the number of source palette entries.
    SF(SF::A8R8G8B8).copyPixelsChecked(out.data(), w * 4, int(out.size()), SF(), nullptr, SF(type), data.data(),
                                       pitch, int(data.size()), SF(), nullptr, 0, w, h);
    std::vector<std::uint32_t> argb;
    // Output rows are w * 4 bytes with no gap, so pixel (x, y) ends up at index y * w + x.
    for (size_t i = 0; i < out.size(); i += 4)
        argb.push_back(readLE(&out[i]));
    return argb;
}

// The order of the two colours selects the mode: c0 > c1 gives two blends at thirds, otherwise one
// blend at the half plus transparent black. For 0x8410 over black, red is 131, so the thirds are
// 87.3 and 43.7, stored rounded as 0x57 and 0x2C. The half is truncated: 255 / 2 gives 0x7F.
TEST(BlockDecoderTest, DxtColours)
{
    struct Case
    {
        unsigned c0, c1;
        std::uint32_t colours[4];
    };
    const Case cases[] = {
        // Four-colour mode: thirds, rounded.
        {0xF800, 0x001F, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        // Expansion truncates: 5-bit 16 is 131, 6-bit 32 is 129.
        {0x8410, 0x0000, {0xFF838183, 0xFF000000, 0xFF575657, 0xFF2C2B2C}},
        // Equal colours: three-colour mode, colour 3 transparent black.
        {0x07E0, 0x07E0, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x00000000}},
        {0x001F, 0xF800, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
    };
    for (const Case& c : cases)
    {
        const std::vector<unsigned char> block = dxt1Block(c.c0, c.c1, 0);
        unsigned colours[4];
        // The cast lays the struct over the raw bytes, so this also depends on DXTColBlock
        // starting with the two colours in stored order.
        gr::getBlockColorsA8R8G8B8(reinterpret_cast<const gr::DXTColBlock*>(block.data()), colours);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colours[i], c.colours[i]) << std::hex << c.c0 << "/" << c.c1 << " colour " << i;
    }
}

// With a0 > a1 six values are blended in sevenths: for 255 and 0, value 2 is 6 * 255 / 7 = 218.6,
// rounded to 219. Otherwise four are blended in fifths and the last two are fixed at 0 and 255:
// for 0 and 255, value 2 is 51. Equal ends take the second form.
TEST(BlockDecoderTest, Dxt5Alphas)
{
    struct Case
    {
        unsigned char a0, a1;
        unsigned alphas[8];
    };
    const Case cases[] = {
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
    };
    for (const Case& c : cases)
    {
        const unsigned char block[8] = {c.a0, c.a1, 0, 0, 0, 0, 0, 0};
        unsigned alphas[8];
        gr::getBlockAlphas(reinterpret_cast<const gr::DXTAlphaBlock3BitLinear*>(block), alphas);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(alphas[i], c.alphas[i]) << int(c.a0) << "/" << int(c.a1) << " value " << i;
    }
}

TEST(BlockDecoderTest, DxtRectangles)
{
    // DXT1: index byte 0xE4 gives columns 0, 1, 2, 3 on every row.
    {
        // 0xE4 is 11 10 01 00 in binary and the lowest pair belongs to the leftmost pixel. The
        // pitch of 8 is one row of one DXT1 block.
        const std::vector<std::uint32_t> px = decode(SF::DXT1, dxt1Block(0xF800, 0x001F, 0xE4), 4, 4, 8);
        const std::uint32_t cols[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(px[i], cols[i % 4]) << i;
    }
    // DXT3: explicit 4-bit alpha times 17, row by row; the colour block follows at byte 8.
    {
        // Each row takes two bytes with the low nibble first, so DC FE reads as C, D, E, F. Row 2
        // starts at byte 4, where 10 32 reads as 0, 1, 2, 3.
        std::vector<unsigned char> block = {0xDC, 0xFE, 0, 0, 0x10, 0x32, 0, 0};
        const std::vector<unsigned char> colour = dxt1Block(0xFFFF, 0x0000, 0);
        block.insert(block.end(), colour.begin(), colour.end());
        const std::vector<std::uint32_t> px = decode(SF::DXT3, block, 4, 4, 16);
        const unsigned row0[4] = {0xCC, 0xDD, 0xEE, 0xFF};
        const unsigned row2[4] = {0x00, 0x11, 0x22, 0x33};
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(px[x], (row0[x] << 24) | 0xFFFFFF) << x;
            // Alpha 0 leaves the colour white: the decoder does not multiply colour by alpha.
            EXPECT_EQ(px[4 + x], 0x00FFFFFFu) << x;
            EXPECT_EQ(px[8 + x], (row2[x] << 24) | 0xFFFFFF) << x;
        }
    }
    // DXT5: pixel i takes alpha index i % 8 (indices packed three bits each).
    {
        // Read as one little-endian number, 88 C6 FA is 0xFAC688, whose three-bit groups from the
        // bottom are 0 to 7. Three bytes cover eight pixels, so the same three serve the second
        // half of the block.
        std::vector<unsigned char> block = {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
        const std::vector<unsigned char> colour = dxt1Block(0xF800, 0xF800, 0);
        block.insert(block.end(), colour.begin(), colour.end());
        const std::vector<std::uint32_t> px = decode(SF::DXT5, block, 4, 4, 16);
        const unsigned alphas[8] = {255, 0, 219, 182, 146, 109, 73, 36};
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(px[i], (alphas[i % 8] << 24) | 0xFF0000) << i;
    }
}

TEST(BlockDecoderTest, DxtBlocksAreAddressedByPitch)
{
    // 6x5 pixels: two rows of two blocks, each block one solid colour; rows 24 bytes apart.
    const unsigned colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    // A 6x5 surface needs (6 + 3) / 4 = 2 blocks across and (5 + 3) / 4 = 2 down. Each block row
    // is 16 bytes of blocks and 8 of padding, which makes the pitch of 24.
    std::vector<unsigned char> data;
    for (int b = 0; b < 4; ++b)
    {
        const std::vector<unsigned char> block = dxt1Block(colours[b], 0, 0);
        data.insert(data.end(), block.begin(), block.end());
        // The padding follows the second block of each row. A decoder that ignored the pitch would
        // take it for the third block and give wrong colours from y = 4 on.
        if (b % 2 == 1)
            data.insert(data.end(), 8, 0xEE);
    }
    const std::vector<std::uint32_t> px = decode(SF::DXT1, data, 6, 5, 24);
    const std::uint32_t argb[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(px[y * 6 + x], argb[(y / 4) * 2 + x / 4]) << x << "," << y;

    float rgba[4];
    // Single-pixel access has to find the same block as the rectangle: (5, 4) lies in block column
    // 1 of block row 1, the white one.
    SF(SF::DXT1).getPixel(5, 4, data.data(), 24, SF(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[1], 1.0f);
    EXPECT_EQ(rgba[2], 1.0f);
    EXPECT_EQ(rgba[3], 1.0f);
}

// Worked example for block A at (0, 0): base (136, 68, 0) plus 9 is (145, 77, 9), or 0x914D09. In
// block B, 5-bit 16 widens to 132 by repeating its top bits, and adding 2 gives 0x86. Its lower
// half has red 16 - 4 = 12, widened to 99, and adding 47 gives 0x92.
TEST(BlockDecoderTest, Etc1Blocks)
{
    struct Case
    {
        unsigned char block[8];
        int x, y;
        std::uint32_t argb;
    };
    // Block A: individual mode, no flip; base colours (8, 4, 0) and (15, 0, 12) times 17,
    // tables 2 and 5. Block B: differential mode, flipped; base (16, 31, 0), deltas
    // (-4, +3, 0) (green wraps to 2), tables 0 and 7.
    const unsigned char a[8] = {0x8F, 0x40, 0x0C, 0x54, 0x10, 0x40, 0x00, 0x40};
    const unsigned char b[8] = {0x84, 0xFB, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00};
    Case cases[] = {
        {{}, 0, 0, 0xFF914D09},  // sub-block 1, +9
        {{}, 1, 2, 0xFF6B2700},  // index 3: -29, blue clamped at 0
        {{}, 2, 1, 0xFFFF18E4},  // sub-block 2, +24, red clamped at 255
        {{}, 3, 0, 0xFFE700B4},  // index 2: -24, green clamped at 0
        {{}, 3, 1, 0xFF86FF02},  // flipped: top half, +2
        {{}, 0, 3, 0xFF923F2F},  // bottom half, +47
    };
    // An array member cannot be initialised from another array, so the bytes are copied in here:
    // block A for the first four cases, B for the last two.
    for (int i = 0; i < 6; ++i)
        std::memcpy(cases[i].block, i < 4 ? a : b, 8);
    for (const Case& c : cases)
    {
        EXPECT_EQ(gr::getPixelETC1(c.x, c.y, c.block, 8, 4), c.argb) << c.x << "," << c.y;
        unsigned all[16];
        gr::decodeBlockETC1(c.block, all);
        // The decoded block is in row order, although ETC1 stores its pixel indices column by
        // column: (1, 2) uses index bit 1 * 4 + 2 = 6 but lands in element 9.
        EXPECT_EQ(all[c.y * 4 + c.x], c.argb);
    }
    // Entry 4 is the three-bit pattern 100 read as a signed number, the same delta that block B
    // applies to red.
    EXPECT_EQ(gr::kLookup[4], -4);
    EXPECT_EQ(gr::kModifierTable[7][1], 183);
}

// Sides that are not multiples of 4 address their partial blocks: (width + 3) / 4 blocks a row.
TEST(BlockDecoderTest, Etc1PartialBlocks)
{
    // Four solid blocks (individual mode, table 0, index 0: base + 2) of red 19, 36, 53, 70.
    std::vector<unsigned char> data;
    for (unsigned r = 1; r <= 4; ++r)
    {
        // The red byte holds one nibble per sub-block, and r * 0x11 makes both equal, so the whole
        // block has one colour. Green and blue have base 0 and still receive the +2, hence 0x0202
        // in the expected pixels.
        const unsigned char block[8] = {static_cast<unsigned char>(r * 0x11), 0, 0, 0, 0, 0, 0, 0};
        data.insert(data.end(), block, block + 8);
    }
    // Two blocks each way at 8 bytes make 32. The assertion stops the test here if the size rule
    // and the data disagree.
    ASSERT_EQ(SF(SF::ETC1_RGB_4BPP).getMemoryUsage(6, 6), int(data.size()));
    const std::vector<std::uint32_t> px = decode(SF::ETC1_RGB_4BPP, data, 6, 6, 16);
    for (int y = 0; y < 6; ++y)
    {
        for (int x = 0; x < 6; ++x)
        {
            // For pixel (5, 5) this is 17 * (1 + 2 + 1) + 2 = 70, the red of the fourth block.
            const unsigned r = 17 * (1 + (y / 4) * 2 + x / 4) + 2;
            EXPECT_EQ(px[y * 6 + x], 0xFF000000u | (r << 16) | 0x0202) << x << "," << y;
        }
    }
    float rgba[4];
    SF(SF::ETC1_RGB_4BPP).getPixel(5, 5, data.data(), 16, SF(), nullptr, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 70.0f / 255.0f);
}

TEST(BlockDecoderTest, DecodingIntoAPaletteWritesNibbles)
{
    // Columns 0-3 of a DXT1 block hold colours 0-3; the palette holds them in that order.
    std::vector<unsigned char> block = dxt1Block(0xF800, 0x001F, 0xE4);
    unsigned colours[4];
    gr::getBlockColorsA8R8G8B8(reinterpret_cast<const gr::DXTColBlock*>(block.data()), colours);
    // The twelve unused entries stay zero. They are transparent and the block's colours are
    // opaque, so none of them can be an exact match.
    std::vector<unsigned char> pal(16 * 4, 0);
    std::memcpy(pal.data(), colours, sizeof(colours));
    unsigned char out[8];
    std::memset(out, 0x77, sizeof(out));
    SF(SF::P4).copyPixels(out, 2, SF(SF::A8R8G8B8), pal.data(), SF(SF::DXT1), block.data(), 8, SF(), nullptr, 4, 4);
    for (int y = 0; y < 4; ++y)
    {
        // Two pixels share a byte with the left one in the high nibble, so indices 0, 1, 2, 3 are
        // stored as 01 23. The filler 0x77 would show a nibble that was missed.
        EXPECT_EQ(out[2 * y], 0x01) << y;
        EXPECT_EQ(out[2 * y + 1], 0x23) << y;
    }
}

TEST(BlockDecoderTest, PvrtcIsNotDecodedInSoftware)
{
    // Handmade 4 bpp and 2 bpp blocks (colour words and modulation bits).
    const unsigned char blocks[4][8] = {
        {0xAA, 0xAA, 0xAA, 0xAA, 0xFE, 0xFF, 0x00, 0x80},
        {0x00, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0xFF},
        {0x55, 0x55, 0x55, 0x55, 0x10, 0x42, 0x08, 0x21},
        {0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFC, 0x1F, 0x80},
    };
    const SF::SurfaceFormatType types[] = {SF::RGB_PVRTC_GL_4BPP, SF::RGBA_PVRTC_GL_4BPP, SF::RGB_PVRTC_GL_2BPP,
                                           SF::RGBA_PVRTC_GL_2BPP};
    std::vector<unsigned char> data;
    for (int i = 0; i < 8; ++i)
        data.insert(data.end(), blocks[i % 4], blocks[i % 4] + 8);
    for (SF::SurfaceFormatType t : types)
    {
        SCOPED_TRACE(SF(t).toString());
        const SF f(t);
        EXPECT_EQ(f.hasAlpha(), t == SF::RGBA_PVRTC_GL_4BPP || t == SF::RGBA_PVRTC_GL_2BPP);
        // 8x8 at 4 bpp and 16x8 at 2 bpp are both 32 bytes, the smallest surface.
        const int w = f.bitsPerPixel() == 4 ? 8 : 16;
        EXPECT_EQ(f.getMemoryUsage(w, 8), 32);
        std::vector<unsigned char> out(size_t(w) * 8 * 4, 0xAB);
        SF(SF::A8R8G8B8).copyPixelsChecked(out.data(), w * 4, int(out.size()), SF(), nullptr, f, data.data(), 8,
                                           32, SF(), nullptr, 0, w, 8);
        // The call returns normally but leaves the destination alone, so the filler must survive
        // in each byte.
        for (unsigned char c : out)
            ASSERT_EQ(c, 0xAB);
        // Starting from 9 shows that getPixel really writes zeros, unlike the rectangle
        // conversion, which writes nothing.
        float rgba[4] = {9, 9, 9, 9};
        f.getPixel(3, 5, data.data(), 8, SF(), nullptr, rgba);
        for (float c : rgba)
            EXPECT_EQ(c, 0.0f);
        // Data shorter than the surface is refused all the same.
        EXPECT_THROW(SF(SF::A8R8G8B8).copyPixelsChecked(out.data(), w * 4, int(out.size()), SF(), nullptr, f,
                                                        data.data(), 8, 31, SF(), nullptr, 0, w, 8),
                     gr::GraphicsException);
    }
}

TEST(BlockDecoderTest, CheckedConversionRefusesShortData)
{
    struct Case
    {
        SF::SurfaceFormatType src;
        int w, h, pitch, srcBytes, dstBytes;
        int needed;  // 0: accepted
    };
    // The size needed is the pitch for each row but the last, plus the bytes used in the last row.
    // R5G6B5 at 3x3 with pitch 8 needs 2 * 8 + 6 = 22, so 21 is refused. Block formats count block
    // rows: DXT5 at 8x5 needs 32 + 32 = 64.
    const Case cases[] = {
        {SF::DXT1, 4, 4, 8, 7, 64, 8},
        {SF::DXT1, 4, 4, 8, 8, 64, 0},
        {SF::DXT5, 8, 5, 32, 63, 160, 64},
        {SF::ETC1_RGB_4BPP, 6, 6, 16, 24, 144, 32},
        {SF::ETC1_RGB_4BPP, 6, 6, 16, 32, 144, 0},
        {SF::R5G6B5, 3, 3, 8, 21, 36, 22},
        {SF::P4, 3, 2, 2, 4, 24, 0},
        {SF::P4, 3, 2, 2, 3, 24, 4},
        // The destination must hold the rectangle too.
        {SF::A8R8G8B8, 2, 2, 8, 16, 15, 16},
    };
    // Both buffers are larger than the sizes any case states, so it is the stated sizes that
    // decide between acceptance and refusal.
    std::vector<unsigned char> src(256, 0x5A);
    std::vector<unsigned char> dst(256, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(SF(c.src).toString()) + " " + std::to_string(c.srcBytes));
        bool thrown = false;
        try
        {
            SF(SF::A8R8G8B8).copyPixelsChecked(dst.data(), c.w * 4, c.dstBytes, SF(), nullptr, SF(c.src),
                                               src.data(), c.pitch, c.srcBytes, SF(), nullptr, 0, c.w, c.h);
        }
        catch (const gr::GraphicsException& e)
        {
            thrown = true;
            // The exception keeps the pattern and its arguments apart, so the text is compared
            // unfilled and argument 4, the bytes needed, is checked as a number.
            EXPECT_EQ(std::string(e.getMessage().pattern().c_str()),
                      "Surface data too short: {0} bytes for a {1}x{2} {3} rectangle, {4} needed");
            EXPECT_EQ(e.getMessage().getArgument(4).doubleValue(), c.needed);
        }
        EXPECT_EQ(thrown, c.needed != 0);
    }
    // A negative width, and below it a negative pitch, must be refused even though the stated
    // sizes are ample.
    EXPECT_THROW(SF(SF::A8R8G8B8).copyPixelsChecked(dst.data(), 4, 256, SF(), nullptr, SF(SF::R5G6B5), src.data(),
                                                    2, 256, SF(), nullptr, 0, -1, 1),
                 gr::GraphicsException);
    EXPECT_THROW(SF(SF::A8R8G8B8).copyPixelsChecked(dst.data(), 4, 256, SF(), nullptr, SF(SF::R5G6B5), src.data(),
                                                    -2, 256, SF(), nullptr, 0, 1, 1),
                 gr::GraphicsException);
}

TEST(BlockDecoderTest, CheckedConversionReadsMissingPaletteEntriesAsZero)
{
    // A two-entry palette; index 5 lies past it and reads as transparent black.
    const unsigned char pal[8] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF};
    const unsigned char src[3] = {1, 5, 0};
    unsigned char out[12];
    // The 2 after the palette pointer is its entry count, which is what lets index 5 be recognised
    // as out of range.
    SF(SF::A8R8G8B8).copyPixelsChecked(out, 12, 12, SF(), nullptr, SF(SF::P8), src, 3, 3, SF(SF::A8R8G8B8), pal, 2,
                                       3, 1);
    EXPECT_EQ(readLE(out), 0xFF605040u);
    EXPECT_EQ(readLE(out + 4), 0u);
    EXPECT_EQ(readLE(out + 8), 0xFF302010u);
}

} // namespace
