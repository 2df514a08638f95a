/*
 * Collects 2D lines and quads that share the same drawing settings and draws them with one dynamic
 * primitive. render compares each item with the settings of the current batch, flushes when they
 * differ and then queues the item. The first item in an empty batch fixes its type, shader, image,
 * 2D state and line width. flush draws with these saved settings, not the device's current ones,
 * and empties the queue.
 */
#include "gr/EGL_RenderBatcher.h"
#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/Texture.h"
#include "gr_formats/VertexFormat.h"
#include "math/float4x4.h"

namespace gr
{

namespace
{

/** Corner order of the two triangles of a quad: TL, TR, BL and BL, TR, BR. */
const int s_quadCorners[6] = {0, 1, 2, 2, 1, 3};

} // namespace

// Returns true when the points' bounding box meets the screen, so true means "draw". It tests the
// box and not single points, since a quad from x = -3 to 5 covers the screen with no corner
// inside. A rotated quad that misses the screen may still pass because its box is larger.
bool cullScreen(const math::float3* points, int count)
{
    if (count <= 0)
        return false;
    float minX = points[0].x;
    float maxX = points[0].x;
    float minY = points[0].y;
    float maxY = points[0].y;
    for (int i = 1; i < count; ++i)
    {
        const math::float3& p = points[i];
        if (p.x < minX)
            minX = p.x;
        if (p.x > maxX)
            maxX = p.x;
        if (p.y < minY)
            minY = p.y;
        if (p.y > maxY)
            maxY = p.y;
    }
    return maxX >= -1.0f && maxY >= -1.0f && minX < 1.0f && minY < 1.0f;
}

EGL_RenderBatcher::EGL_RenderBatcher(Context* device) :
    m_type(TYPE_TEXTURED_QUADS),
    m_device(device),
    m_lineWidth(1),
    m_flushingEnabled(true)
{
}

EGL_RenderBatcher::~EGL_RenderBatcher()
{
}

void EGL_RenderBatcher::render(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
                               const math::float4* colours, Image* image, int lineWidth)
{
    // Counts quads as they are queued; flush counts the batches, so the two show how well batching
    // works.
    if (type == TYPE_TEXTURED_QUADS)
        ++m_device->statistics().texturedQuads;
    if (!isBatchable(type, shader, image, lineWidth, m_device->getRenderState2D()))
        flush();
    add(type, shader, positions, uv, colours, image, lineWidth);
}

bool EGL_RenderBatcher::isBatchable(Type type, Shader* shader, Image* image, int lineWidth,
                                    const RenderState2D& state) const
{
    // An empty batch has no settings yet, so anything fits.
    if (m_positions.size() == 0)
        return true;
    if (type != m_type)
        return false;
    if (type == TYPE_LINES && lineWidth != m_lineWidth)
        return false;
    if (image != m_image.ptr())
        return false;
    // The shader decides blending: an opaque rectangle must not be drawn
    // with the blending shader of a translucent one before it, nor the
    // reverse, so a change of shader ends the batch.
    if (shader != m_shader.ptr())
        return false;
    // Rotation and offset are not compared, because EGL_Image has already applied them to the
    // corners. Quads placed differently can therefore share a batch.
    return state.clip == m_state.clip &&
           state.option0 == m_state.option0 &&
           state.option1 == m_state.option1 &&
           state.option2 == m_state.option2 &&
           state.option3 == m_state.option3 &&
           state.option4 == m_state.option4 &&
           state.option5 == m_state.option5 &&
           state.alpha == m_state.alpha;
}

void EGL_RenderBatcher::add(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
                            const math::float4* colours, Image* image, int lineWidth)
{
    if (m_positions.size() == 0)
    {
        m_type = type;
        m_shader = shader;
        m_image = image;
        m_state = m_device->getRenderState2D();
        m_lineWidth = lineWidth;
    }

    if (type == TYPE_LINES)
    {
        for (int i = 0; i < 2; ++i)
        {
            m_positions.add(positions[i]);
            if (uv != nullptr)
                m_uv.add(uv[i]);
            if (colours != nullptr)
                m_colours.add(colours[i]);
        }
    }
    else
    {
        // Expands four corners into two separate triangles, so no index data is needed and 10
        // quads become 60 vertices.
        for (int i = 0; i < 6; ++i)
        {
            const int c = s_quadCorners[i];
            m_positions.add(positions[c]);
            if (uv != nullptr)
                m_uv.add(uv[c]);
            if (colours != nullptr)
                m_colours.add(colours[c]);
        }
    }
}

void EGL_RenderBatcher::flush()
{
    if (!m_flushingEnabled || (m_image.ptr() == nullptr && m_shader.ptr() == nullptr))
        return;
    Shader* shader = m_shader.ptr() != nullptr ? m_shader.ptr() : m_image->getShader();
    if (shader == nullptr)
    {
        // Nothing to draw the vertices with: drop them rather than let the
        // batch grow without end.
        reset();
        return;
    }
    if (m_type == TYPE_TEXTURED_QUADS)
        ++m_device->statistics().texturedBatches;

    // Calls below that lead back to flush now return at its first test instead of drawing the
    // half-processed batch again.
    m_flushingEnabled = false;

    const int count = m_positions.size();
    const bool hasUv = m_uv.size() > 0;
    const bool hasColours = m_colours.size() > 0;

    VertexFormat format;
    format.addPosition(VertexFormat::V3_32);
    if (hasUv)
        format.addTextureCoordinate(VertexFormat::V2_32);
    if (hasColours)
        format.addDiffuse(VertexFormat::V4_8);

    // The vertices are already expanded, so the primitive is requested with no indices.
    Primitive* prim = m_device->getDynamicPrimitive(
        m_type == TYPE_LINES ? Primitive::LINE_LIST : Primitive::TRI_LIST, format, count, 0);
    {
        // The inner block ends the lock before drawing, since a primitive may hand its data to GL
        // only at unlock.
        ContextObject::Lock lock(prim, ContextObject::LOCK_WRITE);
        prim->setVertexData(VertexFormat::DT_POSITION, 0, m_positions.data(), VertexFormat::V3_32, count);
        if (hasUv)
            prim->setVertexData(VertexFormat::DT_TEX0, 0, m_uv.data(), VertexFormat::V2_32, m_uv.size());
        // Colours are queued as four floats and converted to the 8-bit format declared above.
        if (hasColours)
            prim->setVertexData(VertexFormat::DT_DIFFUSE, 0, m_colours.data(), VertexFormat::V4_32,
                                m_colours.size());
        prim->setVertexRangeBegin(0);
        prim->setVertexRangeEnd(count);
    }

    // Uses the clip rectangle saved with the batch, as the device's 2D state may have changed
    // since.
    m_device->setClipRect(m_state.clip);
    m_device->setOrthographicProjection();

    if (m_type == TYPE_LINES)
        shader->setFloat("LINE_WIDTH", static_cast<float>(m_lineWidth));
    shader->setFloat("ALPHA_FACTOR", m_state.alpha);
    if (m_image.ptr() != nullptr)
        shader->setTexture("BASEMAP", m_image->getTexture());

    prim->setShader(shader);
    const int passes = shader->begin();
    // The queued corners are already in clip coordinates, so world and view must not move them.
    const math::float4x4 identity(1.0f);
    shader->setMatrix(Shader::PARAM_WORLDTM, identity);
    shader->setMatrix(Shader::PARAM_VIEWTM, identity);
    renderPasses(shader, prim, passes);

    reset();
    m_flushingEnabled = true;
}

void EGL_RenderBatcher::reset()
{
    // Letting go of the image or shader may destroy it, and an image's destructor can call flush.
    // Flushing is therefore off meanwhile. The old value is restored because flush calls this
    // while it is already off.
    const bool wasEnabled = m_flushingEnabled;
    m_flushingEnabled = false;
    m_positions.resize(0);
    m_uv.resize(0);
    m_colours.resize(0);
    m_image = nullptr;
    m_shader = nullptr;
    m_flushingEnabled = wasEnabled;
}

// While flushing is off, flush returns at once and the queued vertices stay.
void EGL_RenderBatcher::enableFlushing(bool enabled)
{
    m_flushingEnabled = enabled;
}

Image* EGL_RenderBatcher::getImage() const
{
    return m_image.ptr();
}

Shader* EGL_RenderBatcher::getShader() const
{
    return m_shader.ptr();
}

} // namespace gr
