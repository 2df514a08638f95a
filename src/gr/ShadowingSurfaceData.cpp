/*
 * Keeps an upload's arguments together with its own copy of the pixels, so the caller's buffer
 * isn't needed afterwards.
 */
#include "gr/ShadowingSurfaceData.h"
#include <cstring>

namespace gr
{

ShadowingSurfaceData::ShadowingSurfaceData(int x_, int y_, int pitch_, int mipLevel_, int width_, int height_,
                                           const SurfaceFormat& format_, const SurfaceFormat& paletteFormat_,
                                           const void* data) :
    x(x_),
    y(y_),
    pitch(pitch_),
    mipLevel(mipLevel_),
    width(width_),
    height(height_),
    format(format_),
    paletteFormat(paletteFormat_)
{
    // The size follows from format and dimensions, not pitch; data must supply that many
    // contiguous bytes. With null data the array stays empty.
    const int size = format.getMemoryUsage(width, height);
    if (size > 0 && data != nullptr)
    {
        bytes.resize(size, 0);
        std::memcpy(bytes.data(), data, static_cast<size_t>(size));
    }
}

} // namespace gr
