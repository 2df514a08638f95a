#ifndef GR_EGL_IMAGE_H
#define GR_EGL_IMAGE_H

#include "gr/Image.h"
#include "gr_formats/SurfaceFormat.h"
#include "lang/Ptr.h"

namespace gr
{

class EGL_Context;
class Palette;

/**
 * A picture of any size held in the top-left corner of a texture whose
 * sides are the picture's rounded up to powers of two; drawn through the
 * device's 2D batch. Pictures whose format has alpha are drawn with the
 * "sprite-alpha" shader (premultiplied alpha), others with "sprite".
 */
class EGL_Image :
    public Image
{
public:
    /** Creates the texture (usage 0) with the power-of-two sides of width and height. */
    EGL_Image(EGL_Context* device, int width, int height, int lastMipLevel, SurfaceFormat format, Palette* palette);

    /** Flushes the 2D batch first when it still draws this image. */
    ~EGL_Image() override;

    void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
              float width, float height) override;
    void draw(Context* context, float x, float y, float width, float height, const math::float2* uv) override;

    void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
             const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;

    /** Does nothing. */
    void clear() override;
    /** Does nothing. */
    void getData(void** data, int* pitch) const override;

    /** The logical width asked for (not the texture's). */
    int width() const override                  {return m_width;}
    /** The logical height asked for (not the texture's). */
    int height() const override                 {return m_height;}
    SurfaceFormat format() const override;
    Texture* getTexture() const override;
    Shader* getShader() const override;

    /** The smallest power of two >= n (P(0) = 0, P(1) = 1). */
    static int toPowerOfTwo(int n);

private:
    EGL_Context* m_device;
    lang::Ptr<Texture> m_texture;
    int m_width;
    int m_height;

    /** Queues the quad with its four corners (clip coordinates) and texture coordinates. */
    void drawQuad(float x, float y, float width, float height, const math::float2* uv);

    EGL_Image(const EGL_Image&) = delete;
    EGL_Image& operator=(const EGL_Image&) = delete;
};

} // namespace gr

#endif // GR_EGL_IMAGE_H
