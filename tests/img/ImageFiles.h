#ifndef TESTS_IMG_IMAGEFILES_H
#define TESTS_IMG_IMAGEFILES_H

// Small writers of the image files the reader takes, made by the tests
// themselves (PNG through libpng's writer), and helpers to read them back.

#include "gr_formats/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace imgtest
{

using Bytes = std::vector<unsigned char>;

inline void put8(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
}

inline void put16(Bytes& b, unsigned v)
{
    put8(b, v);
    put8(b, v >> 8);
}

inline void put32(Bytes& b, unsigned v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void set32(Bytes& b, size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

inline void append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

/** A memory stream with a name, as the files of the device are. */
class NamedStream : public io::ByteArrayInputStream
{
public:
    NamedStream(const Bytes& bytes, const std::string& name) :
        io::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()))
    {
        setName(name.c_str());
    }
};

/** The message of an exception with its arguments filled in. */
template <class E>
std::string messageOf(const E& e)
{
    return e.getMessage().format().c_str();
}

/**
 * The message of the io::IOException that opening the file (named name) as
 * kind throws; a failure of the test, and "(no exception)", when it opens.
 */
inline std::string openFailure(const Bytes& file, const std::string& name, io::FileFormat kind)
{
    NamedStream in(file, name);
    try
    {
        img::ImageReader reader(&in, kind);
    }
    catch (const io::IOException& e)
    {
        return messageOf(e);
    }
    ADD_FAILURE() << "no exception";
    return "(no exception)";
}

/**
 * Reads every surface of the reader in the given format with the device's
 * pitch (getMemoryUsage(width, 1)) and returns the bytes one after another.
 */
inline Bytes readAll(img::ImageReader& reader, const gr::SurfaceFormat& format,
                     const void* palette = nullptr,
                     const gr::SurfaceFormat& paletteFormat = gr::SurfaceFormat())
{
    Bytes all;
    const int surfaces = reader.surfaces() > 0 ? reader.surfaces() : 1;
    for (int s = 0; s < surfaces; ++s)
    {
        const int w = reader.surfaceWidth();
        const int h = reader.surfaceHeight();
        Bytes surface(static_cast<size_t>(format.getMemoryUsage(w, h)), 0xCD);
        reader.readSurface(surface.empty() ? nullptr : surface.data(), format.getMemoryUsage(w, 1), w, h, format,
                           palette, paletteFormat);
        append(all, surface);
    }
    return all;
}

// ---------------------------------------------------------------------------
// BMP

struct BmpSpec
{
    int width;
    int height;
    int bits;
    /** 12, 40 or 64. */
    int headerSize;
    /** Palette entries written (their count also goes to "colours used" in the long headers). */
    int paletteEntries;
    /** 0: as the palette size; otherwise the "colours used" field. */
    int colorsUsedField;
    unsigned compression;
    int planes;
    /** Bytes between the palette and the pixels. */
    int gap;
};

/**
 * A BMP file of the given top-down rows of packed pixels (each row
 * (bits * width + 7) / 8 bytes); rows are stored bottom-up and padded to
 * four bytes. Palette entry i is (blue, green, red) = (i, 2i, 3i) & 0xFF
 * with reserved byte 0x77 in the long headers.
 */
inline Bytes writeBmp(const BmpSpec& spec, const std::vector<Bytes>& rows)
{
    const int entryBytes = spec.headerSize == 12 ? 3 : 4;
    const int scanline = ((spec.bits * spec.width + 31) / 32) * 4;
    Bytes b;
    put16(b, 0x4D42);
    put32(b, 0);
    put32(b, 0);
    put32(b, static_cast<unsigned>(14 + spec.headerSize + spec.paletteEntries * entryBytes + spec.gap));
    put32(b, static_cast<unsigned>(spec.headerSize));
    if (spec.headerSize == 12)
    {
        put16(b, static_cast<unsigned>(spec.width));
        put16(b, static_cast<unsigned>(spec.height));
        put16(b, static_cast<unsigned>(spec.planes));
        put16(b, static_cast<unsigned>(spec.bits));
    }
    else
    {
        put32(b, static_cast<unsigned>(spec.width));
        put32(b, static_cast<unsigned>(spec.height));
        put16(b, static_cast<unsigned>(spec.planes));
        put16(b, static_cast<unsigned>(spec.bits));
        put32(b, spec.compression);
        put32(b, static_cast<unsigned>(scanline * spec.height));
        put32(b, 2835);
        put32(b, 2835);
        put32(b, static_cast<unsigned>(spec.colorsUsedField));
        put32(b, 0);
        while (static_cast<int>(b.size()) < 14 + spec.headerSize)
            put8(b, 0);
    }
    for (int i = 0; i < spec.paletteEntries; ++i)
    {
        put8(b, static_cast<unsigned>(i));
        put8(b, static_cast<unsigned>(2 * i));
        put8(b, static_cast<unsigned>(3 * i));
        if (entryBytes == 4)
            put8(b, 0x77);
    }
    for (int i = 0; i < spec.gap; ++i)
        put8(b, 0xEE);
    for (int y = spec.height - 1; y >= 0; --y)
    {
        Bytes row = rows[static_cast<size_t>(y)];
        row.resize(static_cast<size_t>(scanline), 0);
        append(b, row);
    }
    return b;
}

// ---------------------------------------------------------------------------
// TGA

struct TgaSpec
{
    int width;
    int height;
    int bits;
    int imageType;
    bool topDown;
    int colorMapType;
    int colorMapLength;
    int colorMapBits;
    int idLength;
};

/** An 18-byte TGA header, the identification bytes and a colour map of entries (i, 2i, 3i, 0x40+i). */
inline Bytes writeTgaHead(const TgaSpec& spec)
{
    Bytes b;
    put8(b, static_cast<unsigned>(spec.idLength));
    put8(b, static_cast<unsigned>(spec.colorMapType));
    put8(b, static_cast<unsigned>(spec.imageType));
    put16(b, 0);
    put16(b, static_cast<unsigned>(spec.colorMapLength));
    put8(b, static_cast<unsigned>(spec.colorMapBits));
    put16(b, 0);
    put16(b, 0);
    put16(b, static_cast<unsigned>(spec.width));
    put16(b, static_cast<unsigned>(spec.height));
    put8(b, static_cast<unsigned>(spec.bits));
    put8(b, spec.topDown ? 0x20u : 0u);
    for (int i = 0; i < spec.idLength; ++i)
        put8(b, 0x49);
    for (int i = 0; i < spec.colorMapLength; ++i)
    {
        const unsigned char entry[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(2 * i),
                                        static_cast<unsigned char>(3 * i), static_cast<unsigned char>(0x40 + i)};
        for (int k = 0; k < spec.colorMapBits / 8; ++k)
            put8(b, entry[k % 4]);
    }
    return b;
}

/** A raw TGA file of the given top-down rows (width * bits / 8 bytes each), stored in the order the descriptor's origin flags give. */
inline Bytes writeTga(const TgaSpec& spec, const std::vector<Bytes>& rows)
{
    Bytes b = writeTgaHead(spec);
    for (int r = 0; r < spec.height; ++r)
        append(b, rows[static_cast<size_t>(spec.topDown ? r : spec.height - 1 - r)]);
    return b;
}

// ---------------------------------------------------------------------------
// NTX

/** An NTX header: version, size, format type, palette entries, flags. */
inline Bytes writeNtxHead(int version, int width, int height, int formatType, int paletteEntries, int flags)
{
    Bytes b;
    put16(b, static_cast<unsigned>(version));
    put16(b, static_cast<unsigned>(width));
    put16(b, static_cast<unsigned>(height));
    put16(b, static_cast<unsigned>(formatType));
    put16(b, static_cast<unsigned>(paletteEntries));
    put16(b, static_cast<unsigned>(flags));
    put16(b, 0);
    return b;
}

// ---------------------------------------------------------------------------
// PVR

inline Bytes writePvrHead(int width, int height, int mipCount, unsigned flags, int bits, int surfaces,
                          unsigned headerSize = 52)
{
    Bytes b;
    put32(b, headerSize);
    put32(b, static_cast<unsigned>(height));
    put32(b, static_cast<unsigned>(width));
    put32(b, static_cast<unsigned>(mipCount));
    put32(b, flags);
    put32(b, 0);
    put32(b, static_cast<unsigned>(bits));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0x21525650);
    put32(b, static_cast<unsigned>(surfaces));
    return b;
}

// ---------------------------------------------------------------------------
// PNG, through libpng

struct PngSpec
{
    int width;
    int height;
    int colorType;
    int bitDepth;
    bool interlaced;
};

struct PngExtras
{
    /** PLTE entries as (red, green, blue). */
    std::vector<png_color> palette;
    /** tRNS: alphas of palette entries. */
    std::vector<unsigned char> paletteAlpha;
    /** tRNS of a grey or RGB image: the transparent colour. */
    bool hasTransparentColour = false;
    png_color_16 transparentColour{};
};

namespace detail
{
inline void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void pngFlush(png_structp)
{
}
} // namespace detail

/**
 * A PNG of samples given per pixel and channel, row by row, each sample at
 * the image's bit depth (so a 16-bit sample goes up to 65535).
 */
inline Bytes writePng(const PngSpec& spec, const std::vector<unsigned>& samples, const PngExtras& extras = PngExtras())
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png write failed");
    }
    png_set_write_fn(png, &out, detail::pngWrite, detail::pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!extras.palette.empty())
        png_set_PLTE(png, info, extras.palette.data(), static_cast<int>(extras.palette.size()));
    if (!extras.paletteAlpha.empty())
    {
        png_set_tRNS(png, info, extras.paletteAlpha.data(), static_cast<int>(extras.paletteAlpha.size()), nullptr);
    }
    else if (extras.hasTransparentColour)
    {
        png_color_16 colour = extras.transparentColour;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);

    int channels = 1;
    switch (spec.colorType)
    {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: break;
    }
    const size_t rowBytes = (static_cast<size_t>(spec.width) * channels * spec.bitDepth + 7) / 8;
    std::vector<Bytes> rows(static_cast<size_t>(spec.height), Bytes(rowBytes, 0));
    for (int y = 0; y < spec.height; ++y)
    {
        Bytes& row = rows[static_cast<size_t>(y)];
        for (int i = 0; i < spec.width * channels; ++i)
        {
            const unsigned v = samples[static_cast<size_t>(y * spec.width * channels + i)];
            if (spec.bitDepth == 16)
            {
                row[2 * i] = static_cast<unsigned char>(v >> 8);
                row[2 * i + 1] = static_cast<unsigned char>(v & 0xFF);
            }
            else if (spec.bitDepth == 8)
            {
                row[i] = static_cast<unsigned char>(v);
            }
            else
            {
                const int perByte = 8 / spec.bitDepth;
                const int shift = 8 - spec.bitDepth * (i % perByte + 1);
                row[i / perByte] = static_cast<unsigned char>(row[i / perByte] | (v << shift));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace imgtest

#endif // TESTS_IMG_IMAGEFILES_H
