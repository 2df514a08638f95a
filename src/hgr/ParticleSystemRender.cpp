// The platform renderers of the particle systems: one quad per live
// particle, built in camera space from the camera's cached view transform.
#include "hgr/Camera.h"
#include "hgr/ParticleSystem.h"
#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr_formats/VertexFormat.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace hgr
{

namespace
{

/** The nearest a particle may come to the camera beyond the front plane. */
const float FRONT_MARGIN = 0.00001f;
/** The smallest w of a projected point that is divided by. */
const float MIN_W = 1e-9f;
/** The most particles an indexed primitive can address with 16-bit indices (6 per particle). */
const int MAX_INDEXED_PARTICLES = 65535 / 6;

/** A channel 0 ... 1 as a byte; NaN gives 0. */
unsigned channel(float value)
{
    const float v = value * 255.0f;
    // Negated so that NaN, which fails every comparison, takes this branch; converting it to
    // unsigned below would be undefined.
    if (!(v > 0.0f))
        return 0u;
    if (v >= 255.0f)
        return 255u;
    return static_cast<unsigned>(v);
}

// Alpha goes in the top byte, then x, y and z down to the lowest: alpha 1 with colour (1, 0.5, 0)
// gives 0xFFFF7F00.
std::uint32_t packColor(const ParticleSystem::Particle& p)
{
    return (channel(p.alpha) << 24) | (channel(p.color.x) << 16) | (channel(p.color.y) << 8) | channel(p.color.z);
}

/** One particle's quad: corners top-left, top-right, bottom-right, bottom-left. */
class Quad
{
public:
    math::float3 centre;
    math::float3 corners[4];
    std::uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};

/** The roll of world up against the camera's y axis, in the view plane. */
float worldUpRoll(const math::float3x4& view)
{
    const math::float3 up = view.rotate(math::float3(0.0f, 1.0f, 0.0f));
    const float len = std::sqrt(up.x * up.x + up.y * up.y);
    // Looking straight along world y leaves up without a direction in the view plane. No roll is
    // used then, which also avoids dividing by zero.
    if (!(len > 1e-6f))
        return 0.0f;
    float c = up.y / len;
    // Rounding can leave the quotient just outside -1 ... 1, where acos gives NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const float angle = std::acos(c);
    // acos only covers 0 ... pi, so the side comes from the sign of x. An up of (1, 0) gives pi/2,
    // and buildQuads then turns the quad's top towards (1, 0) too.
    return up.x < 0.0f ? -angle : angle;
}

/**
 * Builds the quad of every live particle in front of the camera, in camera
 * space, and hands each to emit (which may stop the walk by returning
 * false).
 */
template <class Emit>
void buildQuads(const ParticleSystem& system, Camera* camera, Emit emit)
{
    const ParticleSystem::Description& d = *system.description();
    // Read from the camera's cache, so the view must be cached before rendering.
    const math::float3x4& view = camera->cachedViewTransform();
    const float front = camera->front() + FRONT_MARGIN;
    const float roll = d.textureView == ParticleSystem::VIEW_WORLDUP ? worldUpRoll(view) : 0.0f;
    const lang::Array<ParticleSystem::Emission>& emissions = system.emissions();
    for (int e = 0; e < emissions.size(); ++e)
    {
        const lang::Array<ParticleSystem::Particle>& list = emissions[e].particles;
        for (int i = 0; i < list.size(); ++i)
        {
            const ParticleSystem::Particle& p = list[i];
            Quad q;
            q.centre = view.transform(p.position);
            // Only the centre's depth is tested, so corners may still lie nearer than the front
            // plane. The negated form also skips a particle whose depth is NaN.
            if (!(q.centre.z >= front))
                continue;
            const float hs = 0.5f * p.size;
            math::float3 right;
            math::float3 up;
            if (p.elasticity != 0.0f)
            {
                // Stretched along the velocity, half a size wide across it.
                const math::float3 vel = view.rotate(p.velocity) * p.elasticity;
                // Measures only the part of the velocity in the view plane. For vel (3, 4, 0) and
                // size 2, hs is 1 and right becomes (0.8, -0.6, 0), perpendicular to vel.
                const float len = std::sqrt(vel.x * vel.x + vel.y * vel.y);
                // Motion straight towards or away from the camera has no direction in the view
                // plane; the camera's x axis is used instead.
                right = len > 0.0f ? math::float3(vel.y / len * hs, -vel.x / len * hs, 0.0f)
                                   : math::float3(hs, 0.0f, 0.0f);
                // The velocity alone sets the length: the quad reaches one vel to each side of the
                // centre, whatever the particle's size.
                up = vel;
            }
            else if (d.particleAlignedToUserNormal)
            {
                right = view.rotate(p.alignmentBasis.getColumn(0)) * hs;
                up = view.rotate(p.alignmentBasis.getColumn(1)) * hs;
            }
            else
            {
                const float angle = p.rotation + roll;
                if (angle == 0.0f)
                {
                    right = math::float3(hs, 0.0f, 0.0f);
                    up = math::float3(0.0f, hs, 0.0f);
                }
                else
                {
                    const float c = std::cos(angle) * hs;
                    const float s = std::sin(angle) * hs;
                    right = math::float3(c, -s, 0.0f);
                    up = math::float3(s, c, 0.0f);
                }
            }
            // Both renderers build their triangles from corners 0, 1, 2 and 0, 2, 3 and pair them
            // with texture coordinates by position, so this order must stay.
            q.corners[0] = q.centre - right + up;
            q.corners[1] = q.centre + right + up;
            q.corners[2] = q.centre + right - up;
            q.corners[3] = q.centre - right - up;
            q.color = packColor(p);
            d.getFrameOffset(p.frame, &q.u, &q.v);
            if (!emit(q))
                return;
        }
    }
}

/** p projected and divided by w; false when w is too small to divide by. */
bool project(const math::float4x4& projection, const math::float3& p, math::float4* out)
{
    const math::float4 h = projection.transform(math::float4(p, 1.0f));
    // With a perspective projection, a w at or below zero belongs to a point level with the camera
    // or behind it, and dividing by it would mirror the point or blow it up. NaN is refused as
    // well.
    if (!(h.w > MIN_W))
        return false;
    const float inv = 1.0f / h.w;
    *out = math::float4(h.x * inv, h.y * inv, h.z * inv, 1.0f);
    return true;
}

// Draws with the matrices that suit how far the vertices are already transformed: renderProjected
// has the projection replaced, renderN3D the world and view transforms. They are set after begin
// and before the passes are rendered.
void drawPasses(gr::Context* context, gr::Primitive* primitive, gr::Shader* shader, bool identityProjection,
                bool identityModelView)
{
    primitive->setShader(shader);
    const int passes = shader->begin();
    const math::float4x4 identity(1.0f);
    // The positions are projected already. Where the projection parameter
    // is the device's own projection, it is put back afterwards, so that
    // what is drawn next is projected as before.
    const math::float4x4 projection = context->projectionTransform();
    // The saved projection is a copy and not a reference, so it keeps the old matrix even if
    // setting the parameter changes the context's own.
    if (identityProjection)
        shader->setMatrix(gr::Shader::PARAM_PROJTM, identity);
    if (identityModelView)
    {
        // The quads are in camera space already, so world and view must leave them unchanged.
        shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
        shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
    }
    gr::renderPasses(shader, primitive, passes);
    if (identityProjection)
        shader->setMatrix(gr::Shader::PARAM_PROJTM, projection);
}

/**
 * The projected renderers (platforms 0 and 5): six vertices a particle,
 * position already divided by w, one packed colour, the frame's texture
 * coordinates. positionType says which position component is written.
 */
void renderProjected(ParticleSystem& system, gr::Primitive* primitive, gr::Context* context, Camera* camera,
                     gr::VertexFormat::DataType positionType)
{
    const ParticleSystem::Description& d = *system.description();
    const math::float4x4& projection = context->projectionTransform();
    const float s = d.frameScale;
    const int capacity = primitive->vertices();
    int written = 0;
    {
        // The block ends the lock before the primitive is drawn; the early return inside it ends
        // the lock too.
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        unsigned char* pos = nullptr;
        unsigned char* col = nullptr;
        unsigned char* tex = nullptr;
        int posStride = 0;
        int colStride = 0;
        int texStride = 0;
        primitive->getVertexDataPtr(positionType, &pos, &posStride);
        primitive->getVertexDataPtr(gr::VertexFormat::DT_DIFFUSE, &col, &colStride);
        primitive->getVertexDataPtr(gr::VertexFormat::DT_TEX0, &tex, &texStride);
        if (pos == nullptr || col == nullptr || tex == nullptr)
            return;
        buildQuads(system, camera, [&](const Quad& q) {
            // written counts vertices, and a quad goes in whole or not at all: with room for 20,
            // the fourth particle would need 24 and stops the walk.
            if (written + 6 > capacity)
                return false;
            math::float4 centre;
            math::float4 c[4];
            // The projected centre serves only as a test. If it or a corner cannot be divided, the
            // particle is dropped and true moves on to the next, which takes the same slot since
            // written has not grown.
            if (!project(projection, q.centre, &centre))
                return true;
            for (int k = 0; k < 4; ++k)
            {
                if (!project(projection, q.corners[k], &c[k]))
                    return true;
            }
            // Two triangles share the diagonal from top-left to bottom-right. uv follows the same
            // corner order: with u 0.25, v 0 and s 0.25, the bottom-right corner gets (0.5, 0.25).
            const math::float4* corners[6] = {&c[0], &c[1], &c[2], &c[0], &c[2], &c[3]};
            const float uv[6][2] = {{q.u, q.v}, {q.u + s, q.v}, {q.u + s, q.v + s},
                                    {q.u, q.v}, {q.u + s, q.v + s}, {q.u, q.v + s}};
            for (int k = 0; k < 6; ++k)
            {
                const int vtx = written + k;
                std::memcpy(pos + vtx * posStride, corners[k], sizeof(math::float4));
                std::memcpy(col + vtx * colStride, &q.color, sizeof(std::uint32_t));
                std::memcpy(tex + vtx * texStride, uv[k], 2 * sizeof(float));
            }
            written += 6;
            return true;
        });
    }
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(written);
    if (written > 0)
        drawPasses(context, primitive, d.shader, true, false);
}

} // namespace

// Keeps one primitive in m_primitive and replaces it only when the format differs or the live
// particles no longer fit. Because slots caps the size, the callers still check the capacity while
// writing.
gr::Primitive* ParticleSystem::getPrimitive(gr::Context* context, const gr::VertexFormat& format,
                                            int verticesPerParticle, int indicesPerParticle, bool dynamic)
{
    const Description& d = *m_description;
    // Multiplied as long long, since the product of two ints may not fit an int; a negative
    // setting counts as no slots.
    long long slots = static_cast<long long>(d.systemMaxEmissions > 0 ? d.systemMaxEmissions : 0) *
                      (d.emissionMaxParticles > 0 ? d.emissionMaxParticles : 0);
    if (indicesPerParticle > 0 && slots > MAX_INDEXED_PARTICLES)
        slots = MAX_INDEXED_PARTICLES;
    long long needed = particles();
    if (needed > slots)
        needed = slots;
    if (m_primitive != nullptr && m_primitive->vertexFormat() == format &&
        m_primitive->vertices() >= needed * verticesPerParticle)
        return m_primitive;

    // Sized for every slot up to a bound; beyond it, for the live particles
    // with room to grow.
    long long room = slots < RESERVED_PARTICLES ? slots : RESERVED_PARTICLES;
    // A primitive that became too small is doubled, so a slowly growing system does not need a new
    // one each time: 600 vertices at 6 each held 100 particles, and the next has room for 200 if
    // slots allows it.
    if (m_primitive != nullptr && m_primitive->vertexFormat() == format)
        room = 2 * (m_primitive->vertices() / verticesPerParticle);
    if (room < needed)
        room = needed;
    if (room > slots)
        room = slots;
    if (room < 1)
        room = 1;
    const int vertices = static_cast<int>(room * verticesPerParticle);
    const int indices = static_cast<int>(room * indicesPerParticle);
    if (dynamic)
        m_primitive = context->getDynamicPrimitive(gr::Primitive::TRI_LIST, format, vertices, indices);
    else
        m_primitive = context->createPrimitive(gr::Primitive::TRI_LIST, format, vertices, indices,
                                               static_cast<gr::Context::UsageFlags>(2));
    return m_primitive;
}

// Writes projected vertices as ordinary positions, which is why drawPasses sets the projection to
// identity. Without a camera or shader it returns before a primitive is obtained.
void ParticleSystem::renderGLES2(gr::Context* context, Camera* camera)
{
    if (camera == nullptr || m_description->shader == nullptr)
        return;
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V4_32)
        .addDiffuse(gr::VertexFormat::V4_8)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    gr::Primitive* primitive = getPrimitive(context, format, 6, 0, true);
    renderProjected(*this, primitive, context, camera, gr::VertexFormat::DT_POSITION);
}

// Takes the same path as renderGLES2, but the format declares the position as transformed, so
// renderProjected must be given the matching component, DT_POSITIONT.
void ParticleSystem::renderDX(gr::Context* context, Camera* camera)
{
    if (camera == nullptr || m_description->shader == nullptr)
        return;
    gr::VertexFormat format;
    format.addTransformedPosition(gr::VertexFormat::V4_32)
        .addDiffuse(gr::VertexFormat::V4_8)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    gr::Primitive* primitive = getPrimitive(context, format, 6, 0, true);
    renderProjected(*this, primitive, context, camera, gr::VertexFormat::DT_POSITIONT);
}

// Leaves the projection to the device: quads are stored in camera space as four vertices and six
// indices. The format has no colour, so the packed colour is not used here.
void ParticleSystem::renderN3D(gr::Context* context, Camera* camera)
{
    if (camera == nullptr || m_description->shader == nullptr)
        return;
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_16).addTextureCoordinate(gr::VertexFormat::V2_16);
    gr::Primitive* primitive = getPrimitive(context, format, 4, 6, false);
    const Description& d = *m_description;
    const float s = d.frameScale;
    const int capacity = primitive->vertices() / 4;
    int count = 0;
    {
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        buildQuads(*this, camera, [&](const Quad& q) {
            if (count >= capacity)
                return false;
            math::float4 positions[4];
            for (int k = 0; k < 4; ++k)
                positions[k] = math::float4(q.corners[k], 1.0f);
            const math::float4 uv[4] = {math::float4(q.u, q.v, 0.0f, 0.0f), math::float4(q.u + s, q.v, 0.0f, 0.0f),
                                        math::float4(q.u + s, q.v + s, 0.0f, 0.0f),
                                        math::float4(q.u, q.v + s, 0.0f, 0.0f)};
            // The third particle, count 2, starts at vertex 8; its indices 8, 9, 10, 8, 10, 11 go
            // in from position 12.
            const int base = 4 * count;
            const int indices[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            primitive->setVertexPositions(base, positions, 4);
            primitive->setVertexTextureCoordinates(base, 0, uv, 4);
            primitive->setIndices(6 * count, indices, 6);
            ++count;
            return true;
        });
    }
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(4 * count);
    primitive->setIndexRangeBegin(0);
    primitive->setIndexRangeEnd(6 * count);
    if (count > 0)
        drawPasses(context, primitive, d.shader, false, true);
}

} // hgr
