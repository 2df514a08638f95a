/*
 * Builds BMP files in memory, reads them through the image reader and compares formats, pixels and
 * error texts with values worked out independently. patternRows() makes the packed rows,
 * writeBmp() wraps them in headers, and pixelColour() decodes the same rows again to give the
 * expected colours. One table of readable files drives both parameterised tests, while a second
 * lists damaged headers with the exact message each must give. The pixel tests depend on order:
 * the reader takes the headers when it is constructed and the pixels later, from the same stream.
 */
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

using namespace imgtest;
using gr::SurfaceFormat;

namespace
{

/** Top-down rows of packed pixels: byte k of row y is (7k + 13y + 5) & 0xFF. */
std::vector<Bytes> patternRows(int width, int height, int bits)
{
    std::vector<Bytes> rows;
    // Rounds up to whole bytes but adds no padding to four: 9 pixels of 4 bits make 36 bits, so 5
    // bytes, whereas the row in the file takes 8.
    const int rowBytes = (bits * width + 7) / 8;
    for (int y = 0; y < height; ++y)
    {
        Bytes row;
        // The step of 13 from row to row makes neighbouring rows differ, so swapped or flipped
        // rows are noticed. Byte 2 of row 1 is 14 + 13 + 5 = 32.
        for (int k = 0; k < rowBytes; ++k)
            row.push_back(static_cast<unsigned char>((7 * k + 13 * y + 5) & 0xFF));
        rows.push_back(row);
    }
    return rows;
}

/** Palette entry i of the written files as 0xAARRGGBB: red 3i, green 2i, blue i, opaque. */
unsigned paletteColour(int i)
{
    // Each channel wraps at 256 on its own: entry 100 has red 300 & 0xFF = 44, green 200 and blue
    // 100. The different factors expose swapped channels.
    return 0xFF000000u | (((3u * i) & 0xFF) << 16) | (((2u * i) & 0xFF) << 8) | (i & 0xFFu);
}

/** The colour of pixel x of a packed row, as the file format defines it. */
unsigned pixelColour(const Bytes& row, int x, int bits, int paletteEntries)
{
    switch (bits)
    {
    case 4:
    {
        // The left pixel of a pair is in the high half of the byte. The first pattern byte, 0x05,
        // gives indices 0 and 5; with a palette of 5 entries the second is out of range and must
        // come out as opaque black.
        const int index = (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
        return index < paletteEntries ? paletteColour(index) : 0xFF000000u;
    }
    case 8:
        return row[x] < paletteEntries ? paletteColour(row[x]) : 0xFF000000u;
    case 16:
    {
        // The low byte comes first, with five bits per channel and the top bit ignored. Channels
        // are shifted up by 3 without filling the low bits, so 31 becomes 248 rather than 255.
        // Bytes 5 and 12 give 0x0C05: red 24, green 0, blue 40.
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        return 0xFF000000u | ((((v >> 10) & 31) << 3) << 16) | ((((v >> 5) & 31) << 3) << 8) | ((v & 31) << 3);
    }
    case 24:
        // The file stores blue first, then green and red.
        return 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    default:
        // The fourth byte is ignored and the pixel is taken as opaque.
        return 0xFF000000u | (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
    }
}

struct BmpCase
{
    const char* name;
    BmpSpec spec;
    SurfaceFormat::SurfaceFormatType format;
    // UNKNOWN for the depths that have no palette.
    SurfaceFormat::SurfaceFormatType paletteFormat;
    // Bytes per row in the file, padded to a multiple of four: 5 pixels of 24 bits are 15 bytes,
    // so 16.
    int scanline;
};

// "pal" is the number of entries written and "used" the count stated in the header, where 0 stands
// for the full palette of that depth. The widths are picked so that many rows need padding or end
// in half a byte.
const BmpCase kBmpCases[] = {
    // name              w  h  bits H   pal  used comp planes gap
    {"4bit-colorsUsed0", {4, 3, 4, 40, 16, 0, 0, 1, 0}, SurfaceFormat::P4, SurfaceFormat::X8B8G8R8, 4},
    {"4bit-width1", {1, 2, 4, 40, 16, 16, 0, 1, 0}, SurfaceFormat::P4, SurfaceFormat::X8B8G8R8, 4},
    {"4bit-width9-fewColours", {9, 2, 4, 40, 5, 5, 0, 1, 3}, SurfaceFormat::P4, SurfaceFormat::X8B8G8R8, 8},
    {"8bit", {3, 2, 8, 40, 256, 0, 0, 1, 0}, SurfaceFormat::P8, SurfaceFormat::X8B8G8R8, 4},
    {"8bit-header64", {5, 3, 8, 64, 200, 200, 0, 1, 0}, SurfaceFormat::P8, SurfaceFormat::X8B8G8R8, 8},
    {"8bit-core", {6, 2, 8, 12, 256, 0, 0, 1, 0}, SurfaceFormat::P8, SurfaceFormat::X8B8G8R8, 8},
    {"16bit", {3, 3, 16, 40, 0, 0, 0, 1, 0}, SurfaceFormat::R5G5B5, SurfaceFormat::UNKNOWN, 8},
    {"24bit-2x2", {2, 2, 24, 40, 0, 0, 0, 1, 0}, SurfaceFormat::R8G8B8, SurfaceFormat::UNKNOWN, 8},
    {"24bit-core-gap", {5, 4, 24, 12, 0, 0, 0, 1, 6}, SurfaceFormat::R8G8B8, SurfaceFormat::UNKNOWN, 16},
    {"32bit", {3, 2, 32, 40, 0, 0, 0, 1, 0}, SurfaceFormat::X8R8G8B8, SurfaceFormat::UNKNOWN, 12},
};

class BmpFormats : public ::testing::TestWithParam<BmpCase>
{
};

} // namespace

TEST_P(BmpFormats, ReadsFormatOrientationAndExactPixels)
{
    const BmpCase& c = GetParam();
    const std::vector<Bytes> rows = patternRows(c.spec.width, c.spec.height, c.spec.bits);
    const Bytes file = writeBmp(c.spec, rows);

    // The reader works on this stream until the last pixel is read, so the stream is declared
    // first and outlives it.
    NamedStream in(file, "test.bmp");
    img::ImageReader reader(&in, io::FILEFORMAT_BMP);
    EXPECT_EQ(c.format, reader.format().type());
    EXPECT_EQ(c.paletteFormat, reader.paletteFormat().type());
    EXPECT_EQ(c.spec.width, reader.surfaceWidth());
    EXPECT_EQ(c.spec.height, reader.surfaceHeight());
    EXPECT_EQ(1, reader.mipLevels());
    EXPECT_EQ(1, reader.surfaces());
    EXPECT_FALSE(reader.cubeMap());
    // The pixel bytes are exactly scanline x height after the headers.
    EXPECT_EQ(c.scanline * c.spec.height, in.available());

    // Every colour, in the device's 32-bit format, rows top-down.
    const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
    const Bytes pixels = readAll(reader, argb);
    const int entries = c.spec.paletteEntries;
    for (int y = 0; y < c.spec.height; ++y)
    {
        for (int x = 0; x < c.spec.width; ++x)
        {
            // The rows read back are tightly packed, four bytes a pixel: in a 3-wide image pixel 1
            // of row 2 starts at 4 * (2 * 3 + 1) = 28.
            const size_t at = 4 * static_cast<size_t>(y * c.spec.width + x);
            // A8R8G8B8 lies in memory as blue, green, red, alpha. Alpha is made unsigned before
            // its shift because 0xFF << 24 does not fit in an int.
            const unsigned got = pixels[at] | (pixels[at + 1] << 8) | (pixels[at + 2] << 16) |
                                 (static_cast<unsigned>(pixels[at + 3]) << 24);
            EXPECT_EQ(pixelColour(rows[static_cast<size_t>(y)], x, c.spec.bits, entries), got)
                << "pixel " << x << "," << y;
        }
    }
    // Nothing may be left over, so the padding of the last row has been consumed too.
    EXPECT_EQ(0, in.available());
}

TEST_P(BmpFormats, ReadsItsOwnFormatAsTheStoredBytes)
{
    const BmpCase& c = GetParam();
    const std::vector<Bytes> rows = patternRows(c.spec.width, c.spec.height, c.spec.bits);
    NamedStream in(writeBmp(c.spec, rows), "test.bmp");
    img::ImageReader reader(&in, io::FILEFORMAT_BMP);
    // Whole bytes a row (an odd-width "P4" row ends in half a byte).
    const int pitch = (c.spec.bits * c.spec.width + 7) / 8;
    // The fill value does not occur in the pattern rows of these cases, whose largest byte is 142,
    // so a byte the reader leaves unwritten makes the comparison fail.
    Bytes pixels(static_cast<size_t>(pitch * c.spec.height), 0xCD);
    reader.readSurface(pixels.data(), pitch, c.spec.width, c.spec.height, reader.format(), nullptr,
                       SurfaceFormat());
    // The rows are joined without padding, so the reader must drop the file's. For an odd 4-bit
    // width the unused low half of the last byte has to survive as well.
    Bytes expected;
    for (const Bytes& row : rows)
        append(expected, row);
    EXPECT_EQ(expected, pixels);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpFormats, ::testing::ValuesIn(kBmpCases),
                         [](const ::testing::TestParamInfo<BmpCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameterised test's name, and the names must still differ after
                             // the change.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(BmpReader, PaletteEntriesSwapToRedGreenBlue)
{
    const BmpSpec spec{2, 1, 8, 40, 3, 3, 0, 1, 0};
    const Bytes file = writeBmp(spec, {Bytes{2, 1}});
    NamedStream in(file, "test.bmp");
    img::ImageReader reader(&in, io::FILEFORMAT_BMP);
    // Four bytes an entry, so entry 2 starts at byte 8.
    const unsigned char* palette = static_cast<const unsigned char*>(reader.paletteData());
    // File entry 2 is blue 2, green 4, red 6, reserved 0x77.
    EXPECT_EQ(6, palette[8]);
    EXPECT_EQ(4, palette[9]);
    EXPECT_EQ(2, palette[10]);
    // The reserved byte is passed on as stored, even though pixels converted through the palette
    // come out opaque.
    EXPECT_EQ(0x77, palette[11]);
    // Entries past the file's are zero.
    EXPECT_EQ(0, palette[12]);
    // Byte 1023 is the last of 256 * 4: the palette has its full size however few entries the file
    // brings.
    EXPECT_EQ(0, palette[1023]);
}

namespace
{

// One damaged header. Either the spec itself is wrong and nothing is overwritten, or a good file
// is patched after it is written.
struct BmpFault
{
    const char* what;
    BmpSpec spec;
    /** Byte offset to overwrite (or -1) with a 32-bit value. */
    int at;
    unsigned value;
    const char* message;
};

// Rows of 12 bytes need no padding, so the file is 54 bytes of headers and 24 of pixels.
const BmpSpec kGood24{4, 2, 24, 40, 0, 0, 0, 1, 0};

// The patched fields are the id at 0, the pixel offset at 10, the header size at 14 and the width
// at 18. Header sizes 11 and 65 lie just outside 12 and 64, which the readable cases use. For the
// offset past the end, 0x7FFFFFF0 is 2147483632; less the 54 bytes already read, that leaves the
// 2147483578 in the message.
const BmpFault kBmpFaults[] = {
    {"id", kGood24, 0, 0x00004D43, "BMP test.bmp header corrupted, id invalid"},
    {"header 11", kGood24, 14, 11, "BMP test.bmp header corrupted, header wrong size"},
    {"header 65", kGood24, 14, 65, "BMP test.bmp header corrupted, header wrong size"},
    {"header 52", kGood24, 14, 52, "BMP test.bmp header corrupted, invalid compression (0)"},
    {"core 16 bits", {4, 2, 16, 12, 0, 0, 0, 1, 0}, -1, 0,
     "BMP test.bmp header corrupted, invalid bits per pixel (16)"},
    {"1 bit", {4, 2, 1, 40, 2, 2, 0, 1, 0}, -1, 0, "BMP test.bmp header corrupted, invalid bits per pixel (1)"},
    {"planes", {4, 2, 24, 40, 0, 0, 0, 2, 0}, -1, 0, "BMP test.bmp header corrupted, invalid planes (2)"},
    {"compression", {4, 2, 8, 40, 256, 0, 1, 1, 0}, -1, 0,
     "BMP test.bmp header corrupted, invalid compression (1)"},
    {"300 colours", {4, 2, 8, 40, 0, 300, 0, 1, 0}, -1, 0,
     "BMP test.bmp header corrupted, invalid no of used colors (300)"},
    {"offset inside the headers", kGood24, 10, 40,
     "BMP test.bmp header corrupted, pixel data offset (40) inside the headers"},
    {"offset past the end", kGood24, 10, 0x7FFFFFF0, "Failed to read 2147483578 bytes from test.bmp"},
    {"too wide", kGood24, 18, 20000,
     "Image test.bmp is too large (20000x2; at most 16384 pixels a side and 16777216 in all)"},
};

} // namespace

TEST(BmpReader, RefusesCorruptHeadersWithTheirMessages)
{
    for (const BmpFault& f : kBmpFaults)
    {
        SCOPED_TRACE(f.what);
        Bytes file = writeBmp(f.spec, patternRows(f.spec.width, f.spec.height, f.spec.bits));
        // Patched last, so the rest of the file still agrees with the good spec and only this
        // field can cause the refusal.
        if (f.at >= 0)
            set32(file, static_cast<size_t>(f.at), f.value);
        EXPECT_EQ(f.message, openFailure(file, "test.bmp", io::FILEFORMAT_BMP));
    }
}

TEST(BmpReader, TooManyPixelsIsRefusedBeforeTheData)
{
    // 16383 x 16383 passes each side's limit but not the pixel count.
    Bytes file = writeBmp(kGood24, patternRows(4, 2, 24));
    // Width and height: 16383 * 16383 is 268402689, far above the 16777216 allowed in all.
    set32(file, 18, 16383);
    set32(file, 22, 16383);
    NamedStream in(file, "test.bmp");
    EXPECT_THROW(img::ImageReader(&in, io::FILEFORMAT_BMP), io::IOException);
}

TEST(BmpReader, TruncatedPixelsFailAsAShortRead)
{
    const Bytes whole = writeBmp(kGood24, patternRows(4, 2, 24));
    // One byte short is enough. The message names 24 bytes, the whole pixel block of two 12-byte
    // rows, not the single row that is cut.
    const Bytes cut(whole.begin(), whole.end() - 1);
    EXPECT_EQ("Failed to read 24 bytes from test.bmp", openFailure(cut, "test.bmp", io::FILEFORMAT_BMP));
}
