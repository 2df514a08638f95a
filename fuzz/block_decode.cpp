// Arbitrary bytes as a surface for the software pixel converters and block
// decoders: a small header picks the source and destination formats, the
// size, the pitches and the palettes; the rest is the surface data, handed
// over in a buffer of exactly its size. A conversion either refuses the data
// with gr::GraphicsException or stays inside every buffer (the sanitizers
// watch); decoded ETC1 is always opaque.
#include "gr_formats/BlockDecoder.h"
#include "gr_formats/DXTAlphaBlock3BitLinear.h"
#include "gr_formats/DXTColBlock.h"
#include "gr_formats/GraphicsException.h"
#include "gr_formats/SurfaceFormat.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using gr::SurfaceFormat;

const int HEADER = 8;

// Exact-size copy, so that any read past the end is caught.
std::vector<unsigned char> copyOf(const uint8_t* data, size_t size)
{
    return std::vector<unsigned char>(data, data + size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < HEADER || size > (1 << 16))
        return 0;

    const SurfaceFormat src(SurfaceFormat::SurfaceFormatType(data[0] % SurfaceFormat::SURFACE_LAST));
    const SurfaceFormat dst(SurfaceFormat::SurfaceFormatType(data[1] % SurfaceFormat::SURFACE_LAST));
    const int width = data[2] % 40;
    const int height = data[3] % 40;
    // Source pitch: the format's own row size, or that plus a few bytes of padding.
    const int srcPitch = src.getMemoryUsage(width, 1) + (data[4] & 7);
    const int dstPitch = dst.getMemoryUsage(width, 1) + ((data[4] >> 3) & 7);
    // Palettes: entry format, and how many source entries the data holds.
    const SurfaceFormat paletteFormat(data[5] & 1 ? SurfaceFormat::A8R8G8B8 : SurfaceFormat::R5G6B5);
    const int paletteBytes = paletteFormat.bitsPerPixel() / 8;
    int srcPaletteEntries = data[6];
    const bool withPalette = (data[7] & 1) != 0;

    const uint8_t* body = data + HEADER;
    size_t bodySize = size - HEADER;
    std::vector<unsigned char> srcPalette;
    if (withPalette)
    {
        const size_t want = size_t(srcPaletteEntries) * paletteBytes;
        const size_t take = want < bodySize ? want : bodySize;
        srcPaletteEntries = int(take / paletteBytes);
        srcPalette = copyOf(body, size_t(srcPaletteEntries) * paletteBytes);
        body += take;
        bodySize -= take;
    }
    const std::vector<unsigned char> pixels = copyOf(body, bodySize);

    // The destination palette belongs to the caller and holds all its entries.
    std::vector<unsigned char> dstPalette(size_t(dst.paletteEntries() > 0 ? dst.paletteEntries() : 1) * 4);
    for (size_t i = 0; i < dstPalette.size(); ++i)
        dstPalette[i] = static_cast<unsigned char>(i * 37);

    const int dstBytes = dst.getRectBytes(width, height, dstPitch);
    if (dstBytes < 0)
        return 0;
    std::vector<unsigned char> out(size_t(dstBytes) + 1, 0);
    try
    {
        dst.copyPixelsChecked(dstBytes > 0 ? out.data() : nullptr, dstPitch, dstBytes,
                              SurfaceFormat(SurfaceFormat::A8R8G8B8), dstPalette.data(), src,
                              pixels.empty() ? nullptr : pixels.data(), srcPitch, int(pixels.size()), paletteFormat,
                              withPalette && !srcPalette.empty() ? srcPalette.data() : nullptr, srcPaletteEntries,
                              width, height);
    }
    catch (const gr::GraphicsException&)
    {
        return 0;
    }

    // The data covers the rectangle: single pixels read within it too (palette
    // sources only with a full palette: getPixel does not know its size).
    const bool fullPalette = !src.paletteEntries() || (withPalette && srcPaletteEntries >= src.paletteEntries());
    if (width > 0 && height > 0 && fullPalette)
    {
        float rgba[4];
        src.getPixel(width - 1, height - 1, pixels.data(), srcPitch, paletteFormat,
                     withPalette && !srcPalette.empty() ? srcPalette.data() : nullptr, rgba);
        src.getPixel(0, 0, pixels.data(), srcPitch, paletteFormat,
                     withPalette && !srcPalette.empty() ? srcPalette.data() : nullptr, rgba);
        for (float c : rgba)
        {
            if (!(c >= 0.0f && c <= 1.0f))
                abort();
        }
    }

    // Decoded ETC1 is opaque.
    if (src.type() == SurfaceFormat::ETC1_RGB_4BPP && dst.type() == SurfaceFormat::A8R8G8B8)
    {
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                if (out[size_t(y) * dstPitch + size_t(x) * 4 + 3] != 0xFF)
                    abort();
            }
        }
    }

    // The block decoders on their own.
    if (pixels.size() >= 16)
    {
        unsigned colours[4];
        unsigned alphas[8];
        unsigned etc[16];
        gr::getBlockColorsA8R8G8B8(reinterpret_cast<const gr::DXTColBlock*>(pixels.data() + 8), colours);
        gr::getBlockAlphas(reinterpret_cast<const gr::DXTAlphaBlock3BitLinear*>(pixels.data()), alphas);
        gr::decodeBlockETC1(pixels.data(), etc);
        for (unsigned a : alphas)
        {
            if (a > 255)
                abort();
        }
    }
    return 0;
}
