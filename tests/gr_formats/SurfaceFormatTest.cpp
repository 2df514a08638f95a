/*
 * Checks the format table and the conversions between formats, mostly one row or one pixel at a
 * time. A hand-written table lists what each type should report, and loops over the type numbers
 * compare it with the library's own tables and accessors. Small helpers turn numbers into
 * little-endian bytes and back, so expected pixels can be written as plain hex values. From there
 * the tests go on to sizes, packed and float conversions, palettes, rectangles with a pitch and
 * reading single pixels.
 */
#include "gr_formats/GraphicsException.h"
#include "gr_formats/SurfaceFormat.h"
#include "math/half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using gr::SurfaceFormat;
typedef SurfaceFormat SF;

struct Desc
{
    const char* name;
    // Zero for UNKNOWN and for the DXT formats, which are sized by whole blocks; the PVRTC and
    // ETC1 rows do carry a bit count.
    int bits;
    // Masks apply to the pixel read as a little-endian number. Four zeros mean the format has no
    // packed channels, as with palette, block, float and depth formats. Luminance formats repeat
    // one mask for red, green and blue.
    unsigned r, g, b, a;
};

// Every format in type order: name, bits per pixel and the four masks.
const Desc kFormats[SF::SURFACE_LAST] = {
    {"UNKNOWN", 0, 0, 0, 0, 0},
    {"R8G8B8", 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"B8G8R8", 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {"A8R8G8B8", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {"X8R8G8B8", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"X8B8G8R8", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {"A8B8G8R8", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {"R5G6B5", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0},
    {"R6G6B6", 32, 0x0003F000, 0x00000FC0, 0x0000003F, 0},
    {"P4", 4, 0, 0, 0, 0},
    {"P8", 8, 0, 0, 0, 0},
    {"L8", 8, 0xFF, 0xFF, 0xFF, 0},
    {"A8L8", 16, 0x00FF, 0x00FF, 0x00FF, 0xFF00},
    {"A1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {"X4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0},
    {"A4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {"A4B4G4R4", 16, 0x000F, 0x00F0, 0x0F00, 0xF000},
    {"R4G4B4A4", 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {"A1B5G5R5", 16, 0x001F, 0x03E0, 0x7C00, 0x8000},
    {"R5G5B5A1", 16, 0xF800, 0x07C0, 0x003E, 0x0001},
    {"R3G3B2", 8, 0xE0, 0x1C, 0x03, 0},
    {"R3G2B3", 8, 0xE0, 0x18, 0x07, 0},
    {"A8", 8, 0, 0, 0, 0xFF},
    {"A8R3G3B2", 16, 0x00E0, 0x001C, 0x0003, 0xFF00},
    {"A8R3G2B3", 16, 0x00E0, 0x0018, 0x0007, 0xFF00},
    {"DXT1", 0, 0, 0, 0, 0},
    {"DXT3", 0, 0, 0, 0, 0},
    {"DXT5", 0, 0, 0, 0, 0},
    {"RGB_PVRTC_GL_2BPP", 2, 0, 0, 0, 0},
    {"RGBA_PVRTC_GL_2BPP", 2, 0, 0, 0, 0},
    {"RGB_PVRTC_GL_4BPP", 4, 0, 0, 0, 0},
    {"RGBA_PVRTC_GL_4BPP", 4, 0, 0, 0, 0},
    {"ETC1_RGB_4BPP", 4, 0, 0, 0, 0},
    {"R16F", 16, 0, 0, 0, 0},
    {"G16R16F", 32, 0, 0, 0, 0},
    {"A16B16G16R16F", 64, 0, 0, 0, 0},
    {"R32F", 32, 0, 0, 0, 0},
    {"G32R32F", 64, 0, 0, 0, 0},
    {"A32B32G32R32F", 128, 0, 0, 0, 0},
    {"D32", 32, 0, 0, 0, 0},
    {"D24", 24, 0, 0, 0, 0},
    {"D16", 16, 0, 0, 0, 0},
    {"D24S8", 32, 0, 0, 0, 0},
};

int popCount(unsigned v)
{
    int n = 0;
    // v & (v - 1) clears the lowest set bit, so the loop runs once per set bit: five times for
    // 0xF800 and not at all for 0.
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// Gives the low bytes of v, lowest first, on any host. At most 8 bytes can be asked for, since a
// larger shift would exceed the width of v.
std::vector<unsigned char> le(std::uint64_t v, int bytes)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return out;
}

// Takes up to four bytes; with three, as for the 24-bit formats, the top byte of the result is 0.
std::uint32_t readLE(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

// One pixel of src converted into dst (no palettes), as a little-endian value.
std::uint32_t convert1(SF::SurfaceFormatType dstType, SF::SurfaceFormatType srcType, std::uint32_t src)
{
    const SF dst(dstType);
    // Four bytes are supplied whatever the source type, so this helper suits sources of up to 32
    // bits per pixel.
    const std::vector<unsigned char> in = le(src, 4);
    // Sixteen bytes hold one pixel of the widest format, 128 bits.
    unsigned char out[16] = {};
    dst.copyPixels(out, SF(), nullptr, SF(srcType), in.data(), SF(), nullptr, 1);
    // Reads back just the bytes that belong to the destination pixel: 2 for R5G6B5, 3 for R8G8B8,
    // and the first 4 for anything of 32 bits or more.
    return readLE(out, dst.bitsPerPixel() >= 32 ? 4 : dst.bitsPerPixel() / 8);
}

// Returns the name carried by the exception, so that callers can compare it with the one they
// passed in.
std::string thrownMessage(const char* name)
{
    try
    {
        SurfaceFormat f(name);
    }
    catch (const gr::GraphicsException& e)
    {
        EXPECT_EQ(std::string(e.getMessage().pattern().c_str()), "Unknown surface format: {0}");
        EXPECT_EQ(e.getMessage().arguments(), 1);
        return e.getMessage().getArgument(0).stringValue().c_str();
    }
    // The explicit failure is needed because the empty string returned below is also the correct
    // answer for an empty or null name.
    ADD_FAILURE() << "no exception for " << (name ? name : "null");
    return "";
}

TEST(SurfaceFormatTest, DescriptorOfEveryFormat)
{
    // The type number is used as the index into kFormats, FORMAT_NAMES and FORMATDESC, so the
    // three must stay in enum order.
    for (int t = 0; t < SF::SURFACE_LAST; ++t)
    {
        const Desc& d = kFormats[t];
        SCOPED_TRACE(d.name);
        const SF f(static_cast<SF::SurfaceFormatType>(t));
        EXPECT_STREQ(f.toString(), d.name);
        EXPECT_STREQ(gr::FORMAT_NAMES[t], d.name);
        EXPECT_EQ(gr::FORMATDESC[t][0], unsigned(t));
        EXPECT_EQ(f.bitsPerPixel(), d.bits);
        const unsigned masks[4] = {d.r, d.g, d.b, d.a};
        for (int c = 0; c < 4; ++c)
        {
            // Column 0 of a descriptor is the type number and the masks start at column 2, in the
            // order red, green, blue, alpha.
            EXPECT_EQ(gr::FORMATDESC[t][2 + c], masks[c]);
            EXPECT_EQ(f.getChannelMask(c), masks[c]);
            EXPECT_EQ(f.getChannelBitCount(c), popCount(masks[c]));
        }
        // These formats carry alpha inside their blocks and have no alpha mask, so hasAlpha cannot
        // be derived from the masks alone.
        const bool blockAlpha = t == SF::DXT1 || t == SF::DXT3 || t == SF::DXT5 || t == SF::RGBA_PVRTC_GL_2BPP ||
                                t == SF::RGBA_PVRTC_GL_4BPP;
        EXPECT_EQ(f.hasAlpha(), d.a != 0 || blockAlpha);
        // The range test relies on the block formats being neighbours in the enum, from DXT1 to
        // ETC1_RGB_4BPP.
        EXPECT_EQ(f.isCompressed(), t >= SF::DXT1 && t <= SF::ETC1_RGB_4BPP);
        EXPECT_EQ(f.paletteEntries(), t == SF::P8 ? 256 : (t == SF::P4 ? 16 : 0));
        // UNKNOWN is left out because its name is refused by the constructor that takes a name.
        if (t != SF::UNKNOWN)
        {
            EXPECT_EQ(SF(d.name).type(), t);
        }
    }
    // Channel numbers outside 0-3 have no mask.
    EXPECT_EQ(SF(SF::A8R8G8B8).getChannelMask(4), 0u);
    EXPECT_EQ(SF(SF::A8R8G8B8).getChannelMask(-1), 0u);
    // A default-constructed format is UNKNOWN, which is what the tests pass where there is no
    // palette.
    EXPECT_EQ(SF().type(), SF::UNKNOWN);
}

TEST(SurfaceFormatTest, FloatLayouts)
{
    // The first column is the size of one channel in bits; the rest give the slot of red, green,
    // blue and alpha in the pixel, with -1 for a channel that is not stored.
    const int expected[6][5] = {
        {16, 0, -1, -1, -1}, {16, 0, 1, -1, -1}, {16, 0, 1, 2, 3},
        {32, 0, -1, -1, -1}, {32, 0, 1, -1, -1}, {32, 0, 1, 2, 3},
    };
    for (int r = 0; r < 6; ++r)
    {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(gr::HDR_INFO[r][c], expected[r][c]) << r << "," << c;
        // Row r of HDR_INFO belongs to type R16F + r, so the six float formats must stay together
        // and in this order.
        EXPECT_TRUE(SF(static_cast<SF::SurfaceFormatType>(SF::R16F + r)).isFloat());
    }
    EXPECT_FALSE(SF(SF::D32).isFloat());
}

TEST(SurfaceFormatTest, UnknownNamesThrowWithTheGivenName)
{
    // Names must match exactly: another case, a trailing blank and a shortened name all fail.
    // UNKNOWN is refused although it appears in the name table.
    const char* const names[] = {"dxt1", "UNKNOWN", "", "A8R8G8B8 ", "R5G6B"};
    for (const char* name : names)
        EXPECT_EQ(thrownMessage(name), name);
    // A null name throws as well, and is reported as an empty string.
    EXPECT_EQ(thrownMessage(nullptr), "");
    EXPECT_EQ(SF("DXT1").type(), SF::DXT1);
    // A GraphicsException is a lang::Exception.
    EXPECT_THROW(SF("x"), lang::Exception);
}

TEST(SurfaceFormatTest, FormatFromBitsAndMasksTakesTheLastMatch)
{
    struct Case
    {
        int bits;
        unsigned r, g, b, a;
        SF::SurfaceFormatType expected;
    };
    // Formats without masks can share a descriptor, and the highest type number wins. With 4 bits
    // and no masks, P4, two PVRTC formats and ETC1 all fit, so ETC1 is the answer. A combination
    // that fits nothing gives UNKNOWN.
    const Case cases[] = {
        {32, 0, 0, 0, 0, SF::D24S8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, SF::A8R8G8B8},
        {16, 1, 2, 3, 4, SF::UNKNOWN},
        {16, 0, 0, 0, 0, SF::D16},
        {4, 0, 0, 0, 0, SF::ETC1_RGB_4BPP},
        {0, 0, 0, 0, 0, SF::DXT5},
        {8, 0, 0, 0, 0, SF::P8},
        {24, 0, 0, 0, 0, SF::D24},
        {2, 0, 0, 0, 0, SF::RGBA_PVRTC_GL_2BPP},
        {64, 0, 0, 0, 0, SF::G32R32F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SF(c.bits, c.r, c.g, c.b, c.a).type(), c.expected) << c.bits << " " << std::hex << c.r;

    // Every format with a mask is the only one with its descriptor.
    for (int t = 0; t < SF::SURFACE_LAST; ++t)
    {
        const Desc& d = kFormats[t];
        // Formats without masks are skipped: D32, for instance, has the same bits and masks as
        // D24S8 and would come back as that.
        if (d.r | d.g | d.b | d.a)
        {
            EXPECT_EQ(SF(d.bits, d.r, d.g, d.b, d.a).type(), t) << d.name;
        }
    }
}

TEST(SurfaceFormatTest, MemoryUsage)
{
    struct Case
    {
        SF::SurfaceFormatType type;
        int w, h;
        int bytes;
    };
    // DXT1 at 5x5 takes 2 * 2 blocks of 8 bytes. PVRTC raises small sides to a minimum, 16x8 at 2
    // bpp and 8x8 at 4 bpp, so 16x4 at 4 bpp counts as 16x8, or 64 bytes. A negative side gives 0.
    // For A8R8G8B8 at 65536 squared the true size is 2^34, which would wrap to 0 in 32 bits, so
    // the result is held at the largest int.
    const Case cases[] = {
        {SF::DXT1, 1, 1, 8},
        {SF::DXT5, 1, 1, 16},
        {SF::DXT3, 8, 4, 32},
        {SF::DXT1, 5, 5, 32},
        {SF::RGB_PVRTC_GL_2BPP, 1, 1, 32},
        {SF::RGBA_PVRTC_GL_2BPP, 32, 32, 256},
        {SF::RGB_PVRTC_GL_4BPP, 1, 1, 32},
        {SF::RGBA_PVRTC_GL_4BPP, 16, 4, 64},
        {SF::ETC1_RGB_4BPP, 1, 1, 8},
        {SF::ETC1_RGB_4BPP, 8, 8, 32},
        // Partial blocks of sides that are not multiples of 4 are counted whole.
        {SF::ETC1_RGB_4BPP, 6, 6, 32},
        {SF::ETC1_RGB_4BPP, 5, 3, 16},
        {SF::ETC1_RGB_4BPP, 10, 1, 24},
        {SF::A8R8G8B8, 16, 16, 1024},
        {SF::R5G6B5, 3, 3, 18},
        {SF::P4, 4, 4, 8},
        {SF::A32B32G32R32F, 2, 2, 64},
        {SF::A8R8G8B8, -1, 4, 0},
        // Absurd sides cannot wrap round into a small size.
        {SF::A8R8G8B8, 65536, 65536, std::numeric_limits<int>::max()},
        {SF::DXT5, 100000, 100000, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SF(c.type).getMemoryUsage(c.w, c.h), c.bytes) << SF(c.type).toString() << " " << c.w << "x" << c.h;
}

TEST(SurfaceFormatTest, RectBytes)
{
    // The last row counts only the bytes it uses, here 3 * 4, so a buffer need not contain padding
    // after it.
    EXPECT_EQ(SF(SF::A8R8G8B8).getRectBytes(3, 2, 20), 20 + 12);
    // Three 4-bit pixels are 12 bits, rounded up to 2 bytes.
    EXPECT_EQ(SF(SF::P4).getRectBytes(3, 1, 0), 2);
    // For DXT the pitch separates rows of blocks: five lines make two block rows, and the last one
    // holds two 8-byte blocks.
    EXPECT_EQ(SF(SF::DXT1).getRectBytes(5, 5, 100), 100 + 16);
    EXPECT_EQ(SF(SF::DXT5).getRectBytes(4, 4, 16), 16);
    // ETC1 blocks are addressed from the width: the pitch does not matter.
    EXPECT_EQ(SF(SF::ETC1_RGB_4BPP).getRectBytes(6, 6, 0), 32);
    // An empty rectangle needs nothing, while -1 reports a request that cannot be met: a negative
    // pitch, or a total beyond int such as 99999 * 100000 + 4.
    EXPECT_EQ(SF(SF::A8R8G8B8).getRectBytes(0, 5, 4), 0);
    EXPECT_EQ(SF(SF::A8R8G8B8).getRectBytes(1, 1, -4), -1);
    EXPECT_EQ(SF(SF::A8R8G8B8).getRectBytes(1, 100000, 100000), -1);
}

TEST(SurfaceFormatTest, SinglePixelConversions)
{
    struct Case
    {
        SF::SurfaceFormatType src;
        std::uint32_t in;
        SF::SurfaceFormatType dst;
        std::uint32_t out;
    };
    // Outputs are the destination's own bytes as a number, so 16-bit results have four hex digits.
    // Example: 0x12FF8040 to R5G6B5 takes 0xFF >> 3 = 31, 0x80 >> 2 = 32 and 0x40 >> 3 = 8. A
    // one-bit alpha keeps the top bit, so 0x80 becomes 1 and 0x7F becomes 0.
    const Case cases[] = {
        // Channels widen by shifting, without bit replication; a missing alpha is opaque.
        {SF::R5G6B5, 0xF800, SF::A8R8G8B8, 0xFFF80000},
        {SF::R5G6B5, 0x07E0, SF::A8R8G8B8, 0xFF00FC00},
        // Narrowing keeps the top bits; alpha is dropped.
        {SF::A8R8G8B8, 0x12FF8040, SF::R5G6B5, (31u << 11) | (32u << 5) | 8u},
        // Missing colour channels are white.
        {SF::A8, 0x7F, SF::A8R8G8B8, 0x7FFFFFFF},
        // Bits outside all masks are set.
        {SF::A8R8G8B8, 0x00123456, SF::X8R8G8B8, 0xFF123456},
        {SF::A8R8G8B8, 0x80123456, SF::A8B8G8R8, 0x80563412},
        {SF::A8R8G8B8, 0x80123456, SF::R8G8B8, 0x123456},
        {SF::A8R8G8B8, 0x80123456, SF::B8G8R8, 0x563412},
        {SF::L8, 0x9A, SF::A8R8G8B8, 0xFF9A9A9A},
        {SF::A8L8, 0x409A, SF::A8R8G8B8, 0x409A9A9A},
        {SF::A8R8G8B8, 0x80FF0000, SF::R4G4B4A4, 0xF008},
        {SF::A8R8G8B8, 0x80FF0000, SF::R5G5B5A1, 0xF801},
        {SF::A8R8G8B8, 0x7FFF0000, SF::A1R5G5B5, 0x7C00},
        {SF::A8R8G8B8, 0xFF00FF00, SF::R3G2B3, 0x18},
        {SF::A8R8G8B8, 0xFF0000FF, SF::A8R3G3B2, 0xFF03},
        {SF::A8R8G8B8, 0x00FCFCFC, SF::R6G6B6, 0xFFFFFFFF},
        {SF::R6G6B6, 0x3F, SF::A8R8G8B8, 0xFF0000FC},
        // The same type copies the bytes as they stand, X byte included.
        {SF::X8R8G8B8, 0x00123456, SF::X8R8G8B8, 0x00123456},
        // A source with no masks gives white, opaque.
        {SF::D16, 0x1234, SF::A8R8G8B8, 0xFFFFFFFF},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(convert1(c.dst, c.src, c.in), c.out)
            << SF(c.src).toString() << " " << std::hex << c.in << " -> " << SF(c.dst).toString();
    }
}

TEST(SurfaceFormatTest, LosslessRoundTripsThroughA8R8G8B8)
{
    // Every value of each 8- and 16-bit packed format survives a trip through
    // "A8R8G8B8", except bits outside all masks, which come back set.
    for (int t = 0; t < SF::SURFACE_LAST; ++t)
    {
        const SF f(static_cast<SF::SurfaceFormatType>(t));
        const unsigned all = f.getChannelMask(0) | f.getChannelMask(1) | f.getChannelMask(2) | f.getChannelMask(3);
        const int bits = f.bitsPerPixel();
        // Left out are formats without masks, which have no channels to carry over, and those
        // above 16 bits, which have too many values to enumerate. L8 is checked on its own further
        // down.
        if (all == 0 || bits > 16 || f.type() == SF::L8 || f.type() == SF::A8L8)
            continue;
        SCOPED_TRACE(f.toString());
        const unsigned full = (1u << bits) - 1;
        const int count = int(full) + 1;
        const int bytes = bits / 8;
        std::vector<unsigned char> values(size_t(count) * bytes);
        for (unsigned v = 0; v <= full; ++v)
            for (int b = 0; b < bytes; ++b)
                values[v * bytes + b] = static_cast<unsigned char>(v >> (8 * b));
        std::vector<unsigned char> argb(size_t(count) * 4);
        std::vector<unsigned char> back(values.size());
        // The whole value range is converted as one row, so this also checks that both sides
        // advance by their own pixel size.
        SF(SF::A8R8G8B8).copyPixels(argb.data(), SF(), nullptr, f, values.data(), SF(), nullptr, count);
        f.copyPixels(back.data(), SF(), nullptr, SF(SF::A8R8G8B8), argb.data(), SF(), nullptr, count);
        // Mismatches are counted, so a broken format reports one failure instead of up to 65536.
        int bad = 0;
        for (unsigned v = 0; v <= full; ++v)
        {
            // Example for X4R4G4B4: 0x0123 must come back as 0xF123, because the top four bits
            // belong to no channel and are written as ones.
            if (readLE(&back[v * bytes], bytes) != ((v & all) | (full & ~all)))
                ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
    // Luminance keeps its value; 32-bit layouts keep every channel.
    for (unsigned v = 0; v < 256; ++v)
        EXPECT_EQ(convert1(SF::L8, SF::A8R8G8B8, convert1(SF::A8R8G8B8, SF::L8, v)), v);
    const std::uint32_t samples[] = {0x00000000, 0xFFFFFFFF, 0x80123456, 0x01FEDCBA};
    for (std::uint32_t v : samples)
    {
        EXPECT_EQ(convert1(SF::A8R8G8B8, SF::A8B8G8R8, convert1(SF::A8B8G8R8, SF::A8R8G8B8, v)), v);
        // X8R8G8B8 cannot hold alpha, so the way back yields an opaque pixel: 0x80123456 returns
        // as 0xFF123456.
        EXPECT_EQ(convert1(SF::A8R8G8B8, SF::X8R8G8B8, convert1(SF::X8R8G8B8, SF::A8R8G8B8, v)),
                  v | 0xFF000000);
    }
}

TEST(SurfaceFormatTest, FloatConversions)
{
    const SF argb(SF::A8R8G8B8);
    const SF rgba32(SF::A32B32G32R32F);

    // Every 8-bit channel value survives a trip through single precision.
    for (unsigned c = 0; c < 256; ++c)
    {
        // Green runs opposite to red and blue is scrambled, so swapped channels would be noticed.
        // Alpha equals red, which gives f[0] and f[3] the same expected value.
        const std::uint32_t v = (c << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5A);
        float f[4];
        const std::vector<unsigned char> in = le(v, 4);
        rgba32.copyPixels(f, SF(), nullptr, argb, in.data(), SF(), nullptr, 1);
        ASSERT_FLOAT_EQ(f[0], float(c) / 255.0f);
        ASSERT_FLOAT_EQ(f[3], float(c) / 255.0f);
        unsigned char out[4];
        argb.copyPixels(out, SF(), nullptr, rgba32, f, SF(), nullptr, 1);
        ASSERT_EQ(readLE(out, 4), v) << c;
    }

    // Float sources clamp to 0...1; NaN reads 0; a missing alpha is 1.
    {
        // The conversion to 8 bits truncates: 0.5 * 255 is 127.5 and is stored as 0x7F.
        const float f[4] = {-0.5f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
        unsigned char out[4];
        argb.copyPixels(out, SF(), nullptr, rgba32, f, SF(), nullptr, 1);
        EXPECT_EQ(readLE(out, 4), 0x7F00FF00u);
        // G32R32F stores red first and green second. Blue has no slot and reads 0, unlike the
        // packed formats, where a missing colour is white.
        const float g[2] = {1.0f, 0.0f};
        argb.copyPixels(out, SF(), nullptr, SF(SF::G32R32F), g, SF(), nullptr, 1);
        EXPECT_EQ(readLE(out, 4), 0xFFFF0000u);
    }

    // Half precision: 1.0 is 0x3C00 both ways; large values become infinity, tiny ones zero.
    struct HalfCase
    {
        float in;
        unsigned short half;
    };
    // 65504 is the largest finite half. 65520 lies midway to the next step and rounds to infinity,
    // while 1e-10 is below the smallest half and becomes 0.
    const HalfCase halves[] = {{1.0f, 0x3C00}, {65520.0f, 0x7C00}, {1e-10f, 0x0000}, {-2.0f, 0xC000},
                               {65504.0f, 0x7BFF}};
    for (const HalfCase& h : halves)
    {
        unsigned char out[2];
        SF(SF::R16F).copyPixels(out, SF(), nullptr, SF(SF::R32F), &h.in, SF(), nullptr, 1);
        EXPECT_EQ(readLE(out, 2), h.half) << h.in;
    }
    {
        // Four halves, low byte first: 1.0, 0.5, 0.0 and 1.0, in the order red, green, blue,
        // alpha.
        const unsigned char one[8] = {0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0x3C};
        float f[4] = {};
        rgba32.copyPixels(f, SF(), nullptr, SF(SF::A16B16G16R16F), one, SF(), nullptr, 1);
        EXPECT_EQ(f[0], 1.0f);
        EXPECT_EQ(f[1], 0.5f);
        EXPECT_EQ(f[2], 0.0f);
        EXPECT_EQ(f[3], 1.0f);
        // R16F alone: green and blue 0, alpha 1.
        rgba32.copyPixels(f, SF(), nullptr, SF(SF::R16F), one + 2, SF(), nullptr, 1);
        // The source pointer was moved on by 2 bytes, so the single half read is the 0.5.
        EXPECT_EQ(f[0], 0.5f);
        EXPECT_EQ(f[1], 0.0f);
        EXPECT_EQ(f[2], 0.0f);
        EXPECT_EQ(f[3], 1.0f);
    }
    // Channels without a slot are dropped; the next pixel follows at its own size.
    {
        // The pixels are opaque red and opaque blue, so the red channel alone gives 1 and then 0.
        const std::vector<unsigned char> in = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF};
        float f[4] = {9, 9, 9, 9};
        SF(SF::R32F).copyPixels(f, SF(), nullptr, argb, in.data(), SF(), nullptr, 2);
        EXPECT_EQ(f[0], 1.0f);
        EXPECT_EQ(f[1], 0.0f);
        // Two R32F pixels fill two floats; the third keeping its 9 shows that the dropped channels
        // were not written.
        EXPECT_EQ(f[2], 9.0f);
    }
}

TEST(SurfaceFormatTest, PaletteSourcesAndDestinations)
{
    const SF argb(SF::A8R8G8B8);
    // 16 entries: entry i = 0xFF000000 | i * 0x111111.
    std::vector<unsigned char> pal;
    for (unsigned i = 0; i < 16; ++i)
    {
        const std::vector<unsigned char> e = le(0xFF000000u | (i * 0x111111u), 4);
        pal.insert(pal.end(), e.begin(), e.end());
    }

    // "P4": the first pixel of a byte is its high nibble.
    {
        // 0x1F holds index 1 and then index 15, which are dark grey and white in this palette.
        const unsigned char src[1] = {0x1F};
        unsigned char out[8];
        argb.copyPixels(out, SF(), nullptr, SF(SF::P4), src, argb, pal.data(), 2);
        EXPECT_EQ(readLE(out, 4), 0xFF111111u);
        EXPECT_EQ(readLE(out + 4, 4), 0xFFFFFFFFu);
    }

    // "P8" destination: the first exact match wins and ends the search.
    std::vector<unsigned char> pal256(256 * 4, 0);
    for (int i = 0; i < 256; ++i)
    {
        // Entry i is the opaque grey of value i, so the colour expected for an index can be read
        // off directly.
        const std::vector<unsigned char> e = le(0xFF000000u | unsigned(i) * 0x010101u, 4);
        std::memcpy(&pal256[i * 4], e.data(), 4);
    }
    const std::vector<unsigned char> target = le(0xFF102030, 4);
    // Entries 5 and 9 now hold the same colour, so the result tells whether the first or the last
    // match is taken.
    std::memcpy(&pal256[5 * 4], target.data(), 4);
    std::memcpy(&pal256[9 * 4], target.data(), 4);
    {
        unsigned char idx = 0;
        SF(SF::P8).copyPixels(&idx, argb, pal256.data(), argb, target.data(), SF(), nullptr, 1);
        EXPECT_EQ(idx, 5);
    }
    // No exact match: the first entry of the smallest squared distance. Grey 0x21 lies
    // between entries 0x20 and 0x22 at the same distance once entry 0x21 is taken away.
    {
        // With entry 0x21 replaced by a distant colour, 0x20 and 0x22 both differ from the grey by
        // 1 in three channels, a squared distance of 3, and the lower index must win.
        const std::vector<unsigned char> far = le(0x00FF00FF, 4);
        std::memcpy(&pal256[0x21 * 4], far.data(), 4);
        unsigned char idx = 0;
        const std::vector<unsigned char> grey = le(0xFF212121, 4);
        SF(SF::P8).copyPixels(&idx, argb, pal256.data(), argb, grey.data(), SF(), nullptr, 1);
        EXPECT_EQ(idx, 0x20);
    }
    // "P4" destination writes nibbles, high first, and keeps the other nibble.
    {
        // Three pixels match entries 3, 14 and 7. They fill the first byte and the high nibble of
        // the second, whose low nibble A has to survive.
        unsigned char out[2] = {0xAA, 0xAA};
        std::vector<unsigned char> in = le(0xFF333333, 4);
        const std::vector<unsigned char> second = le(0xFFEEEEEE, 4);
        const std::vector<unsigned char> third = le(0xFF777777, 4);
        in.insert(in.end(), second.begin(), second.end());
        in.insert(in.end(), third.begin(), third.end());
        SF(SF::P4).copyPixels(out, argb, pal.data(), argb, in.data(), SF(), nullptr, 3);
        EXPECT_EQ(out[0], 0x3E);
        EXPECT_EQ(out[1], 0x7A);
    }
    // The same palette type copies the indices, whatever the palettes hold.
    {
        const unsigned char src[3] = {0x12, 0x34, 0x56};
        unsigned char out[3] = {0, 0, 0xCC};
        // The two palettes differ in format and content, so a conversion that went through colours
        // would not give the same indices back.
        SF(SF::P4).copyPixels(out, argb, pal.data(), SF(SF::P4), src, SF(SF::R5G6B5), pal256.data(), 5);
        // Five nibbles: two whole bytes and the high nibble of the third; its low nibble stays.
        EXPECT_EQ(out[0], 0x12);
        EXPECT_EQ(out[1], 0x34);
        EXPECT_EQ(out[2], 0x5C);
        unsigned char p8[3] = {};
        SF(SF::P8).copyPixels(p8, argb, pal.data(), SF(SF::P8), src, argb, pal256.data(), 3);
        EXPECT_EQ(std::memcmp(p8, src, 3), 0);
    }
    // A palette in another format converts too.
    {
        // Two R5G6B5 entries, red and then green. Entries are read at their own size of 2 bytes,
        // and index 1 widens to 0xFC in green like any other pixel of that format.
        const std::vector<unsigned char> pal565 = {0x00, 0xF8, 0xE0, 0x07};
        unsigned char out[4];
        const unsigned char low[1] = {0x01};
        argb.copyPixels(out, SF(), nullptr, SF(SF::P8), low, SF(SF::R5G6B5), pal565.data(), 1);
        EXPECT_EQ(readLE(out, 4), 0xFF00FC00u);
    }
    // Without a palette, indices have no colour: white, opaque.
    {
        const unsigned char src[1] = {0x07};
        unsigned char out[4];
        argb.copyPixels(out, SF(), nullptr, SF(SF::P8), src, SF(), nullptr, 1);
        EXPECT_EQ(readLE(out, 4), 0xFFFFFFFFu);
    }
}

// The form without pitches handles a single row of pixels, while a block covers four rows, so both
// directions leave the destination as it was.
TEST(SurfaceFormatTest, BlockFormatsInTheRowFormWriteNothing)
{
    // With all bits set, data that was decoded or copied by mistake would show up against the
    // zeroed output.
    const unsigned char src[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const SF::SurfaceFormatType blocks[] = {SF::DXT1, SF::DXT3, SF::DXT5, SF::RGB_PVRTC_GL_4BPP,
                                            SF::ETC1_RGB_4BPP};
    for (SF::SurfaceFormatType b : blocks)
    {
        unsigned char out[16] = {};
        SF(SF::A8R8G8B8).copyPixels(out, SF(), nullptr, SF(b), src, SF(), nullptr, 4);
        SF(b).copyPixels(out, SF(), nullptr, SF(SF::A8R8G8B8), src, SF(), nullptr, 4);
        for (unsigned char c : out)
            EXPECT_EQ(c, 0) << SF(b).toString();
    }
}

TEST(SurfaceFormatTest, RectangleConversionUsesPitches)
{
    // A 3x2 "R5G6B5" rectangle with 8-byte rows into "A8R8G8B8" rows of 16 bytes.
    const unsigned char src[16] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xEE, 0xEE,
                                   0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0xEE, 0xEE};
    unsigned char dst[32];
    std::memset(dst, 0xEE, sizeof(dst));
    SF(SF::A8R8G8B8).copyPixels(dst, 16, SF(), nullptr, SF(SF::R5G6B5), src, 8, SF(), nullptr, 3, 2);
    const std::uint32_t expected[2][3] = {{0xFFF80000, 0xFF00FC00, 0xFF0000F8}, {0xFFF8FCF8, 0xFF000000, 0xFFF80000}};
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(readLE(dst + y * 16 + x * 4, 4), expected[y][x]) << x << "," << y;
        // Bytes 12 to 15 lie between the rectangle and the next row, and the filler there must
        // stay.
        EXPECT_EQ(readLE(dst + y * 16 + 12, 4), 0xEEEEEEEEu);
    }
}

TEST(SurfaceFormatTest, GetPixel)
{
    float rgba[4];
    // The first pixel is 0x7FFF8040, stored blue, green, red, alpha; getPixel returns them as red,
    // green, blue, alpha, scaled by 1 / 255.
    const std::vector<unsigned char> row = {0x40, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00};
    SF(SF::A8R8G8B8).getPixel(0, 0, row.data(), 8, SF(), nullptr, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(rgba[2], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(rgba[3], 127.0f / 255.0f);

    // "P4": x / 2 is the byte, the even pixel is the high nibble.
    const unsigned char p4[2][2] = {{0x00, 0x00}, {0x00, 0xF1}};
    const std::vector<unsigned char> pal = {0, 0, 0, 0, 0xFF, 0, 0, 0xFF};  // entry 1 blue, 15 black
    // The palette is extended to 16 zeroed entries because index 15 is looked up below.
    std::vector<unsigned char> pal16(16 * 4, 0);
    std::memcpy(pal16.data(), pal.data(), pal.size());
    // Row 1 starts 2 bytes in, and x = 3 falls in byte 3 / 2 = 1 of that row, 0xF1. The odd pixel
    // is the low nibble, so it uses entry 1.
    SF(SF::P4).getPixel(3, 1, p4, 2, SF(SF::A8R8G8B8), pal16.data(), rgba);
    EXPECT_EQ(rgba[2], 1.0f);
    EXPECT_EQ(rgba[3], 1.0f);
    // The even neighbour uses the high nibble, 15, whose entry is zero, so its alpha is 0 too.
    SF(SF::P4).getPixel(2, 1, p4, 2, SF(SF::A8R8G8B8), pal16.data(), rgba);
    EXPECT_EQ(rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], 0.0f);
}

} // namespace
