/*
 * Decodes image streams in two stages: reset() parses and checks a header and records size, format
 * and palette, then readSurface() delivers pixels in the format the caller asks for. For BMP, TGA
 * and NTX the header readers stop exactly at the first pixel byte and readScanlines() consumes the
 * rest, so the stream must stay alive and unmoved between the stages. For PNG and PVR the pixels
 * come from m_surfaces, which m_surfaceIndex walks in order. A compressed NTX body is unpacked
 * into m_ntxStream, and m_in is then pointed at it, so the later reads need no special case.
 */
#include "img/ImageReader.h"
#include "gr_formats/GraphicsException.h"
#include "io/IOException.h"
#include "lang/ByteTempBuffer.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"
#include "lang/throwError.h"
#include <climits>
#include <cstdio>
#include <cstring>

namespace img
{

namespace
{

// Both ends of the version range are accepted.
const int NTX_VERSION_MIN = 259;
const int NTX_VERSION_MAX = 260;
// Bit 1 of the NTX flags word; bit 0 is stored separately in m_ntxFlag.
const unsigned NTX_FLAG_HUFFMAN = 2;

// Header sizes in bytes. They size the stack buffers the headers are read into, and the PVR value
// must also equal the size field stored in the file.
const int BMP_FILE_HEADER = 14;
const int TGA_HEADER = 18;
const int NTX_HEADER = 14;
const unsigned PVR_HEADER = 52;
const unsigned PVR_FLAG_CUBEMAP = 0x1000;
const unsigned PVR_FLAG_ALPHA = 0x8000;

// Being noreturn, it lets callers end a branch with it and go on as if the tested condition held.
[[noreturn]] void throwIO(const lang::Format& message)
{
    lang::throwError(io::IOException(message));
}

/** A count as exact decimal text (a number argument prints with six digits). */
lang::String decimal(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a terminator, so 32 bytes
    // are enough.
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", value);
    return lang::String(text);
}

/** Bytes of a surface of a block format: whole 4x4 blocks, so that every decoder stays inside. */
int paddedSurfaceBytes(const gr::SurfaceFormat& format, int width, int height)
{
    // The larger of the two sizes is taken, so the buffer is never smaller than the
    // getMemoryUsage() bytes that readHeaderPVR() reads into it.
    const int bytes = format.getMemoryUsage(width, height);
    const int blocks = format.getRectBytes(width, height, format.getMemoryUsage(width, 1));
    return blocks > bytes ? blocks : bytes;
}

// Selects the formats that readSurfaceFromSurfaceBuffer() may hand over as raw blocks; ETC1 is
// tested there separately.
bool isPvrtc(const gr::SurfaceFormat& format)
{
    switch (format.type())
    {
    case gr::SurfaceFormat::RGB_PVRTC_GL_2BPP:
    case gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP:
    case gr::SurfaceFormat::RGB_PVRTC_GL_4BPP:
    case gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP:
        return true;
    default:
        return false;
    }
}

/** A format whose pixels are whole bytes that the row converter takes apart. */
bool isByteFormat(const gr::SurfaceFormat& format)
{
    // UNKNOWN is ruled out explicitly, and a 4-bit format fails the lower limit. NTX images and
    // palettes both have to pass this test, because their pixels and entries are addressed by
    // whole bytes.
    const int bits = format.bitsPerPixel();
    return format.type() != gr::SurfaceFormat::UNKNOWN && !format.isCompressed() && bits >= 8 && bits % 8 == 0;
}

} // namespace

ImageReader::Surface::Surface() :
    m_width(0),
    m_height(0)
{
}

// m_in stays null until reset() is called, and readScanlines() tests for that.
ImageReader::ImageReader() :
    m_in(nullptr),
    m_width(0),
    m_height(0),
    m_bitsPerPixel(0),
    m_scanlineBytes(0),
    m_mipLevels(1),
    m_surfaceCount(0),
    m_surfaceIndex(0),
    m_fileFormat(io::FILEFORMAT_UNKNOWN),
    m_bottomUp(0),
    m_rle(0),
    m_cubeMap(0),
    m_ntxFlag(0)
{
    std::memset(m_palette, 0, sizeof(m_palette));
}

// Delegating first gives every member a defined value before reset() runs. As the delegated
// constructor has then finished, an exception from reset() also runs the destructor.
ImageReader::ImageReader(io::InputStream* in, io::FileFormat kind) :
    ImageReader()
{
    reset(in, kind);
}

ImageReader::~ImageReader()
{
}

void ImageReader::reset(io::InputStream* in, io::FileFormat kind)
{
    // The old state is cleared before the null test and before any parsing, so a failed reset does
    // not leave the sizes or surfaces of the previous file behind.
    m_in = in;
    m_fileFormat = kind;
    m_mipLevels = 1;
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    m_scanlineBytes = 0;
    m_surfaceCount = 0;
    m_surfaceIndex = 0;
    m_bottomUp = 0;
    m_rle = 0;
    m_cubeMap = 0;
    m_ntxFlag = 0;
    m_surfaces.clear();
    // Drops the unpacked body of an earlier NTX file. This is possible here because m_in already
    // points at the new stream.
    m_ntxStream.reset(nullptr, 0);
    std::memset(m_palette, 0, sizeof(m_palette));

    if (in == nullptr)
        throwIO(lang::Format("No stream to read an image from"));
    // Taken before the dispatch, since the header readers put m_name into their messages.
    m_name = in->toString();

    switch (kind)
    {
    case io::FILEFORMAT_BMP:
        readHeaderBMP();
        break;
    case io::FILEFORMAT_TGA:
        readHeaderTGA();
        break;
    case io::FILEFORMAT_PNG:
        readHeaderPNG();
        break;
    case io::FILEFORMAT_NTX:
        readHeaderNTX();
        break;
    case io::FILEFORMAT_PVR:
        readHeaderPVR();
        break;
    default:
        throwIO(lang::Format("Unsupported image file format while reading {0}", m_name));
    }
}

// ---------------------------------------------------------------------------
// Reading helpers

namespace
{

/** Reads until n bytes came or the stream ends; the count read. */
int readSome(io::InputStream* in, void* buffer, int n)
{
    // A stream may return fewer bytes than asked for, so the rest is requested again: if 100 bytes
    // are wanted and 60 come, the next call asks for 40 at offset 60. A result of zero or less
    // ends the loop.
    int done = 0;
    while (done < n)
    {
        const int got = in->read(static_cast<char*>(buffer) + done, n - done);
        if (got <= 0)
            break;
        // Clamped so that done never passes n, which keeps the write position inside the buffer.
        done += got < n - done ? got : n - done;
    }
    return done;
}

} // namespace

void ImageReader::readFully(io::InputStream* in, void* buffer, int n)
{
    // A count of zero or less reads nothing and is no failure; readColorMap() relies on this for
    // an empty map.
    if (n <= 0)
        return;
    // A static method has no m_name, so the name is asked from the stream itself.
    if (readSome(in, buffer, n) != n)
        throwIO(lang::Format("Failed to read {0} bytes from {1}", decimal(n), in->toString()));
}

void ImageReader::read(void* buffer, int n)
{
    // Same contract as readFully(), but on m_in, which may be the file or the unpacked NTX body.
    if (n <= 0)
        return;
    if (readSome(m_in, buffer, n) != n)
        throwShortRead(n);
}

void ImageReader::skip(long long n)
{
    // A skip is a read whose bytes are dropped: a stream that ends first is a truncated file.
    if (n <= 0)
        return;
    // The INT_MAX test comes first because the stream takes an int: a larger count would be
    // changed by the cast.
    if (n > INT_MAX || m_in->skip(static_cast<int>(n)) != n)
        throwShortRead(n);
}

void ImageReader::throwShortRead(long long n) const
{
    throwIO(lang::Format("Failed to read {0} bytes from {1}", decimal(n), m_name));
}

void ImageReader::checkSize(long long width, long long height) const
{
    // The sides are tested before the product, so two 32-bit values from a PVR header cannot
    // overflow the multiplication. 16384 x 1024 is exactly MAX_PIXELS and passes, 16384 x 1025 is
    // refused. Zero sides pass.
    if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS)
    {
        throwIO(lang::Format("Image {0} is too large ({1}x{2}; at most {3} pixels a side and {4} in all)",
                             m_name, decimal(width), decimal(height), MAX_SIDE, decimal(MAX_PIXELS)));
    }
}

void ImageReader::checkAvailable(long long bytes) const
{
    // Files arrive whole, so a header that announces more pixel bytes than
    // the file holds is a truncated file: refused before the caller
    // allocates a surface for it.
    const int available = m_in->available();
    // A negative count means the stream cannot tell what it holds. The check is then left out, and
    // a short file shows up in the read that follows.
    if (available >= 0 && bytes > available)
        throwShortRead(bytes);
}

unsigned ImageReader::getUInt16LE(const unsigned char* data)
{
    // Assembled byte by byte, so the result depends neither on the host's byte order nor on
    // alignment: the bytes 0x42, 0x4D give 0x4D42.
    return static_cast<unsigned>(data[0]) | (static_cast<unsigned>(data[1]) << 8);
}

unsigned ImageReader::getUInt32LE(const unsigned char* data)
{
    // The casts matter for the top byte: shifted as an int, a value of 0x80 or more would reach
    // the sign bit.
    return static_cast<unsigned>(data[0]) | (static_cast<unsigned>(data[1]) << 8) |
           (static_cast<unsigned>(data[2]) << 16) | (static_cast<unsigned>(data[3]) << 24);
}

void ImageReader::readColorMap(io::InputStream* in, int entryBytes, int count, unsigned char* palette)
{
    // These limits are what keeps count * entryBytes within the 1024 bytes of the local buffer, so
    // they have to be tested before the read.
    if (entryBytes < 1 || entryBytes > 4 || count < 0 || count > 256)
    {
        throwIO(lang::Format("Invalid color map ({0} entries of {1} bytes) in {2}", count, entryBytes,
                             in->toString()));
    }
    unsigned char entries[256 * 4];
    readFully(in, entries, count * entryBytes);
    for (int i = 0; i < count; ++i)
    {
        // Starting from zeros defines the bytes a short entry lacks: the three bytes 10, 20, 30
        // become 30, 20, 10, 0. Palette slots from count onwards are not touched, which is why
        // callers clear or fill the palette themselves.
        unsigned char slot[4] = {0, 0, 0, 0};
        std::memcpy(slot, entries + i * entryBytes, entryBytes);
        unsigned char* out = palette + i * 4;
        out[0] = slot[2];
        out[1] = slot[1];
        out[2] = slot[0];
        out[3] = slot[3];
    }
}

// ---------------------------------------------------------------------------
// BMP

void ImageReader::readHeaderBMP()
{
    // The parts are read strictly in file order: file header, info header, colour map, gap,
    // pixels. The info header's size field comes first on its own, because it decides how much
    // more to read.
    unsigned char file[BMP_FILE_HEADER];
    read(file, BMP_FILE_HEADER);
    if (getUInt16LE(file) != 0x4D42)
        throwIO(lang::Format("BMP {0} header corrupted, id invalid", m_name));
    // Kept in 64 bits so that the subtraction for the gap below can become negative and be
    // noticed.
    const long long pixelOffset = getUInt32LE(file + 10);

    unsigned char info[64];
    read(info, 4);
    const unsigned headerSize = getUInt32LE(info);
    // The upper limit is the size of info, the lower one the shortest header whose fields are used
    // below.
    if (headerSize < 12 || headerSize > 64)
        throwIO(lang::Format("BMP {0} header corrupted, header wrong size", m_name));
    read(info + 4, static_cast<int>(headerSize) - 4);

    int width = 0;
    int height = 0;
    int bits = 0;
    int entryBytes = 0;
    long long entries = 0;
    // The 12-byte header has 16-bit sizes and no colour count, so an 8-bit image has a full map of
    // 256 entries, each three bytes long.
    if (headerSize == 12)
    {
        width = static_cast<int>(getUInt16LE(info + 4));
        height = static_cast<int>(getUInt16LE(info + 6));
        bits = static_cast<int>(getUInt16LE(info + 10));
        if (bits == 8)
        {
            entries = 256;
            entryBytes = 3;
        }
        else if (bits != 24)
        {
            throwIO(lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1})", m_name, bits));
        }
    }
    else if (headerSize == 40 || headerSize == 64)
    {
        width = static_cast<int>(getUInt16LE(info + 4));
        height = static_cast<int>(getUInt16LE(info + 8));
        const int planes = static_cast<int>(getUInt16LE(info + 12));
        bits = static_cast<int>(getUInt16LE(info + 14));
        const unsigned compression = getUInt32LE(info + 16);
        const unsigned colorsUsed = getUInt32LE(info + 32);
        if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            throwIO(lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1})", m_name, bits));
        if (planes != 1)
            throwIO(lang::Format("BMP {0} header corrupted, invalid planes ({1})", m_name, planes));
        if (compression != 0)
            throwIO(lang::Format("BMP {0} header corrupted, invalid compression ({1})", m_name, decimal(compression)));
        if (bits == 4 || bits == 8)
        {
            // A count of zero stands for the full palette: 16 entries at 4 bits, 256 at 8 bits.
            // The 64-bit type keeps a huge count positive, so the limit below catches it before it
            // is narrowed to int.
            entries = colorsUsed < 1 ? (1LL << bits) : static_cast<long long>(colorsUsed);
            entryBytes = 4;
        }
    }
    else
    {
        throwIO(lang::Format("BMP {0} header corrupted, invalid compression ({1})", m_name, 0));
    }

    if (entries > 256)
        throwIO(lang::Format("BMP {0} header corrupted, invalid no of used colors ({1})", m_name, decimal(entries)));
    std::memset(m_palette, 0, sizeof(m_palette));
    // Images of 16, 24 and 32 bits have no entries and an entry size of 0, which readColorMap()
    // would refuse. A size of 4 takes its place, and nothing is read.
    readColorMap(m_in, entryBytes > 0 ? entryBytes : 4, static_cast<int>(entries), m_palette);

    // Bytes between the end of the colour map and the first pixel. With a 40-byte header and 256
    // entries of 4 bytes, 14 + 40 + 1024 = 1078 bytes are already read, so an offset of 1078 gives
    // no gap and 1082 a gap of 4.
    const long long gap = pixelOffset - BMP_FILE_HEADER - headerSize - entries * entryBytes;
    if (gap < 0)
    {
        throwIO(lang::Format("BMP {0} header corrupted, pixel data offset ({1}) inside the headers", m_name,
                             decimal(pixelOffset)));
    }
    checkSize(width, height);
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes of which 15 carry pixels.
    const long long scanline = ((static_cast<long long>(bits) * width + 31) / 32) * 4;
    // The gap has to be skipped before the check, so that only bytes from the first pixel onwards
    // are counted as available.
    skip(gap);
    checkAvailable(scanline * height);

    m_width = width;
    m_height = height;
    m_bitsPerPixel = bits;
    m_scanlineBytes = static_cast<int>(scanline);
    // The first row in the file is the lowest of the image; readScanlines() turns the order round.
    m_bottomUp = 1;
    m_surfaceCount = 1;
    m_paletteFormat = gr::SurfaceFormat::UNKNOWN;
    // Index formats also get a palette format, which describes the 4-byte slots readColorMap() has
    // filled. For the others it stays UNKNOWN.
    switch (bits)
    {
    case 4:
        m_format = gr::SurfaceFormat::P4;
        m_paletteFormat = gr::SurfaceFormat::X8B8G8R8;
        break;
    case 8:
        m_format = gr::SurfaceFormat::P8;
        m_paletteFormat = gr::SurfaceFormat::X8B8G8R8;
        break;
    case 16:
        m_format = gr::SurfaceFormat::R5G5B5;
        break;
    case 24:
        m_format = gr::SurfaceFormat::R8G8B8;
        break;
    default:
        m_format = gr::SurfaceFormat::X8R8G8B8;
        break;
    }
}

// ---------------------------------------------------------------------------
// TGA

void ImageReader::readHeaderTGA()
{
    // The file continues with the id field, the colour map and the pixels, and the code below
    // consumes them in that order.
    unsigned char h[TGA_HEADER];
    read(h, TGA_HEADER);
    const int idLength = h[0];
    const int colorMapType = h[1];
    const int imageType = h[2];
    const int colorMapFirst = static_cast<int>(getUInt16LE(h + 3));
    const int colorMapLength = static_cast<int>(getUInt16LE(h + 5));
    const int colorMapBits = h[7];
    const int width = static_cast<int>(getUInt16LE(h + 12));
    const int height = static_cast<int>(getUInt16LE(h + 14));
    const int bits = h[16];
    const int descriptor = h[17];
    // Image types above 8 are the run-length encoded variants of the plain types.
    const bool rle = imageType > 8;

    if (colorMapType > 1 || (descriptor & 0xC0) != 0 || bits % 8 != 0)
        throwIO(lang::Format("Invalid bits per pixel in {0}", m_name));
    if (rle && bits < 8)
        throwIO(lang::Format("RLE Targa ({0}) not supported with 4-bit images", m_name));
    // Only these sizes name a pixel format.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throwIO(lang::Format("Invalid bits per pixel in {0}", m_name));

    // The id field has no use here but lies before the colour map, so it must be passed over
    // first.
    skip(idLength);

    std::memset(m_palette, 0, sizeof(m_palette));
    if (colorMapLength > 0)
    {
        // The palette has 256 slots and is filled from slot 0, so a map that is longer or starts
        // at another index is refused.
        if (colorMapLength > 256 || colorMapFirst != 0)
            throwIO(lang::Format("Invalid color map length in {0}", m_name));
        if (colorMapBits == 0 || colorMapBits > 32 || colorMapBits % 8 != 0)
            throwIO(lang::Format("Invalid color map entry size in {0}", m_name));
        readColorMap(m_in, colorMapBits / 8, colorMapLength, m_palette);
    }
    else if (colorMapType == 1)
    {
        throwIO(lang::Format("Invalid color map type in {0}", m_name));
    }
    else if (bits == 8)
    {
        // An 8-bit image without colour map is a grey image: its values
        // index a grey ramp.
        for (int i = 0; i < 256; ++i)
        {
            unsigned char* entry = m_palette + i * 4;
            entry[0] = entry[1] = entry[2] = static_cast<unsigned char>(i);
            entry[3] = 0xFF;
        }
    }

    checkSize(width, height);
    const int bytesPerPixel = bits / 8;
    // Unlike BMP rows, TGA rows have no padding: 5 pixels of 24 bits take 15 bytes.
    const long long scanline = static_cast<long long>(width) * bytesPerPixel;
    // Run-length rows have no fixed size, so the smallest possible one is demanded. A row of 200
    // pixels of 3 bytes needs (200 + 127) / 128 = 2 packets of at least 4 bytes, hence 8 bytes a
    // row.
    if (rle)
    {
        // Packets never cross rows and cover at most 128 pixels, each with
        // its header byte and at least one pixel.
        checkAvailable(height * ((width + 127) / 128) * (1LL + bytesPerPixel));
    }
    else
    {
        checkAvailable(scanline * height);
    }

    m_scanlineBytes = static_cast<int>(scanline);
    m_height = height;
    m_surfaceCount = 1;
    // Descriptor bit 0x20 says that the top row comes first; without it the rows run from the
    // bottom up.
    m_bottomUp = (descriptor & 0x20) == 0 ? 1 : 0;
    m_rle = rle ? 1 : 0;
    m_width = width;
    m_bitsPerPixel = bits;
    m_paletteFormat = gr::SurfaceFormat::UNKNOWN;
    // A 32-bit TGA keeps its alpha channel, whereas a 32-bit BMP is read as X8R8G8B8.
    switch (bits)
    {
    case 8:
        m_format = gr::SurfaceFormat::P8;
        m_paletteFormat = gr::SurfaceFormat::X8B8G8R8;
        break;
    case 16:
        m_format = gr::SurfaceFormat::R5G5B5;
        break;
    case 24:
        m_format = gr::SurfaceFormat::R8G8B8;
        break;
    default:
        m_format = gr::SurfaceFormat::A8R8G8B8;
        break;
    }
}

// Unpacks one row. The low seven bits of a packet header hold the pixel count less one, and the
// high bit tells a repeated pixel from literal ones: 0x83 repeats the next pixel 4 times, 0x03 is
// followed by 4 separate pixels. As a packet covers at least one pixel, the loop always advances.
void ImageReader::readRunLengthRow(unsigned char* row)
{
    const int bytesPerPixel = m_bitsPerPixel / 8;
    int x = 0;
    while (x < m_width)
    {
        unsigned char header;
        read(&header, 1);
        const int count = (header & 0x7F) + 1;
        const int left = m_width - x;
        // Limits the writing to the row: at x = 8 of a 10-pixel row, a packet of 4 writes 2
        // pixels. A repeat packet needs nothing more, as its single pixel is already read; a
        // literal one still has bytes to drop.
        const int n = count < left ? count : left;
        if ((header & 0x80) != 0)
        {
            // Four bytes are enough because readHeaderTGA() admits at most 32 bits per pixel.
            unsigned char pixel[4];
            read(pixel, bytesPerPixel);
            for (int i = 0; i < n; ++i)
                std::memcpy(row + (x + i) * bytesPerPixel, pixel, bytesPerPixel);
            x += n;
        }
        else
        {
            read(row + x * bytesPerPixel, n * bytesPerPixel);
            x += n;
            // Pixels of the packet past the row's end are read and dropped.
            skip(static_cast<long long>(count - n) * bytesPerPixel);
        }
    }
}

// ---------------------------------------------------------------------------
// NTX

void ImageReader::readHeaderNTX()
{
    unsigned char h[NTX_HEADER];
    read(h, NTX_HEADER);
    const int version = static_cast<int>(getUInt16LE(h));
    if (version < NTX_VERSION_MIN || version > NTX_VERSION_MAX)
    {
        throwIO(lang::Format("NTX file {0} has incorrect version ({1}, expected to be from {2} to {3}", m_name,
                             version, NTX_VERSION_MIN, NTX_VERSION_MAX));
    }
    const int width = static_cast<int>(getUInt16LE(h + 2));
    const int height = static_cast<int>(getUInt16LE(h + 4));
    const int formatType = static_cast<int>(getUInt16LE(h + 6));
    const int paletteEntries = static_cast<int>(getUInt16LE(h + 8));
    const unsigned flags = getUInt16LE(h + 10);

    // Tested before the cast, so that the enumeration only receives values below SURFACE_LAST.
    if (formatType >= gr::SurfaceFormat::SURFACE_LAST)
        throwIO(lang::Format("NTX file {0} has invalid pixel format ({1})", m_name, formatType));
    const gr::SurfaceFormat fileFormat(static_cast<gr::SurfaceFormat::SurfaceFormatType>(formatType));
    if (paletteEntries != 0)
    {
        // Palette entries are packed colours of 1 to 4 bytes, at most 256
        // of them: the 1024 bytes of the palette.
        const int bits = fileFormat.bitsPerPixel();
        // Entries must be whole bytes because readScanlines() copies them with memcpy.
        // Floating-point formats and formats that have a palette themselves are refused.
        if (paletteEntries > 256 || !isByteFormat(fileFormat) || bits > 32 || fileFormat.isFloat() ||
            fileFormat.paletteEntries() != 0)
        {
            throwIO(lang::Format("NTX file {0} has invalid palette ({1} entries of {2})", m_name, paletteEntries,
                                 lang::String(fileFormat.toString())));
        }
    }
    // The format field has two roles. Without a palette it describes the pixels; with one it
    // describes the palette entries, and the pixels are one-byte indices. A file with 256 entries
    // of A8R8G8B8 thus becomes a P8 image with an A8R8G8B8 palette.
    const gr::SurfaceFormat imageFormat = paletteEntries != 0 ? gr::SurfaceFormat(gr::SurfaceFormat::P8) : fileFormat;
    if (!isByteFormat(imageFormat))
    {
        throwIO(lang::Format("NTX file {0} has unsupported pixel format ({1})", m_name,
                             lang::String(imageFormat.toString())));
    }
    checkSize(width, height);
    const int bytesPerPixel = imageFormat.bitsPerPixel() / 8;
    const long long paletteBytes = static_cast<long long>(paletteEntries) * (fileFormat.bitsPerPixel() / 8);
    const long long pixelBytes = static_cast<long long>(width) * height * bytesPerPixel;

    if ((flags & NTX_FLAG_HUFFMAN) != 0)
    {
        unsigned char countBytes[4];
        read(countBytes, 4);
        // The number of 16-bit values in the body once unpacked, not of bytes.
        const long long count = getUInt32LE(countBytes);
        const int available = m_in->available();
        // If the stream cannot tell its size, the body counts as empty, and only a value count of
        // 0 passes the next test.
        const int bodyBytes = available > 0 ? available : 0;
        // Every value costs at least one bit of the body.
        if (count > 8LL * bodyBytes || count > INT_MAX / 2)
            throwIO(lang::Format("NTX file {0} has a corrupt compressed body", m_name));

        lang::Array<unsigned char> body;
        // Short bodies are padded with zeros to 32 bytes, but the decoder is given the real
        // length.
        body.resize(bodyBytes > 32 ? bodyBytes : 32, 0);
        read(body.data(), bodyBytes);
        lang::Array<unsigned short> values;
        values.resize(count > 0 ? static_cast<int>(count) : 1, 0);
        try
        {
            m_huffman.decompress(body.data(), bodyBytes, values.data(), static_cast<int>(count));
        }
        catch (const lang::OutOfMemoryException&)
        {
            // Handlers are tried in order. With this one first, running out of memory is passed on
            // unchanged and not reported as a corrupt file.
            throw;
        }
        catch (const lang::Exception&)
        {
            throwIO(lang::Format("NTX file {0} has a corrupt compressed body", m_name));
        }

        // The values' bytes, low byte first, take the place of the rest of the file.
        m_ntxStream.reset(nullptr, static_cast<int>(2 * count));
        unsigned char* out = reinterpret_cast<unsigned char*>(m_ntxStream.data());
        // Writing the bytes one at a time makes the result independent of the host's byte order:
        // the value 0x1234 becomes 0x34, 0x12.
        for (int i = 0; i < count; ++i)
        {
            out[2 * i] = static_cast<unsigned char>(values[i] & 0xFF);
            out[2 * i + 1] = static_cast<unsigned char>(values[i] >> 8);
        }
        m_ntxStream.name(m_name);
        // From here on read() and checkAvailable() work on the unpacked body, so the palette and
        // pixels are fetched exactly as from a plain file.
        m_in = &m_ntxStream;
    }
    // Covers both cases: the rest of a plain file or the unpacked body must hold the palette and
    // all pixels.
    checkAvailable(paletteBytes + pixelBytes);

    m_width = width;
    m_height = height;
    m_format = imageFormat;
    m_paletteFormat = gr::SurfaceFormat::UNKNOWN;
    m_ntxFlag = static_cast<unsigned char>(flags & 1);
    m_mipLevels = 1;
    m_surfaceCount = 1;
    if (paletteEntries != 0)
    {
        m_paletteFormat = fileFormat;
        std::memset(m_palette, 0, sizeof(m_palette));
        // The entries stay packed at their own size and byte order, unlike the 4-byte slots of
        // readColorMap(). readScanlines() therefore steps through them by the size of
        // m_paletteFormat.
        read(m_palette, static_cast<int>(paletteBytes));
    }
    m_bitsPerPixel = imageFormat.bitsPerPixel();
    m_scanlineBytes = width * bytesPerPixel;
}

// ---------------------------------------------------------------------------
// PVR

void ImageReader::readHeaderPVR()
{
    unsigned char h[PVR_HEADER];
    read(h, 4);
    const unsigned headerSize = getUInt32LE(h);
    if (headerSize != PVR_HEADER)
        throwIO(lang::Format("PVR texture {0} has invalid header size ({1})", m_name, decimal(headerSize)));
    read(h + 4, PVR_HEADER - 4);

    // The 32-bit fields go into 64-bit variables so that large values stay positive until they are
    // checked. Height comes before width in this header.
    const long long height = getUInt32LE(h + 4);
    const long long width = getUInt32LE(h + 8);
    // The field does not count the full-size level: 0 means a single level.
    const long long mipCount = getUInt32LE(h + 12);
    const unsigned flags = getUInt32LE(h + 16);
    const int bits = static_cast<int>(getUInt32LE(h + 24));
    const long long surfaceCount = getUInt32LE(h + 48);
    const bool alpha = (flags & PVR_FLAG_ALPHA) != 0;

    gr::SurfaceFormat format;
    // The low byte of the flags selects the pixel format; the alpha flag matters only to types 24
    // and 25.
    const unsigned pixelType = flags & 0xFF;
    switch (pixelType)
    {
    case 16: format = gr::SurfaceFormat::R4G4B4A4; break;
    case 17: format = gr::SurfaceFormat::R5G5B5A1; break;
    case 18: format = gr::SurfaceFormat::A8B8G8R8; break;
    case 19: format = gr::SurfaceFormat::R5G6B5; break;
    case 21: format = gr::SurfaceFormat::B8G8R8; break;
    case 22: format = gr::SurfaceFormat::L8; break;
    case 23: format = gr::SurfaceFormat::A8L8; break;
    case 24: format = alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP : gr::SurfaceFormat::RGB_PVRTC_GL_2BPP; break;
    case 25: format = alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP : gr::SurfaceFormat::RGB_PVRTC_GL_4BPP; break;
    case 26: format = gr::SurfaceFormat::A8R8G8B8; break;
    case 54: format = gr::SurfaceFormat::ETC1_RGB_4BPP; break;
    default:
        lang::throwError(lang::Exception(
            lang::Format("Unsupported surface format {0} while reading PVR texture: {1}", pixelType, m_name)));
    }

    checkSize(width, height);
    // The limit also keeps the shifts by level below at 31 or less.
    if (mipCount >= MAX_MIP_LEVELS)
        throwIO(lang::Format("PVR texture {0} has too many mip levels ({1})", m_name, decimal(mipCount + 1)));
    const int levels = static_cast<int>(mipCount) + 1;
    if (surfaceCount < 1 || surfaceCount > 65536)
        throwIO(lang::Format("PVR texture {0} has invalid surface count ({1})", m_name, decimal(surfaceCount)));

    // Everything the header announces must be in the file before any of it is allocated.
    long long levelBytes = 0;
    // Adds up one surface with all its levels. Sides are halved and never fall below 1: 8x2 is
    // followed by 4x1, 2x1 and 1x1.
    for (int j = 0; j < levels; ++j)
    {
        const int w = static_cast<int>(width >> j) > 1 ? static_cast<int>(width >> j) : 1;
        const int hj = static_cast<int>(height >> j) > 1 ? static_cast<int>(height >> j) : 1;
        levelBytes += format.getMemoryUsage(w, hj);
    }
    const long long totalBytes = levelBytes * surfaceCount;
    checkAvailable(totalBytes);
    // Limits the whole file to 268435456 bytes of pixels, which also takes effect when the stream
    // cannot tell its size.
    if (totalBytes > 16LL * MAX_PIXELS)
        throwIO(lang::Format("PVR texture {0} has invalid surface count ({1})", m_name, decimal(surfaceCount)));

    m_height = static_cast<int>(height);
    m_width = static_cast<int>(width);
    m_mipLevels = levels;
    m_cubeMap = (flags & PVR_FLAG_CUBEMAP) != 0 ? 1 : 0;
    // Every level counts as a surface of its own: 6 surfaces of 3 levels give 18.
    m_surfaceCount = static_cast<int>(surfaceCount) * levels;
    m_bitsPerPixel = bits;
    m_format = format;
    m_paletteFormat = gr::SurfaceFormat::UNKNOWN;

    // The order is that of the file: all levels of the first surface from large to small, then
    // those of the next. readSurface() delivers them in the same order.
    m_surfaces.resize(m_surfaceCount);
    int index = 0;
    for (long long s = 0; s < surfaceCount; ++s)
    {
        for (int j = 0; j < levels; ++j)
        {
            Surface& surface = m_surfaces[index++];
            surface.m_width = static_cast<int>(width >> j) > 1 ? static_cast<int>(width >> j) : 1;
            surface.m_height = static_cast<int>(height >> j) > 1 ? static_cast<int>(height >> j) : 1;
            surface.m_data.resize(paddedSurfaceBytes(format, surface.m_width, surface.m_height), 0);
            // Only the bytes present in the file are read; the padding behind them keeps the zeros
            // from resize().
            read(surface.m_data.data(), format.getMemoryUsage(surface.m_width, surface.m_height));
        }
    }
}

// ---------------------------------------------------------------------------
// Reading surfaces

void ImageReader::readSurface(void* dst, int pitch, int width, int height, const gr::SurfaceFormat& format,
                              const void* palette, const gr::SurfaceFormat& paletteFormat)
{
    // The scanline kinds hold one surface and ignore width and height: dst must have room for
    // surfaceWidth() x surfaceHeight() pixels.
    switch (m_fileFormat)
    {
    case io::FILEFORMAT_BMP:
    case io::FILEFORMAT_TGA:
    case io::FILEFORMAT_NTX:
        readScanlines(dst, pitch, format, palette, paletteFormat);
        break;
    case io::FILEFORMAT_PNG:
    case io::FILEFORMAT_PVR:
        readSurfaceFromSurfaceBuffer(dst, pitch, width, height, format, palette, paletteFormat);
        break;
    default:
        throwIO(lang::Format("Unsupported image file format while reading {0}", m_name));
    }
}

// Delivers the single surface of a BMP, TGA or NTX file. The rows are taken from the stream as
// they are written, so they can be fetched only once per reset().
void ImageReader::readScanlines(void* dst, int pitch, const gr::SurfaceFormat& format, const void* palette,
                                const gr::SurfaceFormat& paletteFormat)
{
    if (m_in == nullptr)
        throwIO(lang::Format("Unsupported image file format while reading {0}", m_name));
    unsigned char* out = static_cast<unsigned char*>(dst);
    const int bits = m_format.bitsPerPixel();

    if (m_fileFormat == io::FILEFORMAT_NTX)
    {
        // The whole image in the asked format: read straight into place.
        if (format == m_format && paletteFormat.type() == gr::SurfaceFormat::UNKNOWN &&
            pitch == m_width * (bits / 8))
        {
            // The pitch equals the bytes of a row, so the rows lie without gaps in both the file
            // and dst, and one read covers them all.
            read(out, m_height * pitch);
            return;
        }
        // Palette colours asked for: indices in blocks of 16 rows, each
        // replaced by its palette entry.
        const int entryBytes = m_paletteFormat.bitsPerPixel() / 8;
        if (m_format.type() == gr::SurfaceFormat::P8 && format == m_paletteFormat &&
            pitch == m_width * entryBytes)
        {
            lang::ByteTempBuffer scratch(16 * m_width);
            const unsigned char* indices = reinterpret_cast<const unsigned char*>(scratch.ptr());
            for (int y = 0; y < m_height; y += 16)
            {
                // The last block may be shorter: a height of 40 gives blocks of 16, 16 and 8 rows.
                const int rows = m_height - y < 16 ? m_height - y : 16;
                read(scratch.ptr(), rows * m_width);
                // With entries of 4 bytes, index 5 copies the palette bytes 20 to 23.
                for (int i = 0; i < rows * m_width; ++i)
                    std::memcpy(out + i * entryBytes, m_palette + indices[i] * entryBytes, entryBytes);
                out += static_cast<long long>(pitch) * rows;
            }
            return;
        }
    }

    // The scratch row has the length of a row in the file, including BMP padding. The padding must
    // be read to reach the next row but is not copied.
    lang::ByteTempBuffer scratch(m_scanlineBytes);
    unsigned char* row = reinterpret_cast<unsigned char*>(scratch.ptr());
    // Rounded up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
    const int copyBytes = static_cast<int>((static_cast<long long>(m_width) * bits + 7) / 8);
    // (never more than a destination row: an odd-width "P4" row has a byte more than its pitch)
    const int rowCopy = pitch < copyBytes ? (pitch > 0 ? pitch : 0) : copyBytes;
    for (int r = 0; r < m_height; ++r)
    {
        if (m_rle != 0)
            readRunLengthRow(row);
        else
            read(row, m_scanlineBytes);
        // For a bottom-up image of 4 rows, the first row read goes to row 3 and the last to row 0.
        const int y = m_bottomUp != 0 ? m_height - 1 - r : r;
        unsigned char* dstRow = out + static_cast<long long>(y) * pitch;
        // Equal pixel formats need no conversion. Palette indices are then copied unchanged and
        // refer to the colours of paletteData().
        if (format == m_format)
            std::memcpy(dstRow, row, rowCopy);
        else
            format.copyPixels(dstRow, paletteFormat, palette, m_format, row, m_paletteFormat, m_palette, m_width);
    }
}

void ImageReader::readSurfaceFromSurfaceBuffer(void* dst, int pitch, int width, int height,
                                               const gr::SurfaceFormat& format, const void* palette,
                                               const gr::SurfaceFormat& paletteFormat)
{
    // Raised once every surface is delivered, and also when none was decoded.
    if (m_surfaceIndex >= m_surfaces.size())
        throwIO(lang::Format("No surface left to read in {0}", m_name));
    const Surface& surface = m_surfaces[m_surfaceIndex];
    // The area written is limited to what both the caller's surface and the stored one cover.
    const int w = width < surface.m_width ? width : surface.m_width;
    const int h = height < surface.m_height ? height : surface.m_height;

    // Blocks can be passed on only if the caller asks for the very format of the file; any other
    // request goes through the conversion below. The pitch plays no part in the raw copy.
    if ((isPvrtc(m_format) || m_format.type() == gr::SurfaceFormat::ETC1_RGB_4BPP) && format == m_format)
    {
        // Compressed blocks go to the device as they are.
        int bytes = m_format.getMemoryUsage(surface.m_width, surface.m_height);
        const int room = format.getMemoryUsage(width, height);
        // A destination smaller than the stored surface receives only as many bytes as its own
        // size calls for.
        if (bytes > room)
            bytes = room;
        if (bytes > 0)
            std::memcpy(dst, surface.m_data.data(), bytes);
    }
    else if (w > 0 && h > 0)
    {
        // Stored rows follow each other without padding, so the pitch comes from the width alone:
        // 5 pixels of 24 bits give 15.
        const int srcPitch = static_cast<int>(static_cast<long long>(surface.m_width) * m_format.bitsPerPixel() / 8);
        // m_palette always has its full size, so palette images can offer all 256 entries whatever
        // the file filled.
        const int paletteEntries = m_format.paletteEntries() != 0 ? 256 : 0;
        try
        {
            // The sizes of both buffers are passed along with the pointers, so that the conversion
            // can check its accesses against them.
            format.copyPixelsChecked(dst, pitch, format.getRectBytes(w, h, pitch), paletteFormat, palette, m_format,
                                     surface.m_data.data(), srcPitch, surface.m_data.size(), m_paletteFormat,
                                     m_palette, paletteEntries, w, h);
        }
        catch (const gr::GraphicsException& e)
        {
            // Turned into an io::IOException so that callers handle one kind of failure, with the
            // file's name added.
            throwIO(lang::Format("Failed to convert a surface of {0}: {1}", m_name, e.getMessage().format()));
        }
    }

    // Advances even if the common area was empty and nothing was written. An exception leaves the
    // index where it was.
    ++m_surfaceIndex;
    if (m_surfaceIndex < m_surfaces.size())
    {
        // surfaceWidth() and surfaceHeight() now describe the next surface, so callers should ask
        // for them before each readSurface(). After the last surface they keep its size.
        m_width = m_surfaces[m_surfaceIndex].m_width;
        m_height = m_surfaces[m_surfaceIndex].m_height;
    }
}

} // img
