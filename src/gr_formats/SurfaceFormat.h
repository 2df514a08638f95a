#ifndef GR_SURFACEFORMAT_H
#define GR_SURFACEFORMAT_H

namespace gr
{

/**
 * Pixel layout of a texture, image, palette or decoded image file, with the
 * software converters between layouts.
 *
 * A pixel of 8, 16, 24 or 32 bits is a little-endian value of 1 to 4 bytes
 * and the channel masks apply to that value: "A8R8G8B8" lies in memory as
 * blue, green, red, alpha and reads 0xAARRGGBB as a 32-bit value. "P4"
 * pixels are nibbles, the first pixel of a byte in its high four bits.
 * Palette formats ("P4", "P8") carry indices into a palette whose entries
 * have a packed format of their own (the palette format). Float formats hold
 * consecutive half- or single-precision components in memory order (see
 * HDR_INFO). Block formats ("DXT1" ... "ETC1_RGB_4BPP") are stored in 4x4
 * blocks; for them a pitch is the byte distance between rows of blocks
 * (the value getMemoryUsage(width, 1) gives).
 *
 * The value is one 32-bit type field, copied freely; no member allocates.
 */
class SurfaceFormat
{
public:
    /** The 44 formats, named as FORMAT_NAMES names them. */
    enum SurfaceFormatType : int
    {
        UNKNOWN = 0,
        R8G8B8 = 1,
        B8G8R8 = 2,
        A8R8G8B8 = 3,
        X8R8G8B8 = 4,
        X8B8G8R8 = 5,
        A8B8G8R8 = 6,
        R5G6B5 = 7,
        R5G5B5 = 8,
        R6G6B6 = 9,
        P4 = 10,
        P8 = 11,
        L8 = 12,
        A8L8 = 13,
        A1R5G5B5 = 14,
        X4R4G4B4 = 15,
        A4R4G4B4 = 16,
        A4B4G4R4 = 17,
        R4G4B4A4 = 18,
        A1B5G5R5 = 19,
        R5G5B5A1 = 20,
        R3G3B2 = 21,
        R3G2B3 = 22,
        A8 = 23,
        A8R3G3B2 = 24,
        A8R3G2B3 = 25,
        DXT1 = 26,
        DXT3 = 27,
        DXT5 = 28,
        RGB_PVRTC_GL_2BPP = 29,
        RGBA_PVRTC_GL_2BPP = 30,
        RGB_PVRTC_GL_4BPP = 31,
        RGBA_PVRTC_GL_4BPP = 32,
        ETC1_RGB_4BPP = 33,
        R16F = 34,
        G16R16F = 35,
        A16B16G16R16F = 36,
        R32F = 37,
        G32R32F = 38,
        A32B32G32R32F = 39,
        D32 = 40,
        D24 = 41,
        D16 = 42,
        D24S8 = 43,

        /** Number of formats. */
        SURFACE_LAST = 44
    };

    /** Channel numbers of getChannelMask() and getChannelBitCount(). */
    enum Channel
    {
        CHANNEL_RED = 0,
        CHANNEL_GREEN = 1,
        CHANNEL_BLUE = 2,
        CHANNEL_ALPHA = 3
    };

    /** "UNKNOWN". */
    SurfaceFormat() :
        m_type(UNKNOWN)
    {
    }

    SurfaceFormat(SurfaceFormatType type) :
        m_type(type)
    {
    }

    /**
     * The format whose name equals name exactly (case-sensitive). Throws
     * GraphicsException "Unknown surface format: {0}" (the name as {0}) when
     * none does, and for "UNKNOWN" and a null name.
     */
    explicit SurfaceFormat(const char* name);

    /**
     * The format whose descriptor has these bits per pixel and masks; the
     * last matching row of FORMATDESC wins (so 32 bits with zero masks is
     * "D24S8"); "UNKNOWN" when none matches.
     */
    SurfaceFormat(int bits, unsigned red, unsigned green, unsigned blue, unsigned alpha);

    SurfaceFormatType type() const              {return m_type;}

    /** The name from FORMAT_NAMES; "UNKNOWN" for a type outside the table. */
    const char* toString() const;

    int bitsPerPixel() const;

    /**
     * True when the alpha mask is non-zero, and for "DXT1", "DXT3", "DXT5",
     * "RGBA_PVRTC_GL_2BPP" and "RGBA_PVRTC_GL_4BPP".
     */
    bool hasAlpha() const;

    /** True for the block formats "DXT1" ... "ETC1_RGB_4BPP" (26 to 33). */
    bool isCompressed() const;

    /** True for the six float formats "R16F" ... "A32B32G32R32F". */
    bool isFloat() const;

    /** Mask of a channel (0 red, 1 green, 2 blue, 3 alpha); 0 for block formats and other channels. */
    unsigned getChannelMask(int channel) const;

    /** Number of set bits of getChannelMask(channel). */
    int getChannelBitCount(int channel) const;

    /** 256 for "P8", 16 for "P4", otherwise 0. */
    int paletteEntries() const;

    /**
     * Bytes of one width x height surface. Block formats count whole 4x4
     * blocks (((width + 3) / 4) * ((height + 3) / 4) blocks of 8 or 16
     * bytes; "ETC1_RGB_4BPP" 8); PVRTC sides are raised to 16x8 (2 bpp) or
     * 8x8 (4 bpp); every other format width * height * bits / 8. Zero for a
     * negative side.
     */
    int getMemoryUsage(int width, int height) const;

    /**
     * Bytes that a rectangle of width x height pixels with rows pitch bytes
     * apart covers, from its first byte to the last byte of its last row
     * (block formats: rows of blocks; "ETC1_RGB_4BPP", whose blocks are
     * addressed from the width and not the pitch: the whole block area).
     * 0 for an empty rectangle; -1 when the pitch is negative or the size
     * exceeds 2^31 - 1.
     */
    int getRectBytes(int width, int height, int pitch) const;

    /**
     * Converts count consecutive pixels (one row) from srcFormat into this
     * format. Palette formats take their colours from the given palettes
     * (with their own formats); a palette destination gets the index of the
     * nearest entry. Same type on both sides copies the bytes unchanged;
     * a block format on either side writes nothing.
     *
     * Buffers are not checked: src holds count pixels, dst room for count
     * pixels, a palette all paletteEntries() entries of its format.
     */
    void copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                    const SurfaceFormat& srcFormat, const void* src,
                    const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int count) const;

    /**
     * Converts a width x height rectangle from srcFormat into this format,
     * row by row. The only converter that decodes DXT1, DXT3, DXT5 and ETC1
     * sources; PVRTC sources leave the destination unwritten.
     *
     * Buffers are not checked (see copyPixelsChecked for outside data).
     */
    void copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                    const SurfaceFormat& srcFormat, const void* src, int srcPitch,
                    const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                    int width, int height) const;

    /**
     * The rectangle conversion for data from outside (files): first checks
     * that src holds srcBytes >= srcFormat.getRectBytes(width, height,
     * srcPitch) and dst dstBytes >= getRectBytes(width, height, dstPitch),
     * and throws GraphicsException "Surface data too short: {0} bytes for a
     * {1}x{2} {3} rectangle, {4} needed" (given bytes, width, height, format
     * name, needed bytes) before touching anything when either falls short,
     * or when a side or pitch is negative. The source palette holds
     * srcPaletteEntries entries of srcPaletteFormat; indices at or past that
     * number read as colour 0 (transparent black). A destination palette is
     * the caller's and must hold all dstPaletteFormat entries.
     */
    void copyPixelsChecked(void* dst, int dstPitch, int dstBytes,
                           const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                           const SurfaceFormat& srcFormat, const void* src, int srcPitch, int srcBytes,
                           const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int srcPaletteEntries,
                           int width, int height) const;

    /**
     * Reads pixel (x, y) of a surface in this format and writes red, green,
     * blue and alpha as floats 0 ... 1 into rgba[0..3] (all 0 for PVRTC).
     * "P4": the pixel is nibble x % 2 (high nibble first) of byte x / 2.
     */
    void getPixel(int x, int y, const void* data, int pitch, const SurfaceFormat& paletteFormat,
                  const void* palette, float* rgba) const;

    bool operator==(const SurfaceFormat& other) const {return m_type == other.m_type;}
    bool operator!=(const SurfaceFormat& other) const {return m_type != other.m_type;}

private:
    SurfaceFormatType m_type;
};

/**
 * Descriptor table, one row per format in type order: type, bits per pixel,
 * red, green, blue and alpha masks.
 */
extern const unsigned FORMATDESC[SurfaceFormat::SURFACE_LAST][6];

/** Format names indexed by type. */
extern const char* const FORMAT_NAMES[SurfaceFormat::SURFACE_LAST];

/** HDR_INFO slot value of a channel that the float format lacks. */
const int HDR_NONE = -1;

/**
 * Float layouts, one row per float format ("R16F" ... "A32B32G32R32F"):
 * component width in bits, then the component slot of red, green, blue and
 * alpha (HDR_NONE when absent).
 */
extern const int HDR_INFO[6][5];

} // gr

#endif // GR_SURFACEFORMAT_H
