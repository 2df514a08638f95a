// The device's factories of textures, images and palettes.
#include "gr/EGL_Context.h"
#include "gr/EGL_Image.h"
#include "gr/EGL_Palette.h"
#include "gr/EGL_Texture.h"
#include "lang/Ptr.h"

namespace gr
{

Palette* EGL_Context::createPalette(int entries)
{
    return new EGL_Palette(entries);
}

Texture* EGL_Context::createTexture(int width, int height, int lastMipLevel, const SurfaceFormat& format,
                                    Palette* palette, int usage)
{
    const SurfaceFormat uploadFormat = getUploadSurfaceFormat(format);
    // The class id is tested before the cast, so a null palette or one of another class reaches
    // the texture as null instead of being misread as an EGL_Palette.
    EGL_Palette* eglPalette =
        (palette != nullptr && palette->classId() == ContextObject::CLASSID_PALETTE) ?
        static_cast<EGL_Palette*>(palette) : nullptr;
    EGL_Texture* texture = new EGL_Texture(this, width, height, lastMipLevel, uploadFormat, eglPalette, usage);
    Statistics& stats = statistics();
    // Counting and registering follow the construction, so a constructor that throws leaves the
    // totals and the registry unchanged.
    stats.textures += 1;
    stats.textureMemory += uploadFormat.getMemoryUsage(width, height);
    addTexture(texture);
    return texture;
}

Image* EGL_Context::createImage(int width, int height, int lastMipLevel, const SurfaceFormat& format,
                                Palette* palette)
{
    const SurfaceFormat uploadFormat = getUploadSurfaceFormat(format);
    EGL_Image* image = new EGL_Image(this, width, height, lastMipLevel, uploadFormat, palette);
    Statistics& stats = statistics();
    stats.images += 1;
    // The size is taken in the format the finished image reports, which need not be uploadFormat,
    // and lastMipLevel does not enter the figure.
    stats.imageMemory += image->format().getMemoryUsage(width, height);
    return image;
}

} // namespace gr
