/*
 * Turns masked sprites into clip-space triangles and draws them in batches. add() computes a
 * sprite's corners and two sets of texture coordinates and appends them to the group of its image
 * pair; render() sends each group to the device through renderGroup() and empties it. The render
 * state's transform is applied in add(), but its alpha is read in render(). The groups hold plain
 * image pointers, so the images must live until render() has run.
 */
#include "orbalune/MaskedImage.h"

#include <algorithm>
#include <cfloat>

#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/RenderState2D.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/Texture.h"
#include "gr_formats/VertexFormat.h"
#include "io/PathName.h"
#include "math/float4x4.h"

namespace orbalune
{

namespace
{

// The depth of every masked vertex (in front of the cleared depth).
const float MASK_DEPTH = 0.001f;

// Gives null for a platform without a masked shader; the constructor then leaves m_shader empty
// and render() discards what was added.
const char* shaderNameOf(gr::Context::PlatformType platform)
{
    switch (platform)
    {
    case gr::Context::PLATFORM_EGL:
    case gr::Context::PLATFORM_GL1:
        return "sprite-straightalpha";
    case gr::Context::PLATFORM_GLES2:
    case gr::Context::PLATFORM_GL2:
        return "2d-sprite-alpha-masked";
    default:
        return nullptr;
    }
}

} // namespace

MaskedImage::MaskedImage(gr::Context* device) :
    m_device(device),
    m_used(0)
{
    if (const char* name = shaderNameOf(device->platform()))
    {
        const io::PathName path(device->shaderPath(), lang::String(name));
        m_shader = device->createShader(lang::String(path.toString()), 0);
    }
}

MaskedImage::~MaskedImage()
{
}

int MaskedImage::vertices() const
{
    int count = 0;
    // Only the first m_used groups belong to this batch; later slots are empty leftovers of
    // earlier ones.
    for (int g = 0; g < m_used; ++g)
        count += m_groups[g].positions.size();
    return count;
}

// Searches the groups in use for the pair and otherwise opens the next slot, growing the array
// only when all slots are taken. With 2 in use of 3 allocated, a new pair takes slot 2. A reused
// slot must already be empty, which render() sees to. Growing may move the groups, so the
// reference is good only until the next call.
MaskedImage::Group& MaskedImage::groupOf(gr::Image* baseImage, gr::Image* maskImage)
{
    for (int g = 0; g < m_used; ++g)
    {
        if (m_groups[g].baseImage == baseImage && m_groups[g].maskImage == maskImage)
            return m_groups[g];
    }
    if (m_used == m_groups.size())
        m_groups.add(Group());
    Group& group = m_groups[m_used++];
    group.baseImage = baseImage;
    group.maskImage = maskImage;
    return group;
}

void MaskedImage::add(float x, float y, gr::Image* baseImage, game::Sprite* sprite)
{
    if (sprite == nullptr || baseImage == nullptr || sprite->getSheet() == nullptr ||
        sprite->getSheet()->getImage() == nullptr)
        return;
    const gr::RenderState2D& rs = m_device->getRenderState2D();
    const float w = static_cast<float>(m_device->width());
    const float h = static_cast<float>(m_device->height());
    const float spriteW = static_cast<float>(sprite->getWidth());
    const float spriteH = static_cast<float>(sprite->getHeight());
    const float pivotX = static_cast<float>(sprite->getPivotX());
    const float pivotY = static_cast<float>(sprite->getPivotY());

    // Corners relative to the state's pivot, rotated by its matrix.
    const float left = -rs.px;
    const float top = -rs.py;
    const float right = spriteW - rs.px;
    const float bottom = spriteH - rs.py;
    // The corners are measured from the state's pivot, so the pivot is added back after the
    // rotation. With x = 100, both pivots 10, no translation and no rotation, ox is 100 and the
    // left corner lands at 100 - 10 = 90.
    const float ox = (x - pivotX) + rs.px + rs.tx;
    const float oy = (y - pivotY) + rs.py + rs.ty;
    const float cu[4] = {left, right, left, right};     // TL, TR, BL, BR
    const float cv[4] = {top, top, bottom, bottom};
    float rx[4];
    float ry[4];
    math::float4 clip[4];
    float minX = FLT_MAX;
    float maxX = -FLT_MAX;
    float minY = FLT_MAX;
    float maxY = -FLT_MAX;
    for (int i = 0; i < 4; ++i)
    {
        rx[i] = cu[i] * rs.m00 + cv[i] * rs.m10;
        ry[i] = cu[i] * rs.m01 + cv[i] * rs.m11;
        // Pixels become clip coordinates: at scale 1 on a width of 800, pixel 0 gives -1 and pixel
        // 800 gives 1. The factor for y is negative because pixel rows run downward while clip
        // space runs upward.
        const float cx = (ox + rx[i]) * (2.0f * rs.sx / w) - 1.0f;
        const float cy = (oy + ry[i]) * (-2.0f * rs.sy / h) + 1.0f;
        clip[i] = math::float4(cx, cy, MASK_DEPTH, 1.0f);
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
    }
    // Tests the box around the rotated corners, so a turned sprite near a screen corner may be
    // kept though nothing of it shows. Leaving before groupOf() keeps sprites off screen from
    // opening empty groups.
    if (maxX < -1.0f || maxY < -1.0f || minX >= 1.0f || minY >= 1.0f)
        return;

    gr::Image* maskImage = sprite->getSheet()->getImage();
    gr::Texture* maskTexture = maskImage->getTexture();
    gr::Texture* baseTexture = baseImage->getTexture();
    if (maskTexture == nullptr || baseTexture == nullptr)
        return;
    Group& group = groupOf(baseImage, maskImage);

    const float tw = static_cast<float>(maskTexture->width());
    const float th = static_cast<float>(maskTexture->height());
    const float sheetX = static_cast<float>(sprite->getPositionInSheetX());
    const float sheetY = static_cast<float>(sprite->getPositionInSheetY());
    // Sheet texels over the texture's size: a sprite at 64, 32 wide, in a texture 256 wide runs
    // from 0.25 to 0.375.
    const float ua = sheetX * (1.0f / tw);
    const float va = sheetY * (1.0f / th);
    const float ub = (sheetX + spriteW) * (1.0f / tw);
    const float vb = (sheetY + spriteH) * (1.0f / th);

    // The base image repeats in the coordinates of add(): its texels per
    // pixel come from the picture's size over its (power-of-two) texture.
    const float iw = static_cast<float>(baseImage->width());
    const float ih = static_cast<float>(baseImage->height());
    // For a picture 256 wide that fills its texture, su is 1/256, so the pattern repeats every 256
    // units.
    const float su = 1.0f / (iw * (iw / static_cast<float>(baseTexture->width())));
    const float sv = 1.0f / (ih * (ih / static_cast<float>(baseTexture->height())));
    // This comes down to x. The state's translation is left out, so scrolling by tx and ty moves
    // the pattern along with the sprite instead of sliding it across.
    const float bx = pivotX + (x - pivotX);
    const float by = pivotY + (y - pivotY);

    const math::float4 maskUv[4] = {math::float4(ua, va, 0.0f, 0.0f), math::float4(ub, va, 0.0f, 0.0f),
                                    math::float4(ua, vb, 0.0f, 0.0f), math::float4(ub, vb, 0.0f, 0.0f)};
    // Two triangles, TL-TR-BL and BL-TR-BR, share the diagonal; the list has no index buffer, so
    // two corners are stored twice.
    static const int ORDER[6] = {0, 1, 2, 2, 1, 3};
    for (int k : ORDER)
    {
        // The three arrays grow in step: the same index in each is the same vertex, and
        // renderGroup() takes its one count from positions.
        group.positions.add(clip[k]);
        group.base.add(math::float4((rx[k] + bx) * su, (ry[k] + by) * sv, 0.0f, 0.0f));
        group.mask.add(maskUv[k]);
    }
}

// Needs a shader and at least one vertex; render() checks both before calling.
void MaskedImage::renderGroup(const Group& group)
{
    const int count = group.positions.size();
    gr::Shader* shader = m_shader;
    const int passes = shader->begin();

    gr::VertexFormat format;
    // The arrays hold float4, but a vertex carries only x, y, z and two u, v pairs; the order of
    // the pairs makes base set 0 and mask set 1.
    format.addPosition(gr::VertexFormat::V3_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    gr::Primitive* primitive = m_device->getDynamicPrimitive(gr::Primitive::TRI_LIST, format, count, 0);
    {
        // The inner block ends the lock before the primitive is drawn.
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        primitive->setVertexPositions(0, group.positions.data(), count);
        primitive->setVertexTextureCoordinates(0, 0, group.base.data(), count);
        primitive->setVertexTextureCoordinates(0, 1, group.mask.data(), count);
        primitive->setVertexRangeBegin(0);
        primitive->setVertexRangeEnd(count);
    }
    // Must come before projectionTransform() is read below.
    m_device->setOrthographicProjection();
    shader->setTexture("BASEMAP", group.baseImage->getTexture());
    shader->setTexture("BASEMAP1", group.maskImage->getTexture());
    // Read once per group at drawing time, so sprites added under different alphas all get the one
    // in force now.
    shader->setFloat("ALPHA_FACTOR", m_device->getRenderState2D().alpha);
    shader->setMatrix(gr::Shader::PARAM_PROJTM, m_device->projectionTransform());
    primitive->setShader(shader);
    // World and view stay identity because add() has already placed the vertices.
    const math::float4x4 identity(1.0f);
    shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
    shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
    gr::renderPasses(shader, primitive, passes);
}

void MaskedImage::render()
{
    for (int g = 0; g < m_used; ++g)
    {
        Group& group = m_groups[g];
        // A platform without a masked shader skips masked sprites.
        if (m_shader && group.positions.size() > 0)
            renderGroup(group);
        // Emptied even when nothing was drawn; otherwise a platform without a shader would pile up
        // vertices frame after frame. Resetting the pointers keeps none to images that may be gone
        // by the next frame.
        group.positions.clear();
        group.base.clear();
        group.mask.clear();
        group.baseImage = nullptr;
        group.maskImage = nullptr;
    }
    m_used = 0;
}

} // orbalune
