// Every file kind, cut at every length and with every byte changed: the
// reader either reads the file or throws io::IOException (the PVR pixel type
// alone is a lang::Exception). Run under AddressSanitizer and UBSan, this
// also shows that no damaged file makes it read or write out of bounds.
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/IOException.h"
#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/Huffman16.h"

#include <gtest/gtest.h>

using namespace imgtest;
using gr::SurfaceFormat;

namespace
{

// The kind travels with the bytes because the reader is told the format and has to treat the
// damaged bytes as that kind.
struct Sample
{
    const char* name;
    io::FileFormat kind;
    Bytes file;
};

// Byte i is 13i + seed, so rows with different seeds differ: rowsOf(3, 2) gives 2, 15, 28.
Bytes rowsOf(int bytes, int seed)
{
    Bytes b;
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<unsigned char>((i * 13 + seed) & 0xFF));
    return b;
}

// Builds one small file for each path through the readers. They must stay small: the tests below
// reread each file for every length and every changed byte, so the work grows with the square of
// the size when cutting.
std::vector<Sample> samples()
{
    std::vector<Sample> s;
    {
        // Five 4-bit pixels are 20 bits, hence rows of 3 bytes.
        const BmpSpec spec{5, 3, 4, 40, 16, 0, 0, 1, 2};
        s.push_back({"bmp4", io::FILEFORMAT_BMP, writeBmp(spec, {rowsOf(3, 1), rowsOf(3, 2), rowsOf(3, 3)})});
    }
    {
        const BmpSpec spec{3, 2, 8, 12, 256, 0, 0, 1, 0};
        s.push_back({"bmp8core", io::FILEFORMAT_BMP, writeBmp(spec, {rowsOf(3, 1), rowsOf(3, 2)})});
    }
    {
        const BmpSpec spec{3, 2, 32, 40, 0, 0, 0, 1, 0};
        s.push_back({"bmp32", io::FILEFORMAT_BMP, writeBmp(spec, {rowsOf(12, 1), rowsOf(12, 2)})});
    }
    {
        const TgaSpec spec{4, 3, 8, 1, false, 1, 6, 24, 2};
        s.push_back({"tga8map", io::FILEFORMAT_TGA, writeTga(spec, {rowsOf(4, 1), rowsOf(4, 2), rowsOf(4, 3)})});
    }
    {
        const TgaSpec spec{6, 2, 24, 10, true, 0, 0, 0, 0};
        Bytes file = writeTgaHead(spec);
        // A count byte with the top bit set repeats one pixel, and without it is followed by
        // literal pixels; both hold the count less one. So 0x82 repeats (1, 2, 3) three times and
        // 0x02 brings three pixels of its own, filling the 6-pixel row.
        append(file, Bytes{0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        // 0x85 repeats one pixel six times, which is the whole second row.
        append(file, Bytes{0x85, 9, 9, 9});
        s.push_back({"tgaRle", io::FILEFORMAT_TGA, file});
    }
    {
        Bytes file = writeNtxHead(260, 3, 2, SurfaceFormat::R5G6B5, 4, 0);
        // Four palette entries of two bytes each, followed by six one-byte indices for 3 x 2
        // pixels, all below 4.
        append(file, rowsOf(8, 5));
        append(file, Bytes{0, 1, 2, 3, 3, 1});
        s.push_back({"ntxPalette", io::FILEFORMAT_NTX, file});
    }
    {
        const Bytes rest = rowsOf(3 * 2 * 4, 7);
        // The coder works on 16-bit values, so the 24 pixel bytes are paired, low byte first, into
        // 12 values.
        std::vector<unsigned short> values;
        for (size_t i = 0; i < rest.size(); i += 2)
            values.push_back(static_cast<unsigned short>(rest[i] | (rest[i + 1] << 8)));
        lang::Huffman16 coder;
        lang::Array<unsigned char> stream;
        coder.compress(values.data(), static_cast<int>(values.size()), &stream);
        Bytes file = writeNtxHead(259, 3, 2, SurfaceFormat::A8R8G8B8, 0, 3);
        // The number of 16-bit values, not of bytes, stands ahead of the compressed stream.
        put32(file, static_cast<unsigned>(values.size()));
        file.insert(file.end(), stream.begin(), stream.end());
        s.push_back({"ntxHuffman", io::FILEFORMAT_NTX, file});
    }
    {
        Bytes file = writePvrHead(3, 2, 1, 18, 32, 1);
        // The 3 x 2 image takes 24 bytes, and its one smaller level, 1 x 1, the other 4.
        append(file, rowsOf(3 * 2 * 4 + 4, 9));
        s.push_back({"pvrMips", io::FILEFORMAT_PVR, file});
    }
    {
        Bytes file = writePvrHead(5, 5, 0, 54, 4, 1);
        // ETC1 codes whole 4 x 4 blocks of 8 bytes, so 5 x 5 pixels need 2 x 2 blocks; the size is
        // asked of the format instead of being worked out from the pixel count.
        append(file, rowsOf(SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).getMemoryUsage(5, 5), 3));
        s.push_back({"pvrEtc1", io::FILEFORMAT_PVR, file});
    }
    {
        std::vector<unsigned> samples;
        // Indices 0 to 2 stay within the three palette entries. Only the first entry gets an alpha
        // value; PNG treats the others as opaque.
        for (int i = 0; i < 5 * 4; ++i)
            samples.push_back(static_cast<unsigned>(i % 3));
        PngExtras extras;
        extras.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        extras.paletteAlpha = {0x40};
        s.push_back({"pngPalette", io::FILEFORMAT_PNG,
                     writePng(PngSpec{5, 4, PNG_COLOR_TYPE_PALETTE, 8, true}, samples, extras)});
    }
    {
        std::vector<unsigned> samples;
        // The odd factor spreads the values over both bytes of the 16-bit samples.
        for (int i = 0; i < 3 * 3 * 4; ++i)
            samples.push_back(static_cast<unsigned>(i * 4099 % 65536));
        s.push_back({"pngRgba16", io::FILEFORMAT_PNG,
                     writePng(PngSpec{3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 16, false}, samples)});
    }
    return s;
}

/**
 * Reads a file through in every way the device and a test could: the
 * reader's own format, the device's 32-bit format, a palette format.
 * Returns "" on success, or the kind of exception.
 */
std::string readEveryWay(const Bytes& file, io::FileFormat kind)
{
    // The first entry is UNKNOWN and stands for the reader's own format, which is known only once
    // the reader is open.
    const SurfaceFormat wanted[] = {SurfaceFormat(), SurfaceFormat(SurfaceFormat::A8B8G8R8),
                                    SurfaceFormat(SurfaceFormat::R5G6B5)};
    for (const SurfaceFormat& w : wanted)
    {
        try
        {
            // Each format gets a new stream and reader, because reading uses the stream up.
            NamedStream in(file, "damaged");
            img::ImageReader reader(&in, kind);
            readAll(reader, w.type() == SurfaceFormat::UNKNOWN ? reader.format() : w);
        }
        catch (const io::IOException&)
        {
            // The first failure ends the whole check, so the remaining formats are not tried.
            return "io";
        }
        catch (const lang::Exception&)
        {
            // "pvr type" is tolerated for changed bytes, while the other text is accepted by none
            // of the tests. Exceptions of other types are not caught here and fail the test that
            // called.
            return kind == io::FILEFORMAT_PVR ? "pvr type" : "other lang::Exception";
        }
    }
    // Reached only when all three formats were read through.
    return "";
}

} // namespace

// The damage tests mean something only if the untouched files read, so a mistake in samples()
// shows up here first.
TEST(CorruptFiles, TheSamplesThemselvesRead)
{
    for (const Sample& s : samples())
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ("", readEveryWay(s.file, s.kind));
    }
}

TEST(CorruptFiles, EveryCutFailsWithAnIOException)
{
    for (const Sample& s : samples())
    {
        SCOPED_TRACE(s.name);
        // A PNG's last 12 bytes (IEND) are never read.
        const size_t needed = s.kind == io::FILEFORMAT_PNG ? s.file.size() - 12 : s.file.size();
        // Starts with the empty file and stops one byte short of what is needed, since the
        // complete file would read without an error.
        for (size_t keep = 0; keep < needed; ++keep)
        {
            const Bytes part(s.file.begin(), s.file.begin() + static_cast<long>(keep));
            // Only "io" will do here, so even a PVR cut inside its header must fail as a short
            // read and not over its pixel type.
            EXPECT_EQ("io", readEveryWay(part, s.kind)) << keep << " bytes kept";
        }
    }
}

TEST(CorruptFiles, EveryChangedByteReadsOrFailsWithAnIOException)
{
    // Flips all bits, the top bit or the lowest one, so large, sign-changing and off-by-one values
    // all occur: 0x28 becomes 0xD7, 0xA8 and 0x29. None of the patterns is zero, so the byte
    // really changes.
    const unsigned char patterns[] = {0xFF, 0x80, 0x01};
    for (const Sample& s : samples())
    {
        SCOPED_TRACE(s.name);
        for (size_t at = 0; at < s.file.size(); ++at)
        {
            for (unsigned char p : patterns)
            {
                // A fresh copy each time keeps the damage to a single byte.
                Bytes damaged = s.file;
                damaged[at] ^= p;
                const std::string result = readEveryWay(damaged, s.kind);
                // Success is allowed because many bytes, such as pixel values, may change and
                // still leave a readable file.
                EXPECT_TRUE(result == "" || result == "io" || result == "pvr type")
                    << "byte " << at << " ^ " << int(p) << ": " << result;
            }
        }
    }
}

TEST(CorruptFiles, KindsThatAreNotImagesAreRefused)
{
    // The content stays the same throughout, so the refusal must come from the kind passed in.
    const Bytes file = writePvrHead(1, 1, 0, 26, 32, 1);
    for (int kind = 0; kind <= 15; ++kind)
    {
        if (kind == io::FILEFORMAT_BMP || kind == io::FILEFORMAT_TGA || kind == io::FILEFORMAT_PNG ||
            kind == io::FILEFORMAT_NTX || kind == io::FILEFORMAT_PVR)
            continue;
        SCOPED_TRACE(kind);
        NamedStream in(file, "test.xyz");
        try
        {
            img::ImageReader reader(&in, static_cast<io::FileFormat>(kind));
            // Reached only if the constructor returns; the loop then goes on to the next kind.
            ADD_FAILURE() << "no exception";
        }
        catch (const io::IOException& e)
        {
            // The text names the stream, so it has to be the same for each refused kind.
            EXPECT_EQ("Unsupported image file format while reading test.xyz", messageOf(e));
        }
    }
}
