#ifndef GR_EGL_RENDERBATCHER_H
#define GR_EGL_RENDERBATCHER_H

#include "gr/RenderState2D.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

namespace gr
{

class Context;
class Image;
class Shader;

/**
 * Collects consecutive 2D draws (lines, coloured quads, textured quads) that
 * can share one GL draw call, and draws them together when a draw cannot
 * join, or when the device or a shader flushes the batch.
 *
 * Positions arrive in clip coordinates; colours have components 0 to 255.
 * A batch holds one kind of draw with one shader and one image under one
 * clip rectangle, one global alpha and one set of option fields of the 2D
 * render state (and, for lines, one line width).
 */
class EGL_RenderBatcher
{
public:
    enum Type
    {
        TYPE_LINES = 0,
        TYPE_COLORED_QUADS = 1,
        TYPE_TEXTURED_QUADS = 2
    };

    explicit EGL_RenderBatcher(Context* device);

    /** Frees the arrays and lets go of image and shader; a pending batch is not drawn. */
    ~EGL_RenderBatcher();

    EGL_RenderBatcher(const EGL_RenderBatcher&) = delete;
    EGL_RenderBatcher& operator=(const EGL_RenderBatcher&) = delete;

    /**
     * The entry of every 2D draw: two vertices for lines, four corners
     * (top-left, top-right, bottom-left, bottom-right) for quads; uv and
     * colours may be null. Flushes first when the draw cannot join the
     * current batch.
     */
    void render(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
                const math::float4* colours, Image* image, int lineWidth);

    /** Whether a draw with these properties may join the current batch. */
    bool isBatchable(Type type, Shader* shader, Image* image, int lineWidth, const RenderState2D& state) const;

    /** Appends a draw to the current batch. */
    void add(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
             const math::float4* colours, Image* image, int lineWidth);

    /** Draws and empties the current batch. */
    void flush();

    /** Empties the current batch without drawing it. */
    void reset();

    void enableFlushing(bool enabled);

    /** The image of the current batch (null when it has none). */
    Image* getImage() const;

    /** The shader of the current batch (null when it has none). */
    Shader* getShader() const;

    /** The kind of the current batch. */
    Type type() const                           {return m_type;}

    /** Number of vertices queued in the current batch. */
    int vertices() const                        {return m_positions.size();}

private:
    RenderState2D m_state;
    Type m_type;
    Context* m_device;
    lang::Ptr<Image> m_image;
    lang::Ptr<Shader> m_shader;
    int m_lineWidth;
    lang::Array<math::float3> m_positions;
    lang::Array<math::float2> m_uv;
    lang::Array<math::float4> m_colours;
    bool m_flushingEnabled;
};

/**
 * Whether the bounding box of the points (clip coordinates) touches the
 * screen: max x >= -1, max y >= -1, min x < 1 and min y < 1. False for
 * count <= 0.
 */
bool cullScreen(const math::float3* points, int count);

/**
 * The corner (u, v) of an item drawn at origin (x, y), turned by the
 * state's 2x2 matrix around its pivot and moved by its translation, in
 * logical pixels.
 */
inline void transformCorner2D(const RenderState2D& s, float x, float y, float u, float v, float* outX, float* outY)
{
    const float du = u - s.px;
    const float dv = v - s.py;
    *outX = x + s.px + s.tx + du * s.m00 + dv * s.m10;
    *outY = y + s.py + s.ty + du * s.m01 + dv * s.m11;
}

/**
 * Maps logical points into clip space on a logical screen of width x
 * height under the state's global scale: (X * 2sx / W - 1, Y * -2sy / H + 1,
 * 0.001). The factors are computed once per draw.
 */
class ClipMap2D
{
public:
    ClipMap2D(const RenderState2D& s, int width, int height) :
        m_ax(2.0f * s.sx / static_cast<float>(width)),
        m_ay(-2.0f * s.sy / static_cast<float>(height))
    {
    }

    math::float3 operator()(float X, float Y) const
    {
        return math::float3(X * m_ax - 1.0f, Y * m_ay + 1.0f, 0.001f);
    }

private:
    float m_ax;
    float m_ay;
};

} // namespace gr

#endif // GR_EGL_RENDERBATCHER_H
