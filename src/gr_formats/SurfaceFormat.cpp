/*
 * Converts pixels between packed, palettised, floating-point and DXT or ETC1 layouts, and works
 * out how many bytes a surface needs, with one table indexed by format type as the source of bit
 * counts and masks. A rectangle goes row by row through rowConversion, or pixel by pixel through
 * BlockRowDecoder when its source is DXT or ETC1. Either way convertRow carries each pixel as four
 * channels in the order red, green, blue, alpha, between a source Side and a destination Side.
 * Pairs that cannot be converted leave the destination untouched without an error. The checked
 * copy measures both buffers with getRectBytes first and throws if either is too short.
 */
#include "gr_formats/SurfaceFormat.h"
#include "gr_formats/BlockDecoder.h"
#include "gr_formats/DXTAlphaBlock3BitLinear.h"
#include "gr_formats/DXTColBlock.h"
#include "gr_formats/GraphicsException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "math/half.h"
#include <climits>
#include <cstdint>
#include <cstring>

namespace gr
{

// Each row must sit at the index of its own enumerator, because lookups use the type as the row
// number and do not read column 0. After the bits per pixel come the red, green, blue and alpha
// masks, applied to the pixel's little-endian value. Zero bits (UNKNOWN and DXT) means no
// per-pixel size, and convertible() rejects such types. Palette, block, float and depth rows have
// no masks.
const unsigned FORMATDESC[SurfaceFormat::SURFACE_LAST][6] =
{
    {SurfaceFormat::UNKNOWN, 0, 0, 0, 0, 0},
    {SurfaceFormat::R8G8B8, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {SurfaceFormat::B8G8R8, 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {SurfaceFormat::A8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {SurfaceFormat::X8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {SurfaceFormat::X8B8G8R8, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {SurfaceFormat::A8B8G8R8, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {SurfaceFormat::R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {SurfaceFormat::R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {SurfaceFormat::R6G6B6, 32, 0x0003F000, 0x00000FC0, 0x0000003F, 0},
    {SurfaceFormat::P4, 4, 0, 0, 0, 0},
    {SurfaceFormat::P8, 8, 0, 0, 0, 0},
    {SurfaceFormat::L8, 8, 0xFF, 0xFF, 0xFF, 0},
    {SurfaceFormat::A8L8, 16, 0x00FF, 0x00FF, 0x00FF, 0xFF00},
    {SurfaceFormat::A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {SurfaceFormat::X4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0},
    {SurfaceFormat::A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {SurfaceFormat::A4B4G4R4, 16, 0x000F, 0x00F0, 0x0F00, 0xF000},
    {SurfaceFormat::R4G4B4A4, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {SurfaceFormat::A1B5G5R5, 16, 0x001F, 0x03E0, 0x7C00, 0x8000},
    {SurfaceFormat::R5G5B5A1, 16, 0xF800, 0x07C0, 0x003E, 0x0001},
    {SurfaceFormat::R3G3B2, 8, 0xE0, 0x1C, 0x03, 0},
    {SurfaceFormat::R3G2B3, 8, 0xE0, 0x18, 0x07, 0},
    {SurfaceFormat::A8, 8, 0, 0, 0, 0xFF},
    {SurfaceFormat::A8R3G3B2, 16, 0x00E0, 0x001C, 0x0003, 0xFF00},
    {SurfaceFormat::A8R3G2B3, 16, 0x00E0, 0x0018, 0x0007, 0xFF00},
    {SurfaceFormat::DXT1, 0, 0, 0, 0, 0},
    {SurfaceFormat::DXT3, 0, 0, 0, 0, 0},
    {SurfaceFormat::DXT5, 0, 0, 0, 0, 0},
    {SurfaceFormat::RGB_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
    {SurfaceFormat::RGBA_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
    {SurfaceFormat::RGB_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
    {SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
    {SurfaceFormat::ETC1_RGB_4BPP, 4, 0, 0, 0, 0},
    {SurfaceFormat::R16F, 16, 0, 0, 0, 0},
    {SurfaceFormat::G16R16F, 32, 0, 0, 0, 0},
    {SurfaceFormat::A16B16G16R16F, 64, 0, 0, 0, 0},
    {SurfaceFormat::R32F, 32, 0, 0, 0, 0},
    {SurfaceFormat::G32R32F, 64, 0, 0, 0, 0},
    {SurfaceFormat::A32B32G32R32F, 128, 0, 0, 0, 0},
    {SurfaceFormat::D32, 32, 0, 0, 0, 0},
    {SurfaceFormat::D24, 24, 0, 0, 0, 0},
    {SurfaceFormat::D16, 16, 0, 0, 0, 0},
    {SurfaceFormat::D24S8, 32, 0, 0, 0, 0}
};

// Must keep the order of FORMATDESC: the name constructor turns the position of a match straight
// into a type.
const char* const FORMAT_NAMES[SurfaceFormat::SURFACE_LAST] =
{
    "UNKNOWN",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "X8R8G8B8",
    "X8B8G8R8",
    "A8B8G8R8",
    "R5G6B5",
    "R5G5B5",
    "R6G6B6",
    "P4",
    "P8",
    "L8",
    "A8L8",
    "A1R5G5B5",
    "X4R4G4B4",
    "A4R4G4B4",
    "A4B4G4R4",
    "R4G4B4A4",
    "A1B5G5R5",
    "R5G5B5A1",
    "R3G3B2",
    "R3G2B3",
    "A8",
    "A8R3G3B2",
    "A8R3G2B3",
    "DXT1",
    "DXT3",
    "DXT5",
    "RGB_PVRTC_GL_2BPP",
    "RGBA_PVRTC_GL_2BPP",
    "RGB_PVRTC_GL_4BPP",
    "RGBA_PVRTC_GL_4BPP",
    "ETC1_RGB_4BPP",
    "R16F",
    "G16R16F",
    "A16B16G16R16F",
    "R32F",
    "G32R32F",
    "A32B32G32R32F",
    "D32",
    "D24",
    "D16",
    "D24S8"
};

// One row per float format, in order from R16F. The first number is the bits per component; the
// other four give the component slot of red, green, blue and alpha, or HDR_NONE. Alpha of
// A16B16G16R16F is slot 3 of 2 bytes, so it starts at byte 6.
const int HDR_INFO[6][5] =
{
    {16, 0, HDR_NONE, HDR_NONE, HDR_NONE},
    {16, 0, 1, HDR_NONE, HDR_NONE},
    {16, 0, 1, 2, 3},
    {32, 0, HDR_NONE, HDR_NONE, HDR_NONE},
    {32, 0, 1, HDR_NONE, HDR_NONE},
    {32, 0, 1, 2, 3}
};

namespace
{

typedef SurfaceFormat SF;

// Guards every table lookup that takes a type from outside, since the type is used directly as an
// index.
inline bool validType(int t)
{
    return t >= 0 && t < SF::SURFACE_LAST;
}

// A range test, so the DXT, PVRTC and ETC1 enumerators must stay contiguous, with DXT1 first and
// ETC1_RGB_4BPP last.
inline bool isBlockType(int t)
{
    return t >= SF::DXT1 && t <= SF::ETC1_RGB_4BPP;
}

// Also a range test; Side::set further relies on the order inside the range to pick the HDR_INFO
// row.
inline bool isFloatType(int t)
{
    return t >= SF::R16F && t <= SF::A32B32G32R32F;
}

inline bool isPaletteType(int t)
{
    return t == SF::P4 || t == SF::P8;
}

inline int bitsOf(int t)
{
    return validType(t) ? int(FORMATDESC[t][1]) : 0;
}

// A format that can serve as the entry format of a palette: packed, 8 to 32 bits.
inline bool isPaletteEntryType(int t)
{
    return validType(t) && !isBlockType(t) && !isFloatType(t) && !isPaletteType(t) && bitsOf(t) >= 8 &&
           bitsOf(t) <= 32;
}

// Each step clears the lowest set bit, so the loop runs once per set bit: 0xF800 takes five
// rounds.
inline int popCount(unsigned v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}

// The shift that brings a mask's field down to bit 0: 0x07E0 gives 5. An empty mask would loop
// forever, hence the early 32, which must not be used as a shift of a 32-bit value.
inline int lowestBit(unsigned v)
{
    if (v == 0)
        return 32;
    int n = 0;
    while ((v & 1u) == 0)
    {
        v >>= 1;
        ++n;
    }
    return n;
}

// Assembles 1 to 4 bytes by hand, so neither the alignment of p nor the machine's byte order
// matters. The first byte is read whatever the count.
inline unsigned readLE(const unsigned char* p, int bytes)
{
    unsigned v = p[0];
    if (bytes > 1)
        v |= unsigned(p[1]) << 8;
    if (bytes > 2)
        v |= unsigned(p[2]) << 16;
    if (bytes > 3)
        v |= unsigned(p[3]) << 24;
    return v;
}

inline void writeLE(unsigned char* p, int bytes, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    if (bytes > 1)
        p[1] = static_cast<unsigned char>(v >> 8);
    if (bytes > 2)
        p[2] = static_cast<unsigned char>(v >> 16);
    if (bytes > 3)
        p[3] = static_cast<unsigned char>(v >> 24);
}

// The bits are copied with memcpy because reading an unsigned through a float pointer would break
// the aliasing rules.
inline float readFloat(const unsigned char* p)
{
    const unsigned v = readLE(p, 4);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

inline void writeFloat(unsigned char* p, float f)
{
    unsigned v;
    std::memcpy(&v, &f, 4);
    writeLE(p, 4, v);
}

// Channel layout of a packed colour format: mask, shift and bit count per channel.
struct Channels
{
    unsigned mask[4];
    int shift[4];
    int count[4];
    int bytes;

    void set(int type)
    {
        // An invalid type falls back to row 0, whose masks are all zero, so every channel then
        // counts as absent.
        const int t = validType(type) ? type : 0;
        for (int c = 0; c < 4; ++c)
        {
            mask[c] = FORMATDESC[t][2 + c];
            shift[c] = lowestBit(mask[c]);
            count[c] = popCount(mask[c]);
        }
        // Kept within 1 to 4, the range readLE handles: P4 would give 0 and A32B32G32R32F 16.
        bytes = int(FORMATDESC[t][1]) / 8;
        if (bytes < 1)
            bytes = 1;
        if (bytes > 4)
            bytes = 4;
    }

    // The 8-bit value of channel c of a pixel value (0 when the channel is absent).
    unsigned channel(unsigned v, int c) const
    {
        // Needed before the shift: an absent channel has shift 32, which is undefined for a 32-bit
        // value.
        if (mask[c] == 0)
            return 0;
        const unsigned x = (v & mask[c]) >> shift[c];
        // Narrow channels move to the top of the byte with zeros below, without repeating their
        // bits: a 5-bit 31 becomes 248, not 255. place() drops the same low bits, so 248 returns
        // to 31 and a round trip keeps the value.
        return count[c] <= 8 ? (x << (8 - count[c])) : (x >> (count[c] - 8));
    }

    // Channel c's 8-bit value placed into the mask's bits.
    unsigned place(unsigned value8, int c) const
    {
        const unsigned x = count[c] <= 8 ? (value8 >> (8 - count[c])) : (value8 << (count[c] - 8));
        return (x << shift[c]) & mask[c];
    }
};

// One side of a row conversion, set up once per call.
struct Side
{
    int type;
    int bits;
    bool floating;
    int hdrRow;
    bool palette;           // palette indices resolved through a palette
    const unsigned char* paletteData;
    int paletteEntries;     // entries the index mask allows (16 or 256)
    int paletteLimit;       // entries that may be read (source side)
    int entryBytes;
    Channels colour;        // the colour format (palette format, or the type itself)

    // A negative limit means the palette holds all 16 or 256 entries. Otherwise the limit is cut
    // to that number, so P4 with a limit of 100 still stops at 16.
    void set(int t, const SurfaceFormat& paletteFormat, const void* paletteData_, int limit)
    {
        type = t;
        bits = bitsOf(t);
        floating = isFloatType(t);
        // Distance from R16F, which is the row number in HDR_INFO; -1 for other types, which must
        // not index that table.
        hdrRow = floating ? t - SF::R16F : -1;
        // All three conditions are needed before an index is resolved. If one fails, colour takes
        // the type's own row, and for P4 and P8 that row has no masks.
        palette = isPaletteType(t) && paletteData_ != nullptr && isPaletteEntryType(paletteFormat.type());
        paletteData = static_cast<const unsigned char*>(paletteData_);
        paletteEntries = t == SF::P8 ? 256 : 16;
        paletteLimit = limit < 0 ? paletteEntries : (limit < paletteEntries ? limit : paletteEntries);
        // isPaletteEntryType admits 8 to 32 bits only, so an entry is 1 to 4 bytes and fits
        // readLE.
        entryBytes = palette ? bitsOf(paletteFormat.type()) / 8 : 0;
        colour.set(palette ? paletteFormat.type() : t);
    }
};

// Reads pixel number i (bit position bitPos) of a non-float source as four 8-bit channels.
inline void readIntegerPixel(const Side& s, const unsigned char* row, long bitPos, unsigned* c)
{
    const unsigned char* p = row + bitPos / 8;
    unsigned v;
    if (s.palette)
    {
        // The first of two 4-bit pixels is in the high nibble: bit position 0 takes the upper half
        // of the byte and position 4 the lower.
        unsigned index = s.bits == 4 ? ((bitPos & 7) == 0 ? (p[0] >> 4) : (p[0] & 15u)) : p[0];
        index &= unsigned(s.paletteEntries - 1);
        // An index at or beyond the limit is not looked up and reads as the value 0, which is
        // transparent black with an A8R8G8B8 palette.
        v = int(index) < s.paletteLimit ? readLE(s.paletteData + index * s.entryBytes, s.entryBytes) : 0u;
    }
    else if (s.bits == 4)
    {
        v = (bitPos & 7) == 0 ? (p[0] >> 4) : (p[0] & 15u);
    }
    else
    {
        v = readLE(p, s.colour.bytes);
    }
    for (int ch = 0; ch < 4; ++ch)
        c[ch] = s.colour.channel(v, ch);
}

inline void readFloatPixel(const Side& s, const unsigned char* p, float* f)
{
    const int* info = HDR_INFO[s.hdrRow];
    const int compBytes = info[0] / 8;
    for (int ch = 0; ch < 4; ++ch)
    {
        const int slot = info[1 + ch];
        if (slot == HDR_NONE)
        {
            // Components the format does not store read as 0, except alpha, which reads as 1 so
            // that the pixel is opaque.
            f[ch] = ch == 3 ? 1.0f : 0.0f;
        }
        else if (compBytes == 2)
        {
            f[ch] = math::halfToFloat(static_cast<unsigned short>(readLE(p + slot * 2, 2)));
        }
        else
        {
            f[ch] = readFloat(p + slot * 4);
        }
    }
}

inline unsigned floatToByte(float f)
{
    if (f < 0.0f)
        return 0;
    if (f > 1.0f)
        return 255;
    // NaN fails both comparisons above and arrives here; without this test it would reach the
    // cast, where converting it to an integer is undefined.
    if (!(f == f))
        return 0;
    // Truncates rather than rounds: 0.5 gives 127.
    return static_cast<unsigned>(static_cast<double>(f) * 255.0);
}

// Index of the destination palette entry nearest to the channels: the first of the smallest squared distance.
inline unsigned nearestEntry(const Side& d, const unsigned* c)
{
    unsigned best = 0;
    // Above the largest possible sum, 4 * 255 * 255 = 260100, so the first entry is always
    // accepted as the starting best.
    long bestSum = 1L << 30;
    // Reads all 16 or 256 entries whatever the image uses, so a destination palette must be
    // complete. Alpha weighs as much as each colour channel.
    for (int e = 0; e < d.paletteEntries; ++e)
    {
        const unsigned v = readLE(d.paletteData + e * d.entryBytes, d.entryBytes);
        long sum = 0;
        for (int ch = 0; ch < 4; ++ch)
        {
            const long diff = long(d.colour.channel(v, ch)) - long(c[ch]);
            sum += diff * diff;
        }
        if (sum < bestSum)
        {
            bestSum = sum;
            best = unsigned(e);
            if (sum == 0)
                break;
        }
    }
    return best;
}

// Replaces only the addressed half of the byte, so the neighbouring pixel survives and pixels can
// be written one at a time.
inline void writeNibble(unsigned char* p, long bitPos, unsigned v)
{
    if ((bitPos & 7) == 0)
        p[0] = static_cast<unsigned char>((p[0] & 0x0F) | ((v & 15u) << 4));
    else
        p[0] = static_cast<unsigned char>((p[0] & 0xF0) | (v & 15u));
}

/*
 * The row conversion of count pixels, src starting at bit srcBit of src and
 * dst at bit dstBit of dst (non-zero only for 4-bit sides). The caller has
 * excluded block formats, UNKNOWN and equal types.
 */
void convertRow(const Side& d, unsigned char* dst, long dstBit, const Side& s, const unsigned char* src,
                long srcBit, int count)
{
    const int srcStep = s.bits;
    const int dstStep = d.bits;

    for (int i = 0; i < count; ++i, srcBit += srcStep, dstBit += dstStep)
    {
        unsigned c[4] = {0, 0, 0, 0};
        float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        bool missing[4] = {false, false, false, false};

        if (s.floating)
        {
            readFloatPixel(s, src + srcBit / 8, f);
        }
        else
        {
            readIntegerPixel(s, src, srcBit, c);
            // Remembers which channels the source has no bits for, because their 0 in c cannot be
            // told from a real 0 later.
            for (int ch = 0; ch < 4; ++ch)
                missing[ch] = s.colour.mask[ch] == 0;
        }

        unsigned char* out = dst + dstBit / 8;

        if (d.floating)
        {
            const int* info = HDR_INFO[d.hdrRow];
            for (int ch = 0; ch < 4; ++ch)
            {
                const int slot = info[1 + ch];
                if (slot == HDR_NONE)
                    continue;
                // Bytes scale to 0..1 here, while float to float passes through unclamped, so
                // values above 1 survive.
                const float v = s.floating ? f[ch] : float(c[ch]) * (1.0f / 255.0f);
                if (info[0] == 16)
                    writeLE(out + slot * 2, 2, math::floatToHalf(v));
                else
                    writeFloat(out + slot * 4, v);
            }
            continue;
        }

        if (s.floating)
        {
            for (int ch = 0; ch < 4; ++ch)
                c[ch] = floatToByte(f[ch]);
        }

        unsigned v;
        if (d.palette)
        {
            v = nearestEntry(d, c);
        }
        else
        {
            // Starts with all bits set, so bits outside every mask are written as ones: the top
            // byte of X8R8G8B8 becomes 0xFF.
            v = 0xFFFFFFFFu;
            for (int ch = 0; ch < 4; ++ch)
            {
                const unsigned m = d.colour.mask[ch];
                if (m == 0)
                    continue;
                // Clears the field before filling it, which matters where masks overlap: L8 uses
                // 0xFF for red, green and blue, so the last one, blue, decides the stored value. A
                // channel missing from the source fills its field with ones, so R5G6B5 becomes
                // opaque in A8R8G8B8.
                v &= ~m;
                v |= missing[ch] ? m : d.colour.place(c[ch], ch);
            }
        }

        if (d.bits == 4)
            writeNibble(out, dstBit, v);
        else
            writeLE(out, d.bits / 8, v);
    }
}

// Copies count pixels of one type unchanged (a trailing half byte of a 4-bit row keeps the other nibble).
void copySameType(unsigned char* dst, const unsigned char* src, int bits, int count)
{
    const long totalBits = long(count) * bits;
    const long whole = totalBits / 8;
    // memmove, so source and destination may overlap. Three P4 pixels are 12 bits: one whole byte
    // here, then the high nibble of the next byte below.
    if (whole > 0)
        std::memmove(dst, src, size_t(whole));
    if (totalBits & 7)
        dst[whole] = static_cast<unsigned char>((dst[whole] & 0x0F) | (src[whole] & 0xF0));
}

// Whether a row conversion between the two types writes anything at all.
inline bool convertible(int dstType, int srcType)
{
    return validType(dstType) && validType(srcType) && !isBlockType(dstType) && !isBlockType(srcType) &&
           bitsOf(dstType) != 0 && bitsOf(srcType) != 0;
}

void rowConversion(int dstType, unsigned char* dst, long dstBit, const SurfaceFormat& dstPaletteFormat,
                   const void* dstPalette, int srcType, const unsigned char* src, long srcBit,
                   const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int srcPaletteLimit, int count)
{
    if (count <= 0)
        return;
    // Equal types copy their bits and ignore both palettes, so palette indices stay as they are
    // even if the palettes differ. A start inside a byte cannot be copied this way and takes the
    // general path.
    if (dstType == srcType && dstBit == 0 && srcBit == 0)
    {
        if (validType(dstType) && !isBlockType(dstType))
            copySameType(dst, src, bitsOf(dstType), count);
        return;
    }
    if (!convertible(dstType, srcType))
        return;
    Side s;
    s.set(srcType, srcPaletteFormat, srcPalette, srcPaletteLimit);
    Side d;
    // -1 because the limit only restrains source lookups; nearestEntry goes by paletteEntries.
    d.set(dstType, dstPaletteFormat, dstPalette, -1);
    convertRow(d, dst, dstBit, s, src, srcBit, count);
}

// Decodes the blocks of one row of pixels of a DXT or ETC1 source into 0xAARRGGBB values.
class BlockRowDecoder
{
public:
    BlockRowDecoder(int type, const unsigned char* src, int pitch, int width) :
        m_type(type),
        m_src(src),
        m_pitch(pitch),
        m_width(width),
        m_cached(nullptr)
    {
    }

    // Keeps just the last decoded block. Walking along a row decodes once per four pixels; on
    // surfaces wider than one block, the next row decodes its blocks again. The null m_cached
    // makes the first call fill m_pixels before it is read.
    unsigned pixel(int x, int y)
    {
        const unsigned char* block = blockAddress(x, y);
        if (block != m_cached)
        {
            decode(block);
            m_cached = block;
        }
        return m_pixels[(y & 3) * 4 + (x & 3)];
    }

private:
    int m_type;
    const unsigned char* m_src;
    int m_pitch;
    int m_width;
    const unsigned char* m_cached;
    unsigned m_pixels[16];

    const unsigned char* blockAddress(int x, int y) const
    {
        if (m_type == SF::ETC1_RGB_4BPP)
        {
            // ETC1 rows of blocks are packed by width and the pitch is ignored. With width 10
            // there are 3 blocks to a row, so pixel (9, 5) is in block 3 * 1 + 2 = 5, at byte 40.
            const long blocksPerRow = (long(m_width) + 3) / 4;
            return m_src + (blocksPerRow * (y / 4) + x / 4) * 8;
        }
        const int blockBytes = m_type == SF::DXT1 ? 8 : 16;
        // For DXT the pitch spans a whole row of blocks, that is four pixel rows. With DXT5 and
        // pitch 48, pixel (9, 5) is in the block at 48 + 2 * 16 = 80.
        return m_src + long(y / 4) * m_pitch + long(x / 4) * blockBytes;
    }

    void decode(const unsigned char* block)
    {
        if (m_type == SF::ETC1_RGB_4BPP)
        {
            decodeBlockETC1(block, m_pixels);
            return;
        }
        unsigned colours[4];
        // DXT3 and DXT5 blocks are 16 bytes with alpha in the first 8 and colour in the last 8; a
        // DXT1 block is colour alone.
        const DXTColBlock* col = reinterpret_cast<const DXTColBlock*>(m_type == SF::DXT1 ? block : block + 8);
        getBlockColorsA8R8G8B8(col, colours);
        unsigned alphas[8];
        const DXTAlphaBlock3BitLinear* alpha = reinterpret_cast<const DXTAlphaBlock3BitLinear*>(block);
        if (m_type == SF::DXT5)
            getBlockAlphas(alpha, alphas);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                unsigned c = colours[col->index(x, y)];
                if (m_type == SF::DXT3)
                {
                    // DXT3 stores 16 bits of alpha per pixel row, 4 bits per pixel from the low
                    // end. Multiplying by 17 spreads 0..15 over exactly 0..255.
                    const unsigned word = block[2 * y] | (unsigned(block[2 * y + 1]) << 8);
                    const unsigned a = ((word >> (4 * x)) & 15u) * 17u;
                    c = (c & 0x00FFFFFFu) | (a << 24);
                }
                else if (m_type == SF::DXT5)
                {
                    c = (c & 0x00FFFFFFu) | (alphas[alpha->index(x, y)] << 24);
                }
                m_pixels[y * 4 + x] = c;
            }
        }
    }
};

void rectConversion(int dstType, unsigned char* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
                    const void* dstPalette, int srcType, const unsigned char* src, int srcPitch,
                    const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int srcPaletteLimit,
                    int width, int height)
{
    if (width <= 0 || height <= 0 || !validType(srcType))
        return;

    // Decoded sources cannot use rowConversion, which refuses every block format.
    const bool decoded = srcType == SF::DXT1 || srcType == SF::DXT3 || srcType == SF::DXT5 ||
                         srcType == SF::ETC1_RGB_4BPP;
    if (!decoded)
    {
        if (isBlockType(srcType))
            return; // PVRTC is decoded by the device only
        for (int i = 0; i < height; ++i)
        {
            rowConversion(dstType, dst + long(i) * dstPitch, 0, dstPaletteFormat, dstPalette, srcType,
                          src + long(i) * srcPitch, 0, srcPaletteFormat, srcPalette, srcPaletteLimit, width);
        }
        return;
    }

    // Decoded pixels enter convertRow as A8R8G8B8, so that is the source type to test. Block
    // destinations fail here, so even DXT1 to DXT1 copies nothing.
    if (!convertible(dstType, SF::A8R8G8B8))
        return;

    Side s;
    s.set(SF::A8R8G8B8, SurfaceFormat(), nullptr, -1);
    Side d;
    d.set(dstType, dstPaletteFormat, dstPalette, -1);
    BlockRowDecoder decoder(srcType, src, srcPitch, width);
    for (int i = 0; i < height; ++i)
    {
        unsigned char* row = dst + long(i) * dstPitch;
        for (int j = 0; j < width; ++j)
        {
            unsigned char argb[4];
            // Stored in little-endian order because convertRow reads its source as bytes, through
            // readLE.
            writeLE(argb, 4, decoder.pixel(j, i));
            // Converts one pixel at a time. The bit offset lets a P4 destination address half
            // bytes: column 3 is bit 12, the low nibble of byte 1.
            convertRow(d, row, long(j) * d.bits, s, argb, 0, 1);
        }
    }
}

// Clamps the upper end only, so callers pass values that are not negative.
inline int saturate(int64_t v)
{
    return v > INT_MAX ? INT_MAX : int(v);
}

} // namespace

SurfaceFormat::SurfaceFormat(const char* name) :
    m_type(UNKNOWN)
{
    if (name != nullptr)
    {
        // Starts at 1, so the name "UNKNOWN" is refused like any name not in the table. The match
        // is exact, including case.
        for (int t = 1; t < SURFACE_LAST; ++t)
        {
            if (std::strcmp(FORMAT_NAMES[t], name) == 0)
            {
                m_type = SurfaceFormatType(t);
                return;
            }
        }
    }
    lang::throwError(GraphicsException(lang::Format("Unknown surface format: {0}", lang::String(name))));
}

SurfaceFormat::SurfaceFormat(int bits, unsigned red, unsigned green, unsigned blue, unsigned alpha) :
    m_type(UNKNOWN)
{
    // The scan does not stop at a match, so the last matching row wins. Rows with a non-zero mask
    // are all distinct; only mask-free descriptions are shared, and 32 bits with four zero masks
    // gives D24S8. With no match the type stays UNKNOWN.
    for (int t = 0; t < SURFACE_LAST; ++t)
    {
        const unsigned* row = FORMATDESC[t];
        if (int(row[1]) == bits && row[2] == red && row[3] == green && row[4] == blue && row[5] == alpha)
            m_type = SurfaceFormatType(t);
    }
}

const char* SurfaceFormat::toString() const
{
    return validType(m_type) ? FORMAT_NAMES[m_type] : FORMAT_NAMES[0];
}

int SurfaceFormat::bitsPerPixel() const
{
    return bitsOf(m_type);
}

bool SurfaceFormat::hasAlpha() const
{
    // Block formats have no masks to test, so those with alpha are listed. DXT1 is among them
    // because its three-colour blocks have a transparent fourth colour; ETC1 falls through to the
    // default and gives false.
    switch (m_type)
    {
    case DXT1:
    case DXT3:
    case DXT5:
    case RGBA_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_4BPP:
        return true;
    default:
        return validType(m_type) && FORMATDESC[m_type][5] != 0;
    }
}

bool SurfaceFormat::isCompressed() const
{
    return isBlockType(m_type);
}

bool SurfaceFormat::isFloat() const
{
    return isFloatType(m_type);
}

// Channels are 0 red, 1 green, 2 blue, 3 alpha. A channel outside that range gives 0, so
// getChannelBitCount gives 0 for it too.
unsigned SurfaceFormat::getChannelMask(int channel) const
{
    if (!validType(m_type) || isBlockType(m_type) || channel < 0 || channel > 3)
        return 0;
    return FORMATDESC[m_type][2 + channel];
}

int SurfaceFormat::getChannelBitCount(int channel) const
{
    return popCount(getChannelMask(channel));
}

int SurfaceFormat::paletteEntries() const
{
    return m_type == P8 ? 256 : (m_type == P4 ? 16 : 0);
}

// Size of a surface without row padding, limited to INT_MAX. Negative sides give 0. A 5x5 DXT1
// surface covers 2 * 2 blocks and takes 32 bytes.
int SurfaceFormat::getMemoryUsage(int width, int height) const
{
    if (width < 0 || height < 0)
        return 0;
    const int64_t w = width;
    const int64_t h = height;
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    const int64_t bits = bitsOf(m_type);
    switch (m_type)
    {
    case DXT1:
    case ETC1_RGB_4BPP:
        // ETC1 counts whole blocks like DXT1: max(w, 4) * max(h, 4) / 2 would
        // miss the partial blocks of sides that are not multiples of 4.
        return saturate(blocks * 8);
    case DXT3:
    case DXT5:
        return saturate(blocks * 16);
    case RGB_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_2BPP:
        // Sides below 16x8 count as 16x8, so the smallest 2-bit surface takes 16 * 8 * 2 / 8 = 32
        // bytes; the 4-bit formats reach the same 32 with 8x8.
        return saturate((w > 16 ? w : 16) * (h > 8 ? h : 8) * bits / 8);
    case RGB_PVRTC_GL_4BPP:
    case RGBA_PVRTC_GL_4BPP:
        return saturate((w > 8 ? w : 8) * (h > 8 ? h : 8) * bits / 8);
    default:
        return saturate(w * h * bits / 8);
    }
}

// Bytes from the first pixel to the end of the last one. The last row counts only its own data,
// not a full pitch, so a buffer without trailing padding passes. Returns -1 for a negative pitch
// or a size beyond int, which copyPixelsChecked treats as an error.
int SurfaceFormat::getRectBytes(int width, int height, int pitch) const
{
    if (pitch < 0)
        return -1;
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t w = width;
    const int64_t h = height;
    int64_t bytes;
    switch (m_type)
    {
    case DXT1:
        bytes = ((h + 3) / 4 - 1) * pitch + ((w + 3) / 4) * 8;
        break;
    case DXT3:
    case DXT5:
        // Rows here are rows of blocks. A 10x10 DXT5 rectangle with pitch 64 needs (3 - 1) * 64 +
        // 3 * 16 = 176 bytes.
        bytes = ((h + 3) / 4 - 1) * pitch + ((w + 3) / 4) * 16;
        break;
    case ETC1_RGB_4BPP:
        bytes = ((w + 3) / 4) * ((h + 3) / 4) * 8;
        break;
    case RGB_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_2BPP:
    case RGB_PVRTC_GL_4BPP:
    case RGBA_PVRTC_GL_4BPP:
        return getMemoryUsage(width, height);
    default:
        // Rounds the last row up to whole bytes: five P4 pixels are 20 bits and need 3 bytes.
        bytes = (h - 1) * pitch + (w * bitsOf(m_type) + 7) / 8;
        break;
    }
    return bytes > INT_MAX ? -1 : int(bytes);
}

// Converts one row, with no size checks. The -1 declares the source palette complete, so it must
// hold all 16 or 256 entries.
void SurfaceFormat::copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                               const SurfaceFormat& srcFormat, const void* src,
                               const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int count) const
{
    rowConversion(m_type, static_cast<unsigned char*>(dst), 0, dstPaletteFormat, dstPalette, srcFormat.type(),
                  static_cast<const unsigned char*>(src), 0, srcPaletteFormat, srcPalette, -1, count);
}

void SurfaceFormat::copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
                               const void* dstPalette, const SurfaceFormat& srcFormat, const void* src,
                               int srcPitch, const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                               int width, int height) const
{
    rectConversion(m_type, static_cast<unsigned char*>(dst), dstPitch, dstPaletteFormat, dstPalette,
                   srcFormat.type(), static_cast<const unsigned char*>(src), srcPitch, srcPaletteFormat,
                   srcPalette, -1, width, height);
}

void SurfaceFormat::copyPixelsChecked(void* dst, int dstPitch, int dstBytes, const SurfaceFormat& dstPaletteFormat,
                                      const void* dstPalette, const SurfaceFormat& srcFormat, const void* src,
                                      int srcPitch, int srcBytes, const SurfaceFormat& srcPaletteFormat,
                                      const void* srcPalette, int srcPaletteEntries, int width,
                                      int height) const
{
    static const char* const message = "Surface data too short: {0} bytes for a {1}x{2} {3} rectangle, {4} needed";
    // Must precede the size checks, because getRectBytes returns 0 for negative sides and would
    // let them pass. Each check relies on throwError not returning.
    if (width < 0 || height < 0)
    {
        lang::throwError(GraphicsException(lang::Format(message, srcBytes, width, height,
                                                        lang::String(srcFormat.toString()), 0)));
    }
    const int srcNeeded = srcFormat.getRectBytes(width, height, srcPitch);
    // A null pointer is accepted only when no bytes are needed, as for an empty rectangle.
    if (srcNeeded < 0 || srcBytes < srcNeeded || (srcNeeded > 0 && src == nullptr))
    {
        lang::throwError(GraphicsException(lang::Format(message, srcBytes, width, height,
                                                        lang::String(srcFormat.toString()), srcNeeded)));
    }
    const int dstNeeded = getRectBytes(width, height, dstPitch);
    if (dstNeeded < 0 || dstBytes < dstNeeded || (dstNeeded > 0 && dst == nullptr))
    {
        lang::throwError(GraphicsException(lang::Format(message, dstBytes, width, height,
                                                        lang::String(toString()), dstNeeded)));
    }
    // With a source palette given, a negative entry count becomes 0, because passing it on would
    // mean a complete palette. Indices past the count then read as 0.
    rectConversion(m_type, static_cast<unsigned char*>(dst), dstPitch, dstPaletteFormat, dstPalette,
                   srcFormat.type(), static_cast<const unsigned char*>(src), srcPitch, srcPaletteFormat,
                   srcPalette, srcPalette != nullptr ? (srcPaletteEntries < 0 ? 0 : srcPaletteEntries) : -1,
                   width, height);
}

void SurfaceFormat::getPixel(int x, int y, const void* data, int pitch, const SurfaceFormat& paletteFormat,
                             const void* palette, float* rgba) const
{
    const unsigned char* base = static_cast<const unsigned char*>(data);
    unsigned argb = 0;
    switch (m_type)
    {
    case DXT1:
    case DXT3:
    case DXT5:
    {
        // The base already points at the right row of blocks, so only y & 3 is passed and the
        // decoder adds no pitch of its own. The width is not used for DXT addressing.
        BlockRowDecoder decoder(m_type, base + long(y / 4) * pitch, pitch, x + 1);
        argb = decoder.pixel(x, y & 3);
        break;
    }
    case ETC1_RGB_4BPP:
        // getPixelETC1 needs a width, so one is rebuilt from the pitch at 8 bytes per block: pitch
        // 24 gives 12 pixels, or 3 blocks to a row.
        argb = getPixelETC1(x, y, data, pitch, (pitch / 8) * 4);
        break;
    case RGB_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_2BPP:
    case RGB_PVRTC_GL_4BPP:
    case RGBA_PVRTC_GL_4BPP:
        // PVRTC is not decoded, so argb stays 0 and the result is transparent black.
        break;
    default:
    {
        const long bitPos = long(x) * bitsPerPixel();
        unsigned char out[4] = {0, 0, 0, 0};
        // Converts a single pixel to A8R8G8B8, so float formats also come back clamped to 0..1 in
        // steps of 1/255. P4 pixel 3 is at bit 12: byte 1, bit offset 4. If nothing can be
        // converted, out keeps its zeros.
        rowConversion(A8R8G8B8, out, 0, SurfaceFormat(), nullptr, m_type, base + long(y) * pitch + bitPos / 8,
                      bitPos & 7, paletteFormat, palette, -1, 1);
        argb = readLE(out, 4);
        break;
    }
    }
    const float k = 1.0f / 255.0f;
    rgba[0] = float((argb >> 16) & 0xFF) * k;
    rgba[1] = float((argb >> 8) & 0xFF) * k;
    rgba[2] = float(argb & 0xFF) * k;
    rgba[3] = float(argb >> 24) * k;
}

} // gr
