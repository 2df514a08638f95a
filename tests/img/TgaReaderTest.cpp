/*
 * Writes Targa files in memory, raw or run-length encoded, and checks the pixels, palettes and
 * errors that img::ImageReader gives for them. The pattern rows are kept top-down, whatever order
 * the file stores them in, and serve as the expected result. Each format case is read twice from
 * fresh streams: once in the reader's own format for exact bytes, once as A8R8G8B8 against colours
 * that pixelColour works out on its own. The remaining tests build packets, colour-map entries,
 * damaged headers and shortened files by hand.
 */
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

using namespace imgtest;
using gr::SurfaceFormat;

namespace
{

/** Top-down rows of width pixels of bits / 8 bytes; pixels repeat in pairs so that runs occur. */
std::vector<Bytes> patternRows(int width, int height, int bits)
{
    std::vector<Bytes> rows;
    const int bpp = bits / 8;
    for (int y = 0; y < height; ++y)
    {
        Bytes row;
        for (int x = 0; x < width; ++x)
        {
            // x / 2 gives neighbours the same value in pairs, while the y term makes rows differ
            // so that a flipped picture is noticed. At 8 bits, row 0 starts 3, 3, 90, 90 and row 1
            // starts with 66.
            const int p = (x / 2) * 3 + y * 11;
            for (int k = 0; k < bpp; ++k)
                row.push_back(static_cast<unsigned char>((p * 29 + k * 71 + 3) & 0xFF));
        }
        rows.push_back(row);
    }
    return rows;
}

/** Run-length encodes one row: runs of equal pixels become run packets, the rest raw packets. */
Bytes encodeRow(const Bytes& row, int bpp)
{
    Bytes out;
    const int width = static_cast<int>(row.size()) / bpp;
    auto same = [&](int a, int b) { return std::equal(row.begin() + a * bpp, row.begin() + (a + 1) * bpp,
                                                      row.begin() + b * bpp); };
    int x = 0;
    while (x < width)
    {
        int run = 1;
        // The width test comes first so that same() is never asked about a pixel beyond the row.
        while (x + run < width && run < 128 && same(x, x + run))
            ++run;
        if (run > 1)
        {
            // A run of 2 is written as 0x81, followed by a single copy of the pixel.
            put8(out, 0x80u | static_cast<unsigned>(run - 1));
            out.insert(out.end(), row.begin() + x * bpp, row.begin() + (x + 1) * bpp);
            x += run;
            continue;
        }
        int raw = 1;
        // The last pixel of a row has no right neighbour to compare with, so x + raw + 1 < width
        // must hold before same() looks ahead.
        while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
            ++raw;
        put8(out, static_cast<unsigned>(raw - 1));
        out.insert(out.end(), row.begin() + x * bpp, row.begin() + (x + raw) * bpp);
        x += raw;
    }
    return out;
}

Bytes writeRleTga(const TgaSpec& spec, const std::vector<Bytes>& rows)
{
    Bytes b = writeTgaHead(spec);
    // Each row is encoded by itself, so no packet here crosses a row end. For bottom-up files the
    // last row is written first.
    for (int r = 0; r < spec.height; ++r)
        append(b, encodeRow(rows[static_cast<size_t>(spec.topDown ? r : spec.height - 1 - r)], spec.bits / 8));
    return b;
}

/** Colour-map entry i as 0xAARRGGBB: the written entries are blue i, green 2i, red 3i; the X byte is dropped. */
unsigned mapColour(int i)
{
    // Each channel wraps at 256: entry 100 has blue 100, green 200 and red 300 - 256 = 44, giving
    // 0xFF2CC864.
    return 0xFF000000u | (((3u * i) & 0xFF) << 16) | (((2u * i) & 0xFF) << 8) | (i & 0xFFu);
}

// Computes the expected 0xAARRGGBB straight from the stored bytes, without the reader, so that
// both sides of the comparison stay independent.
unsigned pixelColour(const TgaSpec& spec, const Bytes& row, int x)
{
    switch (spec.bits)
    {
    case 8:
        // Without a colour map the byte is a grey level, copied to three channels: 0x20 becomes
        // 0xFF202020.
        if (spec.colorMapLength == 0)
            return 0xFF000000u | (row[x] * 0x010101u);
        // An index beyond the map is legal and reads as opaque black. The 20-entry case reaches
        // this, since its first row already holds index 90.
        return row[x] < spec.colorMapLength ? mapColour(row[x]) : 0xFF000000u;
    case 16:
    {
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        // Five-bit channels are widened by a shift alone, so the brightest value is 31 * 8 = 248,
        // not 255. The top bit of the 16 is ignored and alpha is full.
        return 0xFF000000u | ((((v >> 10) & 31) << 3) << 16) | ((((v >> 5) & 31) << 3) << 8) | ((v & 31) << 3);
    }
    case 24:
        return 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    default:
        // Pixels are stored blue first, and only 32-bit ones bring their own alpha.
        return (static_cast<unsigned>(row[4 * x + 3]) << 24) | (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) |
               row[4 * x];
    }
}

struct TgaCase
{
    const char* name;
    TgaSpec spec;
    SurfaceFormat::SurfaceFormatType format;
};

// Grey pictures are expected as P8 as well, with a palette. A colour map in a 24-bit file must be
// skipped without changing the pixels.
const TgaCase kTgaCases[] = {
    // name                 w   h  bits type topDown cmType cmLen cmBits id
    {"8bit_map24_bottomUp", {5, 3, 8, 1, false, 1, 20, 24, 0}, SurfaceFormat::P8},
    {"8bit_map32_topDown", {4, 2, 8, 1, true, 1, 256, 32, 7}, SurfaceFormat::P8},
    {"8bit_grey", {6, 2, 8, 3, false, 0, 0, 0, 0}, SurfaceFormat::P8},
    {"16bit", {3, 4, 16, 2, false, 0, 0, 0, 0}, SurfaceFormat::R5G5B5},
    {"24bit_bottomUp", {3, 2, 24, 2, false, 0, 0, 0, 0}, SurfaceFormat::R8G8B8},
    {"24bit_topDown", {3, 2, 24, 2, true, 0, 0, 0, 0}, SurfaceFormat::R8G8B8},
    {"32bit", {7, 3, 32, 2, false, 0, 0, 0, 3}, SurfaceFormat::A8R8G8B8},
    {"24bit_with_ignored_map", {2, 2, 24, 2, true, 1, 2, 24, 0}, SurfaceFormat::R8G8B8},
    {"rle8_map", {9, 3, 8, 9, false, 1, 64, 24, 0}, SurfaceFormat::P8},
    {"rle16", {6, 2, 16, 10, true, 0, 0, 0, 0}, SurfaceFormat::R5G5B5},
    {"rle24_wide", {300, 2, 24, 10, false, 0, 0, 0, 0}, SurfaceFormat::R8G8B8},
    {"rle32_topDown", {5, 4, 32, 10, true, 0, 0, 0, 0}, SurfaceFormat::A8R8G8B8},
    {"rle_grey", {4, 2, 8, 11, false, 0, 0, 0, 0}, SurfaceFormat::P8},
};

class TgaFormats : public ::testing::TestWithParam<TgaCase>
{
};

} // namespace

TEST_P(TgaFormats, ReadsFormatOrientationAndExactPixels)
{
    const TgaCase& c = GetParam();
    const std::vector<Bytes> rows = patternRows(c.spec.width, c.spec.height, c.spec.bits);
    // Image types 9 to 11 are the run-length forms of 1 to 3.
    const Bytes file = c.spec.imageType > 8 ? writeRleTga(c.spec, rows) : writeTga(c.spec, rows);

    NamedStream in(file, "test.tga");
    img::ImageReader reader(&in, io::FILEFORMAT_TGA);
    EXPECT_EQ(c.format, reader.format().type());
    // Every 8-bit case has a palette, grey ones included; the others report UNKNOWN.
    EXPECT_EQ(c.spec.bits == 8 ? SurfaceFormat::X8B8G8R8 : SurfaceFormat::UNKNOWN, reader.paletteFormat().type());
    EXPECT_EQ(c.spec.width, reader.surfaceWidth());
    EXPECT_EQ(c.spec.height, reader.surfaceHeight());
    EXPECT_EQ(1, reader.surfaces());

    const Bytes own = readAll(reader, reader.format());
    Bytes expected;
    // Rows are joined top-down for both orientations, so the reader must have flipped bottom-up
    // files.
    for (const Bytes& row : rows)
        append(expected, row);
    EXPECT_EQ(expected, own);
    EXPECT_EQ(0, in.available());

    // The first reader has drained its stream, so the second pass needs a new one over the same
    // bytes.
    NamedStream again(file, "test.tga");
    img::ImageReader second(&again, io::FILEFORMAT_TGA);
    const Bytes argb = readAll(second, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    for (int y = 0; y < c.spec.height; ++y)
    {
        for (int x = 0; x < c.spec.width; ++x)
        {
            const size_t at = 4 * static_cast<size_t>(y * c.spec.width + x);
            const unsigned got = argb[at] | (argb[at + 1] << 8) | (argb[at + 2] << 16) |
                                 (static_cast<unsigned>(argb[at + 3]) << 24);
            ASSERT_EQ(pixelColour(c.spec, rows[static_cast<size_t>(y)], x), got) << "pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaFormats, ::testing::ValuesIn(kTgaCases),
                         [](const ::testing::TestParamInfo<TgaCase>& info) { return std::string(info.param.name); });

TEST(TgaReader, PacketsNeverCarryIntoTheNextRow)
{
    // Width 3, 8-bit grey, top-down. Row 0: a run packet of count 5 gives
    // three pixels; row 1 starts with the next packet. Row 1: a raw packet
    // of count 5 reads five pixels and keeps three. Row 2 is one run.
    const TgaSpec spec{3, 3, 8, 11, true, 0, 0, 0, 0};
    Bytes file = writeTgaHead(spec);
    // 0x84 asks for 4 + 1 = 5 pixels, two more than the row can take.
    append(file, Bytes{0x84, 0x11});
    append(file, Bytes{0x04, 0x21, 0x22, 0x23, 0x24, 0x25});
    append(file, Bytes{0x82, 0x31});
    NamedStream in(file, "test.tga");
    img::ImageReader reader(&in, io::FILEFORMAT_TGA);
    const Bytes pixels = readAll(reader, reader.format());
    EXPECT_EQ((Bytes{0x11, 0x11, 0x11, 0x21, 0x22, 0x23, 0x31, 0x31, 0x31}), pixels);
    // The two surplus raw bytes must be consumed too; otherwise 0x24 would be taken for the next
    // packet header.
    EXPECT_EQ(0, in.available());
}

TEST(TgaReader, ColourMapEntriesOfEachSize)
{
    // One entry of 1, 2, 3 and 4 bytes: the bytes land in a zeroed slot, first and third exchanged.
    const struct
    {
        int bits;
        unsigned char entry[4];
    } cases[] = {{8, {0x10, 0, 0, 0}}, {16, {0x10, 0x20, 0, 0}}, {24, {0x10, 0x20, 0x30, 0}},
                 {32, {0x10, 0x20, 0x30, 0x40}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bits);
        // The map length is given as 0 and patched to 1 below, so that the hand-made entry takes
        // the place of generated ones.
        const TgaSpec spec{1, 1, 8, 1, false, 1, 0, c.bits, 0};
        Bytes file = writeTgaHead(spec);
        file[5] = 1; // one entry
        for (int k = 0; k < c.bits / 8; ++k)
            put8(file, c.entry[k]);
        // The picture's single pixel, index 0.
        put8(file, 0);
        NamedStream in(file, "test.tga");
        img::ImageReader reader(&in, io::FILEFORMAT_TGA);
        const unsigned char* palette = static_cast<const unsigned char*>(reader.paletteData());
        // For the 16-bit entry 10 20 the slot becomes 00 20 10 00: the absent third byte reads as
        // zero in first place.
        EXPECT_EQ(c.entry[2], palette[0]);
        EXPECT_EQ(c.entry[1], palette[1]);
        EXPECT_EQ(c.entry[0], palette[2]);
        EXPECT_EQ(c.entry[3], palette[3]);
    }
}

namespace
{

struct TgaFault
{
    const char* what;
    TgaSpec spec;
    /** Header offset to overwrite (or -1) with a 16-bit little-endian value. */
    int at;
    unsigned value;
    const char* message;
};

const TgaSpec kGood24{4, 2, 24, 2, false, 0, 0, 0, 0};
const TgaSpec kGoodMap{4, 2, 8, 1, false, 1, 4, 24, 0};

// Rows with offset -1 are faulty through their spec alone. The others begin with a valid spec and
// have the header overwritten after writing.
const TgaFault kTgaFaults[] = {
    {"colour-map type 2", kGood24, 1, 0x0002, "Invalid bits per pixel in test.tga"},
    {"descriptor bit 6", kGood24, 16, 0x4018, "Invalid bits per pixel in test.tga"},
    {"descriptor bit 7", kGood24, 16, 0x8018, "Invalid bits per pixel in test.tga"},
    {"12 bits", kGood24, 16, 12, "Invalid bits per pixel in test.tga"},
    {"40 bits", kGood24, 16, 40, "Invalid bits per pixel in test.tga"},
    {"0 bits", kGood24, 16, 0, "Invalid bits per pixel in test.tga"},
    {"rle 0 bits", {4, 2, 0, 10, false, 0, 0, 0, 0}, -1, 0, "RLE Targa (test.tga) not supported with 4-bit images"},
    {"map of 257", kGoodMap, 5, 257, "Invalid color map length in test.tga"},
    {"map from entry 1", kGoodMap, 3, 1, "Invalid color map length in test.tga"},
    {"map type without map", {4, 2, 8, 1, false, 1, 0, 24, 0}, -1, 0, "Invalid color map type in test.tga"},
    {"map entries of 40 bits", kGoodMap, 7, 0x0028, "Invalid color map entry size in test.tga"},
    {"map entries of 15 bits", kGoodMap, 7, 0x000F, "Invalid color map entry size in test.tga"},
    {"too wide", kGood24, 12, 20000,
     "Image test.tga is too large (20000x2; at most 16384 pixels a side and 16777216 in all)"},
};

} // namespace

TEST(TgaReader, RefusesCorruptHeadersWithTheirMessages)
{
    for (const TgaFault& f : kTgaFaults)
    {
        SCOPED_TRACE(f.what);
        // A depth of 0 would make rows without any bytes, so the pixel data is then written as
        // 8-bit; the header still says 0.
        const int bits = f.spec.bits > 0 ? f.spec.bits : 8;
        Bytes file = writeTga(f.spec, patternRows(f.spec.width, f.spec.height, bits));
        if (f.at >= 0)
        {
            file[static_cast<size_t>(f.at)] = static_cast<unsigned char>(f.value & 0xFF);
            file[static_cast<size_t>(f.at) + 1] = static_cast<unsigned char>(f.value >> 8);
        }
        EXPECT_EQ(f.message, openFailure(file, "test.tga", io::FILEFORMAT_TGA));
    }
}

TEST(TgaReader, TruncatedFilesFailAsShortReads)
{
    const std::vector<Bytes> rows = patternRows(8, 4, 24);
    const TgaSpec raw{8, 4, 24, 2, false, 0, 0, 0, 0};
    const TgaSpec rle{8, 4, 24, 10, false, 0, 0, 0, 0};
    for (const Bytes& whole : {writeTga(raw, rows), writeRleTga(rle, rows)})
    {
        // Stops short of the full size, so at least one byte remains. The cuts thus fall in the
        // pixel data first and reach back into the header.
        for (size_t cut = 1; cut < whole.size(); ++cut)
        {
            const Bytes part(whole.begin(), whole.end() - static_cast<long>(cut));
            NamedStream in(part, "test.tga");
            // Covers both opening and reading, as the place where the data runs out depends on the
            // cut.
            try
            {
                img::ImageReader reader(&in, io::FILEFORMAT_TGA);
                readAll(reader, SurfaceFormat(SurfaceFormat::A8B8G8R8));
                ADD_FAILURE() << "no exception with " << cut << " bytes cut";
            }
            catch (const io::IOException& e)
            {
                // Position 0 means the message has to begin with this text, not merely contain it.
                EXPECT_EQ(0u, messageOf(e).find("Failed to read ")) << messageOf(e);
            }
        }
    }
}
