#ifndef IMG_IMAGEREADER_H
#define IMG_IMAGEREADER_H

#include "gr_formats/SurfaceFormat.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/InputStream.h"
#include "lang/Array.h"
#include "lang/Huffman16.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace img
{

/**
 * Reads an image file from a stream and delivers its pixels surface by
 * surface in the pixel format the caller asks for.
 *
 * Kinds read: BMP, TGA (plain and run-length encoded) and NTX (the engine's
 * texture format, optionally Huffman-compressed) are read scanline by
 * scanline when a surface is asked for; PNG (through libpng) and PVR are
 * decoded whole into memory when the header is read. Every other kind is
 * refused.
 *
 * Files are outside input. Every header field that the reading trusts is
 * checked before anything is allocated: image sides and pixel counts
 * against MAX_SIDE and MAX_PIXELS (in 64-bit arithmetic), and the bytes a
 * header announces against what the stream holds when it can tell. Every
 * failure is an io::IOException whose message names the stream (the one
 * exception is the PVR pixel type, a lang::Exception); the reader is not
 * usable after a failure.
 *
 * Renderer thread only; the stream is borrowed, never released.
 */
class ImageReader :
    public lang::Object
{
public:
    /** The longest side of any image read, in pixels. */
    static constexpr int MAX_SIDE = 16384;

    /** The most pixels of one surface (4096 x 4096). */
    static constexpr int MAX_PIXELS = 4096 * 4096;

    /** The most mip levels of a PVR file (a full chain of MAX_SIDE has 15). */
    static constexpr int MAX_MIP_LEVELS = 32;

    /**
     * The most bytes libpng may allocate for one chunk other than image
     * data (a text, profile or palette chunk, also once decompressed):
     * a file that declares more fails at once instead of making libpng
     * allocate what it claims.
     */
    static constexpr int PNG_MAX_CHUNK_BYTES = 8 << 20;

    /** The most text, sPLT and unknown chunks libpng keeps of one PNG file. */
    static constexpr int PNG_MAX_CACHED_CHUNKS = 1000;

    /** The size of the palette: 256 entries of up to 4 bytes. */
    static constexpr int PALETTE_BYTES = 1024;

    /** One decoded surface of a PNG or PVR file. */
    class Surface
    {
    public:
        Surface();

        /**
         * The pixels in the reader's image format. For block formats the
         * buffer spans whole 4x4 blocks (zeros past the bytes of the file).
         */
        lang::Array<unsigned char> m_data;
        int m_width;
        int m_height;
    };

    /** An empty reader: one mip level, nothing else. */
    ImageReader();

    /** Constructs and reads the header through reset(); an exception passes on. */
    ImageReader(io::InputStream* in, io::FileFormat kind);

    ~ImageReader() override;

    /**
     * Starts reading a file of the given kind from the stream: clears the
     * state (one mip level, sizes, counts and flags 0) and reads the header
     * (and, for PNG and PVR, every surface).
     */
    void reset(io::InputStream* in, io::FileFormat kind);

    /**
     * Writes the next surface into dst in the given format, rows pitch bytes
     * apart (for block formats a row of 4x4 blocks); for palette formats
     * palette and paletteFormat describe the destination palette used for
     * matching. dst holds the rows of a width x height surface at that
     * pitch; the reader's own surface size governs how much is written.
     */
    void readSurface(void* dst, int pitch, int width, int height, const gr::SurfaceFormat& format,
                     const void* palette, const gr::SurfaceFormat& paletteFormat);

    /** Width of the next surface to read. */
    int surfaceWidth() const                        {return m_width;}

    /** Height of the next surface to read. */
    int surfaceHeight() const                       {return m_height;}

    const gr::SurfaceFormat& format() const         {return m_format;}
    const gr::SurfaceFormat& paletteFormat() const  {return m_paletteFormat;}

    /** The 1024-byte palette of palette images. */
    const void* paletteData() const                 {return m_palette;}

    int mipLevels() const                           {return m_mipLevels;}
    int surfaces() const                            {return m_surfaceCount;}
    int surfaceIndex() const                        {return m_surfaceIndex;}
    bool cubeMap() const                            {return m_cubeMap != 0;}

    /** The kind being read. */
    io::FileFormat fileFormat() const               {return m_fileFormat;}

    /**
     * Reads exactly n bytes; fewer fails with io::IOException
     * "Failed to read {0} bytes from {1}" (the count, the stream's name).
     */
    static void readFully(io::InputStream* in, void* buffer, int n);

    /**
     * Reads count colour-map entries of entryBytes (1 to 4) bytes each into
     * palette: every entry into a zeroed 4-byte slot, its first and third
     * bytes exchanged (blue, green, red, alpha in the file become red,
     * green, blue, alpha). At most 256 entries.
     */
    static void readColorMap(io::InputStream* in, int entryBytes, int count, unsigned char* palette);

    /** The little-endian 16-bit value at data. */
    static unsigned getUInt16LE(const unsigned char* data);

    /** The little-endian 32-bit value at data. */
    static unsigned getUInt32LE(const unsigned char* data);

    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

private:
    /** The memory stream of a decompressed NTX body, named after the file. */
    class BodyStream :
        public io::ByteArrayInputStream
    {
    public:
        void name(const lang::String& name)         {setName(name);}
    };

    io::InputStream* m_in;
    int m_width;
    int m_height;
    int m_bitsPerPixel;
    int m_scanlineBytes;
    int m_mipLevels;
    int m_surfaceCount;
    int m_surfaceIndex;
    unsigned char m_palette[PALETTE_BYTES];
    gr::SurfaceFormat m_format;
    gr::SurfaceFormat m_paletteFormat;
    io::FileFormat m_fileFormat;
    unsigned char m_bottomUp;
    unsigned char m_rle;
    unsigned char m_cubeMap;
    unsigned char m_ntxFlag;
    lang::Array<Surface> m_surfaces;
    BodyStream m_ntxStream;
    lang::Huffman16 m_huffman;
    /** The stream's name, for every message. */
    lang::String m_name;

    void readHeaderBMP();
    void readHeaderTGA();
    void readHeaderPNG();
    void readHeaderPVR();
    void readHeaderNTX();

    void readScanlines(void* dst, int pitch, const gr::SurfaceFormat& format, const void* palette,
                       const gr::SurfaceFormat& paletteFormat);
    void readSurfaceFromSurfaceBuffer(void* dst, int pitch, int width, int height,
                                      const gr::SurfaceFormat& format, const void* palette,
                                      const gr::SurfaceFormat& paletteFormat);
    void readRunLengthRow(unsigned char* row);

    void read(void* buffer, int n);
    void skip(long long n);
    void checkSize(long long width, long long height) const;
    void checkAvailable(long long bytes) const;
    [[noreturn]] void throwShortRead(long long n) const;
};

} // img

#endif // IMG_IMAGEREADER_H
