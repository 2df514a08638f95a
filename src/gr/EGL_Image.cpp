/*
 * Draws rectangular parts of a texture as screen quads that are queued rather than drawn at once.
 * Both draw calls end in drawQuad, which turns the rectangle into four clip-space corners using
 * the device's current 2D state, drops quads outside the screen and hands the rest to the device's
 * batcher. The batcher draws later, so the destructor has to make it flush while the texture still
 * exists.
 */
#include "gr/EGL_Image.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_RenderBatcher.h"
#include "gr/Texture.h"
#include "math/float2.h"
#include "math/float3.h"

namespace gr
{

// Subtracting 1 and smearing the top set bit downwards fills the lower bits, and adding 1 then
// carries to the next power. For 100: 99 becomes 127, giving 128. For 64: 63 stays 63, giving 64.
// For 0 the unsigned value wraps to all ones and back to 0.
int EGL_Image::toPowerOfTwo(int n)
{
    unsigned v = static_cast<unsigned>(n) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

EGL_Image::EGL_Image(EGL_Context* device, int width, int height, int lastMipLevel, SurfaceFormat format,
                     Palette* palette) :
    m_device(device),
    m_width(width),
    m_height(height)
{
    m_texture = device->createTexture(toPowerOfTwo(width), toPowerOfTwo(height), lastMipLevel, format, palette, 0);
}

EGL_Image::~EGL_Image()
{
    // Members are destroyed after this body, so m_texture is still there for the queued quads.
    EGL_RenderBatcher* batcher = m_device->getBatcher();
    if (batcher != nullptr && batcher->getImage() == this)
        batcher->flush();
}

void EGL_Image::draw(Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
                     float height)
{
    // Divides by the texture's sides, not the picture's, because the picture fills only part of
    // the texture. A 100 wide picture lies in a 128 wide texture, so its right edge is at u = 100
    // / 128 = 0.78125.
    const float tw = static_cast<float>(m_texture->width());
    const float th = static_cast<float>(m_texture->height());
    const float u0 = static_cast<float>(srcX) / tw;
    const float v0 = static_cast<float>(srcY) / th;
    const float u1 = static_cast<float>(srcX + srcWidth) / tw;
    const float v1 = static_cast<float>(srcY + srcHeight) / th;
    const math::float2 uv[4] = {math::float2(u0, v0), math::float2(u1, v0), math::float2(u0, v1),
                                math::float2(u1, v1)};
    drawQuad(x, y, width, height, uv);
}

void EGL_Image::draw(Context*, float x, float y, float width, float height, const math::float2* uv)
{
    drawQuad(x, y, width, height, uv);
}

void EGL_Image::drawQuad(float x, float y, float width, float height, const math::float2* uv)
{
    const RenderState2D& s = m_device->getRenderState2D();
    const ClipMap2D toClip(s, m_device->width(), m_device->height());
    math::float3 corners[4];

    if (s.rotation != 0.0f)
    {
        // Offsets from (x, y) in the order TL, TR, BL, BR, which must match the order of uv and
        // the corners the batcher expects.
        const float u[4] = {0.0f, width, 0.0f, width};
        const float v[4] = {0.0f, 0.0f, height, height};
        for (int i = 0; i < 4; ++i)
        {
            float X;
            float Y;
            transformCorner2D(s, x, y, u[i], v[i], &X, &Y);
            corners[i] = toClip(X, Y);
        }
        if (!cullScreen(corners, 4))
            return;
    }
    else
    {
        // Unrotated: the matrix and the pivot are not applied.
        const float X0 = x + s.tx;
        const float Y0 = y + s.ty;
        corners[0] = toClip(X0, Y0);
        corners[1] = toClip(X0 + width, Y0);
        corners[2] = toClip(X0, Y0 + height);
        corners[3] = toClip(X0 + width, Y0 + height);

        float left = corners[0].x;
        float right = corners[1].x;
        // A negative scale mirrors the quad, so the corner that was on the left now has the larger
        // x.
        if (s.sx < 0.0f)
        {
            left = corners[1].x;
            right = corners[0].x;
        }
        if (right < -1.0f || left >= 1.0f)
            return;
        // Clip y grows upwards: the upper edge has the larger value.
        float upper = corners[0].y;
        float lower = corners[2].y;
        if (s.sy < 0.0f)
        {
            upper = corners[2].y;
            lower = corners[0].y;
        }
        if (lower > 1.0f || upper <= -1.0f)
            return;
    }

    m_device->getBatcher()->render(EGL_RenderBatcher::TYPE_TEXTURED_QUADS, getShader(), corners, uv, nullptr,
                                   this, 1);
}

void EGL_Image::blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                    const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat)
{
    m_texture->blt(x, y, data, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

void EGL_Image::clear()
{
}

void EGL_Image::getData(void**, int*) const
{
}

SurfaceFormat EGL_Image::format() const
{
    return m_texture->format();
}

Texture* EGL_Image::getTexture() const
{
    return m_texture.ptr();
}

Shader* EGL_Image::getShader() const
{
    return m_texture->format().hasAlpha() ? m_device->getSpriteAlphaShader() : m_device->getSpriteShader();
}

} // namespace gr
