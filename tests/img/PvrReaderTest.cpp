/*
 * Builds PVR files in memory, opens them through img::ImageReader and compares what comes out with
 * the bytes that went in. makePvr writes a header and patterned levels and also keeps each level's
 * size and bytes, so a test can walk the reader and that record in step. The reader hands out
 * surfaces strictly in file order, one per readSurface call, so the loops must ask for them in
 * that order. Later tests patch single header fields or cut the file and compare the exact
 * exception text.
 */
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/IOException.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

using namespace imgtest;
using gr::SurfaceFormat;

namespace
{

// The seed shifts the starting byte by 17 per step, so levels with different seeds differ from
// their first byte: seed 0 starts at 9, seed 1 at 26, seed 10 at 179. A level returned out of
// order therefore fails the comparison.
Bytes patternBytes(size_t n, int seed)
{
    Bytes b;
    for (size_t i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>((i * 53 + seed * 17 + 9) & 0xFF));
    return b;
}

// Halves by shifting and never goes below one pixel. Size 3 gives 3, 1, 1 for levels 0 to 2, where
// the plain shift would give 0 at level 2.
int side(int size, int level)
{
    const int s = size >> level;
    return s > 1 ? s : 1;
}

/** A PVR file and, surface after surface and level after level, the sizes and bytes it holds. */
struct PvrFile
{
    Bytes file;
    // Runs parallel to levels: the same index describes the same picture in both.
    std::vector<std::pair<int, int>> sizes;
    std::vector<Bytes> levels;
};

// mipCount leaves out the top level, as the header field does, so each surface gets mipCount + 1
// levels. The low bits of flags carry the pixel type; format only sets the bits per pixel and the
// level sizes, so a caller can pair it with a type the reader rejects.
PvrFile makePvr(int width, int height, int mipCount, unsigned flags, int surfaces, SurfaceFormat format)
{
    PvrFile p;
    p.file = writePvrHead(width, height, mipCount, flags, format.bitsPerPixel(), surfaces);
    for (int s = 0; s < surfaces; ++s)
    {
        for (int j = 0; j <= mipCount; ++j)
        {
            const int w = side(width, j);
            const int h = side(height, j);
            // Seeding with s * 10 + j keeps surfaces apart from levels as long as a surface has at
            // most ten levels.
            const Bytes level = patternBytes(static_cast<size_t>(format.getMemoryUsage(w, h)), s * 10 + j);
            append(p.file, level);
            p.sizes.emplace_back(w, h);
            p.levels.push_back(level);
        }
    }
    return p;
}

struct PvrCase
{
    unsigned pixelType;
    // Picks the RGBA variant of pixel types 24 and 25, which otherwise read as RGB.
    bool alphaFlag;
    SurfaceFormat::SurfaceFormatType format;
};

// The format names also become the test names, so a format may appear here just once.
const PvrCase kPvrCases[] = {
    {16, false, SurfaceFormat::R4G4B4A4},
    {17, false, SurfaceFormat::R5G5B5A1},
    {18, false, SurfaceFormat::A8B8G8R8},
    {19, false, SurfaceFormat::R5G6B5},
    {21, false, SurfaceFormat::B8G8R8},
    {22, false, SurfaceFormat::L8},
    {23, false, SurfaceFormat::A8L8},
    {24, false, SurfaceFormat::RGB_PVRTC_GL_2BPP},
    {24, true, SurfaceFormat::RGBA_PVRTC_GL_2BPP},
    {25, false, SurfaceFormat::RGB_PVRTC_GL_4BPP},
    {25, true, SurfaceFormat::RGBA_PVRTC_GL_4BPP},
    {26, false, SurfaceFormat::A8R8G8B8},
    {54, false, SurfaceFormat::ETC1_RGB_4BPP},
};

class PvrFormats : public ::testing::TestWithParam<PvrCase>
{
};

} // namespace

TEST_P(PvrFormats, ReadsEveryLevelOfEverySurfaceInOrder)
{
    const PvrCase& c = GetParam();
    const SurfaceFormat format(c.format);
    // Mip-map count 2 on a 5x3 top level: 5x3, 2x1, 1x1; two surfaces.
    const unsigned flags = c.pixelType | (c.alphaFlag ? 0x8000u : 0u);
    const PvrFile pvr = makePvr(5, 3, 2, flags, 2, format);

    NamedStream in(pvr.file, "test.pvr");
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_EQ(c.format, reader.format().type());
    EXPECT_EQ(SurfaceFormat::UNKNOWN, reader.paletteFormat().type());
    EXPECT_EQ(3, reader.mipLevels());
    EXPECT_EQ(6, reader.surfaces());
    EXPECT_FALSE(reader.cubeMap());
    // The stream is already used up before the first readSurface, so the constructor is expected
    // to load all the surface data itself.
    EXPECT_EQ(0, in.available());

    for (size_t i = 0; i < pvr.levels.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(i), reader.surfaceIndex());
        const int w = reader.surfaceWidth();
        const int h = reader.surfaceHeight();
        EXPECT_EQ(pvr.sizes[i], std::make_pair(w, h));
        // The 0xCD fill makes bytes that the reader leaves unwritten show up as differences.
        Bytes out(static_cast<size_t>(format.getMemoryUsage(w, h)), 0xCD);
        // The pitch is the memory of a one-pixel-high picture, which for block-compressed formats
        // is one row of blocks. Asking for the file's own format means the bytes must come back
        // unchanged.
        reader.readSurface(out.data(), format.getMemoryUsage(w, 1), w, h, format, nullptr, SurfaceFormat());
        EXPECT_EQ(pvr.levels[i], out);
    }
}

INSTANTIATE_TEST_SUITE_P(Pvr, PvrFormats, ::testing::ValuesIn(kPvrCases),
                         [](const ::testing::TestParamInfo<PvrCase>& info) {
                             return std::string(SurfaceFormat(info.param.format).toString());
                         });

TEST(PvrReader, CubeMapsCarryTheirFlag)
{
    // 0x1000 is the cube-map flag beside pixel type 26. Six faces with no extra levels give 6
    // surfaces but 1 mip level.
    const PvrFile pvr = makePvr(4, 4, 0, 26u | 0x1000u, 6, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    NamedStream in(pvr.file, "test.pvr");
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_TRUE(reader.cubeMap());
    EXPECT_EQ(1, reader.mipLevels());
    EXPECT_EQ(6, reader.surfaces());
}

TEST(PvrReader, SurfacesConvertToTheAskedFormat)
{
    // "A8B8G8R8" (red first in memory) asked as "A8R8G8B8" (blue first).
    const PvrFile pvr = makePvr(3, 2, 0, 18, 1, SurfaceFormat(SurfaceFormat::A8B8G8R8));
    NamedStream in(pvr.file, "test.pvr");
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    const Bytes out = readAll(reader, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    ASSERT_EQ(pvr.levels[0].size(), out.size());
    // Red and blue swap places within each 4-byte pixel, while green and alpha stay at offsets 1
    // and 3.
    for (size_t p = 0; p < out.size(); p += 4)
    {
        EXPECT_EQ(pvr.levels[0][p + 2], out[p]);
        EXPECT_EQ(pvr.levels[0][p + 1], out[p + 1]);
        EXPECT_EQ(pvr.levels[0][p], out[p + 2]);
        EXPECT_EQ(pvr.levels[0][p + 3], out[p + 3]);
    }
}

TEST(PvrReader, Etc1IsDecodedWhenAnotherFormatIsAsked)
{
    // An all-zero ETC1 block: base colour 0, table 0, every index 0, so
    // every pixel is grey 2. A 5x5 picture spans 2x2 blocks.
    PvrFile pvr;
    pvr.file = writePvrHead(5, 5, 0, 54, 4, 1);
    // Four blocks of 8 bytes make 32 bytes, although 5x5 pixels at 4 bits would need only 13.
    append(pvr.file, Bytes(static_cast<size_t>(SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).getMemoryUsage(5, 5)), 0));
    NamedStream in(pvr.file, "test.pvr");
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    const Bytes out = readAll(reader, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    ASSERT_EQ(5u * 5u * 4u, out.size());
    for (size_t p = 0; p < out.size(); p += 4)
    {
        EXPECT_EQ(2, out[p]);
        EXPECT_EQ(2, out[p + 1]);
        EXPECT_EQ(2, out[p + 2]);
        // ETC1 stores no alpha, so the decoded pixels must be opaque.
        EXPECT_EQ(0xFF, out[p + 3]);
    }
}

TEST(PvrReader, AnUnknownPixelTypeIsAGeneralException)
{
    // Type 20 is absent from the table above. The A8R8G8B8 argument merely supplies plausible
    // pixel data behind the header.
    const PvrFile pvr = makePvr(2, 2, 0, 20, 1, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    NamedStream in(pvr.file, "test.pvr");
    // The IOException handler stands before the general one so that a stream failure is reported
    // as such and not judged by its message alone.
    try
    {
        img::ImageReader reader(&in, io::FILEFORMAT_PVR);
        ADD_FAILURE() << "no exception";
    }
    catch (const io::IOException&)
    {
        ADD_FAILURE() << "the pixel type is not a stream failure";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ("Unsupported surface format 20 while reading PVR texture: test.pvr", messageOf(e));
    }
}

TEST(PvrReader, RefusesHeadersItCannotTrust)
{
    const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
    // Each variant starts from a valid file and overwrites one little-endian header field: offset
    // 0 is the header size, 8 the width, 12 the mip count and 48 the surface count.
    Bytes shortHeader = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(shortHeader, 0, 44);
    Bytes longHeader = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(longHeader, 0, 0x7FFFFFFF);
    Bytes noSurfaces = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(noSurfaces, 48, 0);
    Bytes manySurfaces = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(manySurfaces, 48, 0xFFFFFFFF);
    Bytes manyLevels = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(manyLevels, 12, 40);
    Bytes huge = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(huge, 8, 0x10000000);
    Bytes moreSurfacesThanBytes = makePvr(2, 2, 0, 26, 1, argb).file;
    set32(moreSurfacesThanBytes, 48, 5000);
    // The levels 4x4, 2x2 and 1x1 take 64 + 16 + 4 = 84 bytes. The expected message names that
    // full amount although just one byte is lacking, so the data is requested in one piece.
    const Bytes whole = makePvr(4, 4, 2, 26, 1, argb).file;
    const Bytes cut(whole.begin(), whole.end() - 1);

    const struct
    {
        const char* what;
        // A reference, so the buffers above must outlive this table.
        const Bytes& file;
        const char* message;
    } faults[] = {
        {"header 44", shortHeader, "PVR texture test.pvr has invalid header size (44)"},
        {"header 2^31-1", longHeader, "PVR texture test.pvr has invalid header size (2147483647)"},
        {"no surfaces", noSurfaces, "PVR texture test.pvr has invalid surface count (0)"},
        {"2^32-1 surfaces", manySurfaces, "PVR texture test.pvr has invalid surface count (4294967295)"},
        {"41 levels", manyLevels, "PVR texture test.pvr has too many mip levels (41)"},
        {"width 2^28", huge,
         "Image test.pvr is too large (268435456x2; at most 16384 pixels a side and 16777216 in all)"},
        {"5000 surfaces in 16 bytes", moreSurfacesThanBytes, "Failed to read 80000 bytes from test.pvr"},
        {"last byte cut", cut, "Failed to read 84 bytes from test.pvr"},
    };
    for (const auto& f : faults)
    {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.message, openFailure(f.file, "test.pvr", io::FILEFORMAT_PVR));
    }
}

TEST(PvrReader, AskingPastTheLastSurfaceFails)
{
    const PvrFile pvr = makePvr(2, 2, 0, 26, 1, SurfaceFormat(SurfaceFormat::A8R8G8B8));
    NamedStream in(pvr.file, "test.pvr");
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    Bytes out(16);
    const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
    // This read uses up the only surface; the same call again must throw instead of repeating or
    // wrapping round.
    reader.readSurface(out.data(), 8, 2, 2, argb, nullptr, SurfaceFormat());
    EXPECT_THROW(reader.readSurface(out.data(), 8, 2, 2, argb, nullptr, SurfaceFormat()), io::IOException);
}
