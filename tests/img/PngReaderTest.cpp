/*
 * Writes PNG files with libpng, reads them back through img::ImageReader and compares formats,
 * palettes and pixels with expectations computed without the reader. makeImage derives samples,
 * palette or transparent colour, and expected bytes from one PngCase; writePng encodes the first
 * two and the test compares the reader's output with the last. The later tests edit, cut or
 * interrupt a valid file and check which message the io::IOException carries. They rely on the
 * fixed PNG layout: an 8-byte signature, then the 25-byte IHDR chunk, with the 12-byte IEND chunk
 * last.
 */
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/IOException.h"
#include "lang/Format.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace imgtest;
using gr::SurfaceFormat;

namespace
{

// Whether the file gets a tRNS chunk. What goes into it depends on the colour type: a list of
// alphas for a palette, one transparent colour for grey and RGB.
enum Transparency
{
    NO_TRNS,
    TRNS
};

// One kind of PNG and the format the reader is expected to report for it. The name becomes part of
// the test name, so it has to be unique and made of letters, digits and underscores.
struct PngCase
{
    const char* name;
    int colorType;
    int bitDepth;
    Transparency trns;
    SurfaceFormat::SurfaceFormatType format;
};

// The expected mapping. 16-bit samples come out as 8-bit ones, and palettes below 8 bits are
// expanded to colours while 8-bit ones stay "P8". A tRNS chunk adds an alpha channel to grey at 4
// and 16 bits, to RGB at 16 bits and to the 4-bit palette; for 8-bit grey and RGB it is expected
// to change nothing, and for the 8-bit palette it shows up in the palette entries.
const PngCase kPngCases[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, NO_TRNS, SurfaceFormat::L8},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, NO_TRNS, SurfaceFormat::L8},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, NO_TRNS, SurfaceFormat::L8},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, NO_TRNS, SurfaceFormat::L8},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, NO_TRNS, SurfaceFormat::L8},
    {"grey4_trns", PNG_COLOR_TYPE_GRAY, 4, TRNS, SurfaceFormat::A8L8},
    {"grey8_trns_ignored", PNG_COLOR_TYPE_GRAY, 8, TRNS, SurfaceFormat::L8},
    {"grey16_trns", PNG_COLOR_TYPE_GRAY, 16, TRNS, SurfaceFormat::A8L8},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, NO_TRNS, SurfaceFormat::B8G8R8},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, NO_TRNS, SurfaceFormat::B8G8R8},
    {"rgb8_trns_ignored", PNG_COLOR_TYPE_RGB, 8, TRNS, SurfaceFormat::B8G8R8},
    {"rgb16_trns", PNG_COLOR_TYPE_RGB, 16, TRNS, SurfaceFormat::A8B8G8R8},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, NO_TRNS, SurfaceFormat::B8G8R8},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, NO_TRNS, SurfaceFormat::B8G8R8},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, NO_TRNS, SurfaceFormat::B8G8R8},
    {"palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, TRNS, SurfaceFormat::A8B8G8R8},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, NO_TRNS, SurfaceFormat::P8},
    {"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, TRNS, SurfaceFormat::P8},
    {"greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, NO_TRNS, SurfaceFormat::A8L8},
    {"greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, NO_TRNS, SurfaceFormat::A8L8},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, NO_TRNS, SurfaceFormat::A8B8G8R8},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, NO_TRNS, SurfaceFormat::A8B8G8R8},
};

// With 13 pixels a row, depths 1, 2 and 4 end in the middle of a byte: at depth 1 a row is 2 bytes
// with 3 bits unused. The size is also large enough for each of the seven Adam7 passes to hold
// pixels.
const int W = 13;
const int H = 11;

// Samples per pixel. Grey and palette images fall to the default of 1; the values have to agree
// with the switch in writePng, which indexes the same sample array.
int channelsOf(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

/** Palette entries: 2^depth of them for small depths, 200 for 8 bits. */
int paletteSize(int depth)
{
    // 200 rather than 256 leaves entries 200 to 255 out of the file, so the tests can check what
    // the reader puts there. Depth 4 gives 1 << 4 = 16.
    return depth == 8 ? 200 : 1 << depth;
}

// The casts wrap modulo 256: entry 100 is red 501 - 256 = 245, green 1102 - 1024 = 78 and blue -45
// + 256 = 211. The channels step differently, so swapped channels show up.
png_color paletteEntry(int i)
{
    return png_color{static_cast<png_byte>(i * 5 + 1), static_cast<png_byte>(i * 11 + 2),
                     static_cast<png_byte>(255 - i * 3)};
}

/** A test image: samples, extras, and the expected pixels in the reader's format. */
struct PngImage
{
    // Row by row with the channels of a pixel next to each other, at the image's own bit depth, as
    // writePng takes them.
    std::vector<unsigned> samples;
    PngExtras extras;
    // Rows follow one another without padding, like the result of readAll.
    Bytes expected;
};

// Builds everything from the case alone, so repeated calls give the same image. Samples come
// first, because the transparent colour is taken from them and the expected bytes are computed
// from both.
PngImage makeImage(const PngCase& c)
{
    PngImage img;
    const int channels = channelsOf(c.colorType);
    // One more than the largest sample, used as a modulus below. For a palette it is the number of
    // entries, which keeps each index inside the palette: below 200 at 8 bits.
    const unsigned maxSample = c.colorType == PNG_COLOR_TYPE_PALETTE ? static_cast<unsigned>(paletteSize(c.bitDepth))
                                                                     : (1u << c.bitDepth);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int k = 0; k < channels; ++k)
            {
                const unsigned v = static_cast<unsigned>(x * 7919 + y * 104729 + k * 1299709 + x * y * 31);
                // pixels (0,0) and (3,2) share a colour, so that a transparent colour is met twice
                const bool twin = x == 3 && y == 2;
                // At (0, 0) the formula reduces to k * 1299709, so the twin repeats that pixel.
                // With 8-bit RGB both are (0, 253, 250).
                img.samples.push_back((twin ? static_cast<unsigned>(k * 1299709) : v) % maxSample);
            }

    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        for (int i = 0; i < paletteSize(c.bitDepth); ++i)
            img.extras.palette.push_back(paletteEntry(i));
        // The lists are shorter than the palettes, so the entries past them have to come out
        // opaque.
        if (c.trns == TRNS)
            img.extras.paletteAlpha = c.bitDepth == 8 ? std::vector<unsigned char>{0x10, 0x80}
                                                      : std::vector<unsigned char>{0, 0x33, 0x99};
    }
    else if (c.trns == TRNS)
    {
        // The colour of pixel (0, 0) is transparent.
        img.extras.hasTransparentColour = true;
        if (c.colorType == PNG_COLOR_TYPE_GRAY)
        {
            // Stored at the image's bit depth, not scaled to 8 bits, as tRNS requires.
            img.extras.transparentColour.gray = static_cast<png_uint_16>(img.samples[0]);
        }
        else
        {
            img.extras.transparentColour.red = static_cast<png_uint_16>(img.samples[0]);
            img.extras.transparentColour.green = static_cast<png_uint_16>(img.samples[1]);
            img.extras.transparentColour.blue = static_cast<png_uint_16>(img.samples[2]);
        }
    }

    // Expected: 8-bit samples (low depths scaled up, 16 bits reduced to the high byte).
    const auto to8 = [&](unsigned v) -> unsigned char {
        if (c.bitDepth == 16)
            return static_cast<unsigned char>(v >> 8);
        // The division is exact, since 255 is a multiple of 1, 3 and 15: at depth 2 the sample 2
        // becomes 510 / 3 = 170, and at depth 4 the sample 7 becomes 1785 / 15 = 119.
        if (c.bitDepth < 8)
            return static_cast<unsigned char>(v * 255 / ((1u << c.bitDepth) - 1));
        return static_cast<unsigned char>(v);
    };
    for (int p = 0; p < W * H; ++p)
    {
        const unsigned* s = &img.samples[static_cast<size_t>(p * channels)];
        // Compares the full samples with those of pixel (0, 0), before to8 reduces them. Two
        // 16-bit greys that differ in the low byte alone therefore count as different, although
        // both give the same 8-bit value. In the cases named "trns_ignored" the result is unused,
        // as their formats have no alpha.
        const bool transparentHere = c.trns == TRNS && c.colorType != PNG_COLOR_TYPE_PALETTE &&
                                     std::equal(s, s + channels, img.samples.begin());
        switch (c.format)
        {
        case SurfaceFormat::L8:
            img.expected.push_back(to8(s[0]));
            break;
        case SurfaceFormat::A8L8:
            img.expected.push_back(to8(s[0]));
            // A grey-alpha image brings its own alpha; for plain grey it is 0 at the transparent
            // colour and 255 elsewhere.
            img.expected.push_back(c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? to8(s[1])
                                                                            : (transparentHere ? 0 : 255));
            break;
        case SurfaceFormat::P8:
            img.expected.push_back(static_cast<unsigned char>(s[0]));
            break;
        case SurfaceFormat::B8G8R8:
        case SurfaceFormat::A8B8G8R8:
        {
            unsigned char rgba[4];
            if (c.colorType == PNG_COLOR_TYPE_PALETTE)
            {
                const png_color e = paletteEntry(static_cast<int>(s[0]));
                rgba[0] = e.red;
                rgba[1] = e.green;
                rgba[2] = e.blue;
                // Entries past the end of the alpha list are opaque. Without tRNS the list is
                // empty, so that holds for the whole palette.
                rgba[3] = s[0] < img.extras.paletteAlpha.size() ? img.extras.paletteAlpha[s[0]] : 255;
            }
            else
            {
                for (int k = 0; k < 3; ++k)
                    rgba[k] = to8(s[k]);
                rgba[3] = c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? to8(s[3]) : (transparentHere ? 0 : 255);
            }
            // The expected memory order is red, green, blue, with alpha as the fourth byte;
            // "B8G8R8" drops it.
            img.expected.insert(img.expected.end(), rgba, rgba + (c.format == SurfaceFormat::B8G8R8 ? 3 : 4));
            break;
        }
        default:
            break;
        }
    }
    return img;
}

class PngFormats : public ::testing::TestWithParam<std::tuple<PngCase, bool>>
{
};

} // namespace

TEST_P(PngFormats, ReadsEveryColourTypeAndDepthExactly)
{
    const PngCase& c = std::get<0>(GetParam());
    const bool interlaced = std::get<1>(GetParam());
    const PngImage image = makeImage(c);
    const Bytes file = writePng(PngSpec{W, H, c.colorType, c.bitDepth, interlaced}, image.samples, image.extras);

    NamedStream in(file, "test.png");
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    // Stops the test here on a mismatch, since the palette checks and the expected bytes below
    // depend on this format.
    ASSERT_EQ(c.format, reader.format().type());
    EXPECT_EQ(W, reader.surfaceWidth());
    EXPECT_EQ(H, reader.surfaceHeight());
    EXPECT_EQ(1, reader.mipLevels());
    EXPECT_EQ(1, reader.surfaces());

    if (c.format == SurfaceFormat::P8)
    {
        EXPECT_EQ(SurfaceFormat::A8R8G8B8, reader.paletteFormat().type());
        const unsigned char* palette = static_cast<const unsigned char*>(reader.paletteData());
        for (int i = 0; i < 256; ++i)
        {
            SCOPED_TRACE(i);
            if (i < paletteSize(c.bitDepth))
            {
                // In memory an "A8R8G8B8" entry runs blue, green, red, alpha, the reverse of the
                // order in the PNG palette for the colours.
                const png_color e = paletteEntry(i);
                EXPECT_EQ(e.blue, palette[4 * i]);
                EXPECT_EQ(e.green, palette[4 * i + 1]);
                EXPECT_EQ(e.red, palette[4 * i + 2]);
            }
            else
            {
                // Entries 200 to 255 are not in the file; their blue byte is expected to be 0xFF,
                // and so is their alpha below.
                EXPECT_EQ(0xFF, palette[4 * i]);
            }
            const unsigned alpha = static_cast<size_t>(i) < image.extras.paletteAlpha.size()
                                       ? image.extras.paletteAlpha[static_cast<size_t>(i)]
                                       : 0xFF;
            EXPECT_EQ(alpha, palette[4 * i + 3]);
        }
    }
    else
    {
        EXPECT_EQ(SurfaceFormat::UNKNOWN, reader.paletteFormat().type());
    }
    EXPECT_EQ(image.expected, readAll(reader, reader.format()));
}

// 22 cases, plain and interlaced, give 44 tests.
INSTANTIATE_TEST_SUITE_P(Png, PngFormats, ::testing::Combine(::testing::ValuesIn(kPngCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_interlaced" : "");
                         });

TEST(PngReader, ConvertsToTheDevicesFormat)
{
    // RGB asked for as "A8R8G8B8": blue first in memory, opaque.
    const PngCase rgb{"rgb8", PNG_COLOR_TYPE_RGB, 8, NO_TRNS, SurfaceFormat::B8G8R8};
    const PngImage image = makeImage(rgb);
    const Bytes file = writePng(PngSpec{W, H, PNG_COLOR_TYPE_RGB, 8, false}, image.samples);
    NamedStream in(file, "test.png");
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    const Bytes out = readAll(reader, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    // Three bytes become four, with red and blue exchanged: the first pixel (0, 253, 250) must
    // arrive as 250, 253, 0, 255.
    for (int p = 0; p < W * H; ++p)
    {
        EXPECT_EQ(image.expected[3 * p + 2], out[4 * p]);
        EXPECT_EQ(image.expected[3 * p + 1], out[4 * p + 1]);
        EXPECT_EQ(image.expected[3 * p], out[4 * p + 2]);
        EXPECT_EQ(0xFF, out[4 * p + 3]);
    }
}

TEST(PngReader, OtherSignaturesAreNotPng)
{
    // Twelve bytes cover the whole 8-byte signature, so the failure is a wrong signature and not a
    // short read.
    const Bytes notPng = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ("png_check_sig failed while loading \"test.png\". File is not png?", openFailure(notPng, "test.png", io::FILEFORMAT_PNG));
}

TEST(PngReader, DecodingErrorsCarryLibpngsMessage)
{
    const PngCase grey{"grey8", PNG_COLOR_TYPE_GRAY, 8, NO_TRNS, SurfaceFormat::L8};
    Bytes file = writePng(PngSpec{W, H, PNG_COLOR_TYPE_GRAY, 8, false}, makeImage(grey).samples);
    // Offset 16 follows the signature, the chunk length and the chunk type, and 19 is the width's
    // low byte. 13 becomes 12, still a plausible width, so the checksum is what gives the change
    // away.
    file[16 + 3] ^= 0x01; // the width in IHDR: its CRC no longer fits
    EXPECT_EQ("png decoding failed while loading \"test.png\": IHDR: CRC error", openFailure(file, "test.png", io::FILEFORMAT_PNG));
}

TEST(PngReader, TooLargeImagesAreRefusedBeforeTheirRows)
{
    // A 1 x 1 file whose header announces 16385 x 1 (libpng's own limit, set
    // to the reader's) or 4097 x 4097 (the pixel count), with a valid CRC.
    const Bytes small = writePng(PngSpec{1, 1, PNG_COLOR_TYPE_GRAY, 8, false}, {0});
    // The first size breaks the side limit of 16384 by one. The second keeps both sides well
    // within it, but 4097 * 4097 = 16785409 exceeds 16777216.
    for (const auto& size : {std::make_pair(16385u, 1u), std::make_pair(4097u, 4097u)})
    {
        Bytes file = small;
        for (int i = 0; i < 4; ++i)
        {
            file[16 + i] = static_cast<unsigned char>(size.first >> (24 - 8 * i));
            file[20 + i] = static_cast<unsigned char>(size.second >> (24 - 8 * i));
        }
        // A PNG checksum covers the chunk type and data but not the length: 4 + 13 = 17 bytes from
        // offset 12, stored big-endian at 29. Without the new value the test would fail with a CRC
        // error and not reach the size checks.
        const uLong crc = crc32(0, file.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            file[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        NamedStream in(file, "test.png");
        try
        {
            img::ImageReader reader(&in, io::FILEFORMAT_PNG);
            ADD_FAILURE() << "no exception";
        }
        catch (const io::IOException& e)
        {
            // (libpng warns of its limit and fails on the header)
            EXPECT_EQ(size.second == 1
                          ? "png decoding failed while loading \"test.png\": Invalid IHDR data"
                          : "Image test.png is too large (4097x4097; at most 16384 pixels a side and 16777216 in all)",
                      messageOf(e));
        }
    }
}

namespace
{

/** A stream over bytes whose read throws once `limit` bytes have been delivered. */
class FailingStream : public io::InputStream
{
public:
    // Keeps its own copy of the bytes. The limit must not exceed their number, because read bounds
    // its copy by the limit alone.
    FailingStream(const Bytes& bytes, size_t limit) :
        m_bytes(bytes),
        m_limit(limit)
    {
    }

    int read(void* buffer, int count) override
    {
        // A request that crosses the limit is cut short and returns what is left; the next call
        // throws. With limit 20, a read of 8 at position 16 gives 4 bytes.
        if (m_position >= m_limit)
            lang::throwError(io::IOException(lang::Format("Stream {0} broke", "failing")));
        size_t n = static_cast<size_t>(count);
        if (n > m_limit - m_position)
            n = m_limit - m_position;
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return static_cast<int>(n);
    }

    bool seek(int, SeekMode) override { return false; }
    // Counts the bytes beyond the limit too, so a caller gets no warning that the stream is about
    // to break.
    int available() const override { return static_cast<int>(m_bytes.size() - m_position); }
    lang::String toString() const override { return "failing"; }

private:
    Bytes m_bytes;
    size_t m_limit;
    size_t m_position = 0;
};

} // namespace

// The reader has to throw the stream's message as it stands, without the "png decoding failed"
// prefix that libpng's own errors get. Limit 20 falls in the IHDR data, and file.size() - 13
// withholds the last checksum byte before the 12-byte IEND chunk.
TEST(PngReader, AStreamsOwnExceptionPassesThroughLibpng)
{
    const PngCase rgba{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, NO_TRNS, SurfaceFormat::A8B8G8R8};
    const Bytes file = writePng(PngSpec{W, H, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, makeImage(rgba).samples);
    // In the header, in the image data, and at its very end.
    for (size_t limit : {size_t(20), size_t(60), file.size() / 2, file.size() - 13})
    {
        SCOPED_TRACE(limit);
        FailingStream in(file, limit);
        try
        {
            img::ImageReader reader(&in, io::FILEFORMAT_PNG);
            ADD_FAILURE() << "no exception";
        }
        catch (const io::IOException& e)
        {
            EXPECT_EQ("Stream failing broke", messageOf(e));
        }
    }
}

// A tiny file whose ancillary chunk declares nearly 1 GiB fails on that
// chunk's length, before libpng allocates anything for it.
TEST(PngReader, HugeAncillaryChunksFailBeforeTheyAreAllocated)
{
    const Bytes small = writePng(PngSpec{1, 1, PNG_COLOR_TYPE_GRAY, 8, false}, {0});
    const Bytes head(small.begin(), small.begin() + 33); // signature and IHDR
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP"})
    {
        Bytes file = head;
        // 0x3FFFFFF0 is 1073741808, 16 less than 1 GiB. The file carries just 16 bytes of data, so
        // a reader that tried to fetch the declared length would report a short read instead of
        // the expected message.
        for (unsigned byte : {0x3Fu, 0xFFu, 0xFFu, 0xF0u}) // big-endian length
            put8(file, byte);
        for (int i = 0; i < 4; ++i)
            put8(file, static_cast<unsigned char>(type[i]));
        append(file, Bytes(16, 'a'));
        // 33 bytes of head, 4 of length, 4 of type and 16 of data.
        ASSERT_EQ(57u, file.size());
        EXPECT_EQ(std::string("png decoding failed while loading \"test.png\": ") + type + ": chunk data is too large",
                  openFailure(file, "test.png", io::FILEFORMAT_PNG));
    }
}

TEST(PngReader, TruncatedFilesFailAsShortReads)
{
    const PngCase pal{"palette8", PNG_COLOR_TYPE_PALETTE, 8, TRNS, SurfaceFormat::P8};
    const PngImage image = makeImage(pal);
    const Bytes file = writePng(PngSpec{W, H, PNG_COLOR_TYPE_PALETTE, 8, true}, image.samples, image.extras);
    // Everything up to the end of the image data is needed (IEND's 12 bytes are not read).
    for (size_t keep = 8; keep + 12 < file.size(); ++keep)
    {
        // Starts at 8 bytes, a complete signature with nothing after it, so the signature check
        // passes and the failure comes from a later read.
        const Bytes part(file.begin(), file.begin() + static_cast<long>(keep));
        NamedStream in(part, "test.png");
        try
        {
            img::ImageReader reader(&in, io::FILEFORMAT_PNG);
            ADD_FAILURE() << "no exception with " << keep << " bytes";
        }
        catch (const io::IOException& e)
        {
            // The byte count in the message changes with the place of the cut, so the test
            // compares the beginning alone: find returns 0 when the text starts there.
            EXPECT_EQ(0u, messageOf(e).find("Failed to read ")) << messageOf(e);
        }
    }
}
