#ifndef GR_SHADOWINGSURFACEDATA_H
#define GR_SHADOWINGSURFACEDATA_H

#include "gr_formats/SurfaceFormat.h"
#include "lang/Array.h"
#include "lang/Object.h"

namespace gr
{

/**
 * The CPU copy of one texture upload: its arguments and its pixels, kept
 * so that the texture can be rebuilt after the GL context is lost. The
 * palette pointer of the upload is not kept.
 */
class ShadowingSurfaceData :
    public lang::Object
{
public:
    /** Copies format.getMemoryUsage(width, height) bytes of data. */
    ShadowingSurfaceData(int x, int y, int pitch, int mipLevel, int width, int height,
                         const SurfaceFormat& format, const SurfaceFormat& paletteFormat, const void* data);

    int x;
    int y;
    int pitch;
    int mipLevel;
    int width;
    int height;
    SurfaceFormat format;
    SurfaceFormat paletteFormat;
    lang::Array<unsigned char> bytes;
};

} // namespace gr

#endif // GR_SHADOWINGSURFACEDATA_H
