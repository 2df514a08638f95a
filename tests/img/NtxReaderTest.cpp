/*
 * Builds small NTX files in memory, opens them through img::ImageReader and compares the pixels,
 * palettes and error messages that come back with values worked out here. writeNtx joins a header
 * with palette and pixel bytes, which compressBody Huffman-codes when a compressed file is wanted.
 * The parameterised test crosses pixel formats with versions and compression, the palette tests
 * read indexed images in several formats, and the last tests damage or shorten a file and expect
 * an io::IOException with an exact message. A reader consumes its stream, so reading a file again
 * takes a new NamedStream and a new reader.
 */
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/IOException.h"
#include "lang/Array.h"
#include "lang/Huffman16.h"

#include <gtest/gtest.h>

using namespace imgtest;
using gr::SurfaceFormat;

namespace
{

// Byte i is i * 37 + seed * 11 plus 3 for each whole group of five before it, modulo 256: with
// seed 3, byte 0 is 33 and byte 5 is 185 + 33 + 3 = 221. The content depends on the arguments
// alone, so a test can compare against the same bytes it wrote.
Bytes patternBytes(size_t n, int seed)
{
    Bytes b;
    for (size_t i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>((i * 37 + seed * 11 + (i / 5) * 3) & 0xFF));
    return b;
}

/** The rest of an NTX file Huffman-coded: the 32-bit value count, then the coder's stream. */
Bytes compressBody(Bytes rest)
{
    // The coder takes 16-bit values, so an odd body gets one zero byte; without it rest[i + 1]
    // below would run past the end. The 3 x 1 "A8" case has 3 bytes, becomes 4 and is counted as 2
    // values.
    if (rest.size() % 2 != 0)
        rest.push_back(0);
    std::vector<unsigned short> values;
    // The low byte comes first: bytes 0x34, 0x12 become the value 0x1234.
    for (size_t i = 0; i < rest.size(); i += 2)
        values.push_back(static_cast<unsigned short>(rest[i] | (rest[i + 1] << 8)));
    lang::Huffman16 coder;
    lang::Array<unsigned char> stream;
    EXPECT_TRUE(coder.compress(values.data(), static_cast<int>(values.size()), &stream));
    Bytes out;
    // The count is in 16-bit values, not bytes, and includes the padding. Its four bytes follow
    // the 14-byte header, so the coder's stream starts at offset 18 of the file.
    put32(out, static_cast<unsigned>(values.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

/** An NTX file: header, then (optionally compressed) palette and pixels. */
Bytes writeNtx(int version, int width, int height, int formatType, int paletteEntries, bool compressed,
               const Bytes& palette, const Bytes& pixels, int flags = 0)
{
    // The value 2 in the flags marks a compressed body; the caller's other flags are kept. When
    // paletteEntries is not 0, formatType is the format of the entries and the pixels are one-byte
    // indices.
    Bytes file = writeNtxHead(version, width, height, formatType, paletteEntries, flags | (compressed ? 2 : 0));
    // Palette and pixels are joined before coding, so they share one value count and one Huffman
    // stream.
    Bytes rest = palette;
    append(rest, pixels);
    append(file, compressed ? compressBody(rest) : rest);
    return file;
}

// A pixel format with an image size. The name becomes part of a test name, so it has to be unique
// in the table and made of letters, digits and underscores.
struct NtxCase
{
    const char* name;
    SurfaceFormat::SurfaceFormatType format;
    int width;
    int height;
};

// Formats from 1 to 16 bytes a pixel, none with a palette. "L8" at 9 x 3 gives 27 bytes, an odd
// body that compressBody must pad, and the last case gives 300 * 40 * 4 = 48000 bytes, for a much
// longer coded stream.
const NtxCase kNtxCases[] = {
    {"A8R8G8B8", SurfaceFormat::A8R8G8B8, 5, 3},
    {"R8G8B8", SurfaceFormat::R8G8B8, 3, 4},
    {"R5G6B5", SurfaceFormat::R5G6B5, 7, 2},
    {"R4G4B4A4", SurfaceFormat::R4G4B4A4, 2, 2},
    {"L8", SurfaceFormat::L8, 9, 3},
    {"A8L8", SurfaceFormat::A8L8, 4, 4},
    {"A8", SurfaceFormat::A8, 3, 1},
    {"A32B32G32R32F", SurfaceFormat::A32B32G32R32F, 2, 3},
    {"wide", SurfaceFormat::A8B8G8R8, 300, 40},
};

struct NtxVariant
{
    int version;
    bool compressed;
};

class NtxFormats : public ::testing::TestWithParam<std::tuple<NtxCase, NtxVariant>>
{
};

} // namespace

// Reads the same file twice, with a pitch equal to the row and with a wider one, and expects the
// stored bytes unchanged and in stored order, whatever the version and compression.
TEST_P(NtxFormats, ReadsRowsTopDownThroughEveryPath)
{
    const NtxCase& c = std::get<0>(GetParam());
    const NtxVariant& v = std::get<1>(GetParam());
    const SurfaceFormat format(c.format);
    const int rowBytes = format.getMemoryUsage(c.width, 1);
    const Bytes pixels = patternBytes(static_cast<size_t>(rowBytes * c.height), c.width);
    const Bytes file = writeNtx(v.version, c.width, c.height, c.format, 0, v.compressed, Bytes(), pixels, 1);

    // Straight into place (the pitch is the row).
    {
        NamedStream in(file, "test.ntx");
        img::ImageReader reader(&in, io::FILEFORMAT_NTX);
        EXPECT_EQ(c.format, reader.format().type());
        EXPECT_EQ(SurfaceFormat::UNKNOWN, reader.paletteFormat().type());
        EXPECT_EQ(c.width, reader.surfaceWidth());
        EXPECT_EQ(c.height, reader.surfaceHeight());
        EXPECT_EQ(1, reader.mipLevels());
        EXPECT_EQ(pixels, readAll(reader, format));
    }
    // Row by row (a wider pitch than the row).
    {
        NamedStream in(file, "test.ntx");
        img::ImageReader reader(&in, io::FILEFORMAT_NTX);
        // Three extra bytes a row keep the rows from lying back to back in the output. For
        // "R8G8B8" at width 3 the row is 9 bytes and the pitch 12.
        const int pitch = rowBytes + 3;
        Bytes out(static_cast<size_t>(pitch * c.height), 0xCD);
        reader.readSurface(out.data(), pitch, c.width, c.height, format, nullptr, SurfaceFormat());
        for (int y = 0; y < c.height; ++y)
        {
            EXPECT_TRUE(std::equal(pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes,
                                   out.begin() + y * pitch))
                << "row " << y;
            // The first byte after the row must still hold the 0xCD fill, which shows that the
            // reader did not write past the row's end.
            EXPECT_EQ(0xCD, out[static_cast<size_t>(y * pitch + rowBytes)]);
        }
    }
}

// 9 formats by 4 variants give 36 tests, with names such as "L8_v259_huffman".
INSTANTIATE_TEST_SUITE_P(Ntx, NtxFormats,
                         ::testing::Combine(::testing::ValuesIn(kNtxCases),
                                            ::testing::Values(NtxVariant{259, false}, NtxVariant{260, false},
                                                              NtxVariant{259, true}, NtxVariant{260, true})),
                         [](const auto& info) {
                             const NtxVariant& v = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_v" + std::to_string(v.version) +
                                    (v.compressed ? "_huffman" : "_plain");
                         });

TEST(NtxReader, PaletteImagesReadAsIndicesEntriesOrColours)
{
    // "R5G6B5" with 16 entries and width 4: a 32-byte palette, then rows of 4 index bytes.
    Bytes palette;
    // The product is taken before the exclusive or: entry 1 is 0x1111 ^ 0x0842 = 0x1953, stored as
    // 0x53, 0x19.
    for (int i = 0; i < 16; ++i)
        put16(palette, static_cast<unsigned>(i * 0x1111 ^ 0x0842));
    const Bytes indices = {0, 1, 2, 15, 3, 3, 14, 0, 7, 8, 9, 10};
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "huffman" : "plain");
        const Bytes file = writeNtx(260, 4, 3, SurfaceFormat::R5G6B5, 16, compressed, palette, indices);

        NamedStream in(file, "test.ntx");
        img::ImageReader reader(&in, io::FILEFORMAT_NTX);
        EXPECT_EQ(SurfaceFormat::P8, reader.format().type());
        EXPECT_EQ(SurfaceFormat::R5G6B5, reader.paletteFormat().type());
        const unsigned char* held = static_cast<const unsigned char*>(reader.paletteData());
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), held));
        // 16 entries of 2 bytes fill bytes 0 to 31. Byte 32 is the first one past them, and the
        // reader's palette must still be readable there and hold zero.
        EXPECT_EQ(0, held[32]);
        EXPECT_EQ(indices, readAll(reader, reader.format()));

        // Asked for the palette's own format: each index replaced by its entry.
        NamedStream in2(file, "test.ntx");
        img::ImageReader entries(&in2, io::FILEFORMAT_NTX);
        Bytes expected;
        for (unsigned char i : indices)
            expected.insert(expected.end(), palette.begin() + 2 * i, palette.begin() + 2 * i + 2);
        EXPECT_EQ(expected, readAll(entries, SurfaceFormat(SurfaceFormat::R5G6B5)));

        // Asked for the device's 32-bit format: converted colours.
        NamedStream in3(file, "test.ntx");
        img::ImageReader colours(&in3, io::FILEFORMAT_NTX);
        const Bytes argb = readAll(colours, SurfaceFormat(SurfaceFormat::A8R8G8B8));
        for (size_t k = 0; k < indices.size(); ++k)
        {
            // Five- and six-bit channels are expected shifted up with zero low bits, not stretched
            // to 255. Index 1 is entry 0x1953, with red 3, green 10 and blue 19, so its bytes are
            // 152, 40, 24 and an opaque 255.
            const unsigned v = palette[2 * indices[k]] | (palette[2 * indices[k] + 1] << 8);
            EXPECT_EQ(((v >> 11) & 31) << 3, argb[4 * k + 2]);
            EXPECT_EQ(((v >> 5) & 63) << 2, argb[4 * k + 1]);
            EXPECT_EQ((v & 31) << 3, argb[4 * k + 0]);
            EXPECT_EQ(0xFF, argb[4 * k + 3]);
        }
    }
}

TEST(NtxReader, PaletteRowsComeInBlocksOfSixteen)
{
    // 37 rows: two whole blocks and a short one, "A8R8G8B8" entries.
    Bytes palette;
    // i % 80 is at most 79 and 79 * 3 = 237, so no channel carries into the next. The top byte 255
    // - i differs for each entry, so a wrong index shows even where colours repeat: entries 0 and
    // 80 share a colour but have 255 and 175 on top.
    for (int i = 0; i < 256; ++i)
        put32(palette, 0x01000000u * (255 - i) + 0x00010203u * static_cast<unsigned>(i % 80));
    // 37 rows split as 16 + 16 + 5, so a reader that handled whole blocks alone would lose the
    // last 5.
    const Bytes indices = patternBytes(5 * 37, 4);
    const Bytes file = writeNtx(259, 5, 37, SurfaceFormat::A8R8G8B8, 256, false, palette, indices);
    NamedStream in(file, "test.ntx");
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    Bytes expected;
    for (unsigned char i : indices)
        expected.insert(expected.end(), palette.begin() + 4 * i, palette.begin() + 4 * i + 4);
    EXPECT_EQ(expected, readAll(reader, SurfaceFormat(SurfaceFormat::A8R8G8B8)));
}

namespace
{

struct NtxFault
{
    const char* what;
    Bytes file;
    const char* message;
};

// Takes the file by value and returns the changed copy, so the source stays intact and calls can
// be nested to change two fields. The value is stored low byte first: 40000 is 0x9C40 and is
// written as 0x40, 0x9C.
Bytes withHeaderField(Bytes file, size_t at, unsigned value)
{
    file[at] = static_cast<unsigned char>(value & 0xFF);
    file[at + 1] = static_cast<unsigned char>(value >> 8);
    return file;
}

} // namespace

TEST(NtxReader, RefusesCorruptHeadersAndBodies)
{
    const Bytes pixels = patternBytes(4 * 3 * 2, 1);
    const Bytes plain = writeNtx(259, 3, 2, SurfaceFormat::A8R8G8B8, 0, false, Bytes(), pixels);
    const Bytes packed = writeNtx(259, 3, 2, SurfaceFormat::A8R8G8B8, 0, true, Bytes(), pixels);
    Bytes flippedBody = packed;
    // Offset 18 is the header's 14 bytes plus the 4 of the value count, hence the first byte of
    // the coder's stream.
    flippedBody[14 + 4] ^= 0x5A; // the code tree
    Bytes hugeCount = packed;
    set32(hugeCount, 14, 0x7FFFFFFF);

    // Offsets into the header are 0 for the version, 2 for the width, 6 for the format and 8 for
    // the palette entries. The palette cases set the entry count first and then the format,
    // because the same format field describes the entries once there are some. Expected messages
    // are compared whole, so a change of wording in the reader has to be repeated here.
    const NtxFault faults[] = {
        {"version 258", withHeaderField(plain, 0, 258),
         "NTX file test.ntx has incorrect version (258, expected to be from 259 to 260"},
        {"version 261", withHeaderField(plain, 0, 261),
         "NTX file test.ntx has incorrect version (261, expected to be from 259 to 260"},
        {"format 44", withHeaderField(plain, 6, 44), "NTX file test.ntx has invalid pixel format (44)"},
        {"format UNKNOWN", withHeaderField(plain, 6, 0), "NTX file test.ntx has unsupported pixel format (UNKNOWN)"},
        {"format P4", withHeaderField(plain, 6, 10), "NTX file test.ntx has unsupported pixel format (P4)"},
        {"format DXT1", withHeaderField(plain, 6, 26), "NTX file test.ntx has unsupported pixel format (DXT1)"},
        {"format ETC1", withHeaderField(plain, 6, 33),
         "NTX file test.ntx has unsupported pixel format (ETC1_RGB_4BPP)"},
        {"palette of 257", withHeaderField(plain, 8, 257),
         "NTX file test.ntx has invalid palette (257 entries of A8R8G8B8)"},
        {"palette of P8", withHeaderField(withHeaderField(plain, 8, 4), 6, 11),
         "NTX file test.ntx has invalid palette (4 entries of P8)"},
        {"palette of floats", withHeaderField(withHeaderField(plain, 8, 4), 6, 37),
         "NTX file test.ntx has invalid palette (4 entries of R32F)"},
        {"palette of 64 bits", withHeaderField(withHeaderField(plain, 8, 4), 6, 36),
         "NTX file test.ntx has invalid palette (4 entries of A16B16G16R16F)"},
        {"palette of blocks", withHeaderField(withHeaderField(plain, 8, 4), 6, 28),
         "NTX file test.ntx has invalid palette (4 entries of DXT5)"},
        {"flipped code tree", flippedBody, "NTX file test.ntx has a corrupt compressed body"},
        {"count past the body", hugeCount, "NTX file test.ntx has a corrupt compressed body"},
        {"pixels cut", Bytes(plain.begin(), plain.end() - 1), "Failed to read 24 bytes from test.ntx"},
        {"width too large", withHeaderField(plain, 2, 40000),
         "Image test.ntx is too large (40000x2; at most 16384 pixels a side and 16777216 in all)"},
    };
    // Opening and reading are both inside the try, so a fault may surface in either step.
    for (const NtxFault& f : faults)
    {
        SCOPED_TRACE(f.what);
        NamedStream in(f.file, "test.ntx");
        try
        {
            img::ImageReader reader(&in, io::FILEFORMAT_NTX);
            readAll(reader, reader.format());
            ADD_FAILURE() << "no exception";
        }
        catch (const io::IOException& e)
        {
            EXPECT_EQ(f.message, messageOf(e));
        }
    }
}

TEST(NtxReader, ADecompressedBodyKeepsTheFileNameInMessages)
{
    // The compressed body holds fewer bytes than the pixels need.
    const Bytes pixels = patternBytes(4 * 3 * 2, 1);
    // The header promises 3 x 3 pixels of 4 bytes, 36 in all, but the body decodes to the 24 bytes
    // of a 3 x 2 image. openFailure does no more than construct the reader, so the shortage has to
    // be noticed on opening, and the message has to name the file rather than the decoded buffer.
    Bytes file = writeNtxHead(259, 3, 3, SurfaceFormat::A8R8G8B8, 0, 2);
    append(file, compressBody(pixels));
    EXPECT_EQ("Failed to read 36 bytes from level.ntx", openFailure(file, "level.ntx", io::FILEFORMAT_NTX));
}
