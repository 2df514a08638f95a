#ifndef GR_TEXTURE_H
#define GR_TEXTURE_H

#include "gr/BaseTexture.h"
#include "gr/Rect.h"
#include "lang/String.h"

namespace gr
{

/** A 2D texture of the device: pixels are uploaded with blt(). */
class Texture :
    public BaseTexture
{
public:
    Texture();
    ~Texture() override;

    /**
     * Uploads a width x height rectangle of pixels at (x, y) of a mip level.
     * The data is in the given format, rows pitch bytes apart; palette and
     * paletteFormat describe the colours of palette formats.
     */
    virtual void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                     const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
    virtual void clear() = 0;
    virtual Rect rect() const = 0;
    virtual void getData(void** data, int* pitch) const = 0;
    virtual const lang::String& getName() const = 0;
    virtual void setName(const lang::String& name) = 0;
};

} // namespace gr

#endif // GR_TEXTURE_H
