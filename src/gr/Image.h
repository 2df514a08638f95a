#ifndef GR_IMAGE_H
#define GR_IMAGE_H

#include "gr/ContextObject.h"

namespace math
{
class float2;
}

namespace gr
{

class Context;
class Shader;
class SurfaceFormat;
class Texture;

/**
 * A picture of any size that the 2D code draws, held in a texture of the
 * device. Coordinates are logical pixels, origin top left, y downwards.
 */
class Image :
    public ContextObject
{
public:
    Image();
    ~Image() override;

    /**
     * Draws the source rectangle (srcX, srcY, srcWidth, srcHeight) of the
     * picture, in texels, as a width x height quad at (x, y).
     */
    virtual void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
                      float width, float height) = 0;

    /**
     * Draws a width x height quad at (x, y) with four texture coordinates:
     * top-left, top-right, bottom-left, bottom-right.
     */
    virtual void draw(Context* context, float x, float y, float width, float height, const math::float2* uv) = 0;

    /** Uploads pixels into the picture (see Texture::blt). */
    virtual void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                     const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
    virtual void clear() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual SurfaceFormat format() const = 0;
    virtual void getData(void** data, int* pitch) const = 0;

    /** The texture that holds the picture; null here. */
    virtual Texture* getTexture() const;

    /** The shader the picture is drawn with; null here. */
    virtual Shader* getShader() const;
};

} // namespace gr

#endif // GR_IMAGE_H
