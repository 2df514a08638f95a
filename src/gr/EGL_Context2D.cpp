// The 2D drawing operations of the device: corners are transformed with the
// 2D render state on the CPU straight into clip coordinates, draws wholly
// off screen are dropped, and the rest go to the 2D batcher.
#include "gr/EGL_Context.h"
#include "gr/EGL_RenderBatcher.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"
#include <cmath>

namespace gr
{

namespace
{

/** The four corners (TL, TR, BL, BR) of a w x h item at (x, y) in logical pixels. */
void rectCorners(const RenderState2D& s, int x, int y, int w, int h, float* X, float* Y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    transformCorner2D(s, fx, fy, 0.0f, 0.0f, &X[0], &Y[0]);
    transformCorner2D(s, fx, fy, fw, 0.0f, &X[1], &Y[1]);
    transformCorner2D(s, fx, fy, 0.0f, fh, &X[2], &Y[2]);
    transformCorner2D(s, fx, fy, fw, fh, &X[3], &Y[3]);
}

/**
 * The corners (TL, TR, BL, BR) of a w x h rectangle at (x, y) in logical
 * pixels (X, Y) and in clip space, on a screen of the given size; false
 * when the rectangle lies wholly off screen.
 */
bool visibleRectCorners(const RenderState2D& s, int screenWidth, int screenHeight, int x, int y, int w, int h,
                        float* X, float* Y, math::float3* corners)
{
    rectCorners(s, x, y, w, h, X, Y);
    const ClipMap2D toClip(s, screenWidth, screenHeight);
    for (int i = 0; i < 4; ++i)
        corners[i] = toClip(X[i], Y[i]);
    return cullScreen(corners, 4);
}

/** The colour as four components from 0 to 255; the alpha from 0 to 1 in *alpha. */
math::float4 colour255(unsigned colour, float* alpha)
{
    float rgba[4];
    EGL_Context::getColorF(static_cast<int>(colour), rgba);
    *alpha = rgba[3];
    return math::float4(rgba[0] * 255.0f, rgba[1] * 255.0f, rgba[2] * 255.0f, rgba[3] * 255.0f);
}

} // namespace

void EGL_Context::fillRect2D(unsigned colour, int x, int y, int width, int height)
{
    const RenderState2D& s = m_renderState2D;
    float X[4];
    float Y[4];
    math::float3 corners[4];
    if (!visibleRectCorners(s, this->width(), this->height(), x, y, width, height, X, Y, corners))
        return;

    float alpha;
    const math::float4 c = colour255(colour, &alpha);
    const math::float4 colours[4] = {c, c, c, c};
    Shader* shader = (alpha != 1.0f || s.alpha != 1.0f) ? getPlainAlphaShader() : getPlainShader();
    m_batcher->render(EGL_RenderBatcher::TYPE_COLORED_QUADS, shader, corners, nullptr, colours, nullptr, 1);
}

void EGL_Context::drawLine2D(unsigned colour, int x0, int y0, int x1, int y1, int width)
{
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    if (dx == 0 && dy == 0)
        return;

    const RenderState2D& s = m_renderState2D;
    const float fx = static_cast<float>(x0);
    const float fy = static_cast<float>(y0);
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    float X[2];
    float Y[2];
    transformCorner2D(s, fx, fy, 0.0f, 0.0f, &X[0], &Y[0]);
    transformCorner2D(s, fx, fy, fdx, fdy, &X[1], &Y[1]);
    const ClipMap2D toClip(s, this->width(), this->height());
    math::float3 ends[2];
    for (int i = 0; i < 2; ++i)
        ends[i] = toClip(X[i], Y[i]);
    if (!cullScreen(ends, 2))
        return;

    float alpha;
    const math::float4 c = colour255(colour, &alpha);
    const math::float4 colours[2] = {c, c};

    // A horizontal line is thickened by the vertical scale, a vertical one
    // by the horizontal scale.
    const float length = std::sqrt(fdx * fdx + fdy * fdy);
    const float nx = fdx / length;
    const float ny = fdy / length;
    const float fw = static_cast<float>(width);
    int w = static_cast<int>(s.sy * fw * nx * nx + s.sx * fw * ny * ny);
    if (w < 1)
        w = 1;

    Shader* shader = (alpha != 1.0f || s.alpha != 1.0f) ? getPlainAlphaShader() : getPlainShader();
    m_batcher->render(EGL_RenderBatcher::TYPE_LINES, shader, ends, nullptr, colours, nullptr, w);
}

void EGL_Context::texturizeRect2D(Image* image, const math::float4& scaleBias, int x, int y, int width, int height)
{
    if (image == nullptr)
        return;
    const RenderState2D& s = m_renderState2D;
    float X[4];
    float Y[4];
    math::float3 corners[4];
    if (!visibleRectCorners(s, this->width(), this->height(), x, y, width, height, X, Y, corners))
        return;

    // The pattern is anchored to the logical screen, not to the rectangle.
    Texture* texture = image->getTexture();
    const float iw = static_cast<float>(image->width());
    const float ih = static_cast<float>(image->height());
    const float tw = texture != nullptr ? static_cast<float>(texture->width()) : iw;
    const float th = texture != nullptr ? static_cast<float>(texture->height()) : ih;
    const float du = (iw / tw) * scaleBias.x;
    const float dv = (ih / th) * scaleBias.y;
    math::float2 uv[4];
    for (int i = 0; i < 4; ++i)
        uv[i] = math::float2((X[i] + scaleBias.z) / du, (Y[i] + scaleBias.w) / dv);

    m_batcher->render(EGL_RenderBatcher::TYPE_TEXTURED_QUADS, image->getShader(), corners, uv, nullptr, image, 1);
}

} // namespace gr
