/*
 * Turns a pixel rectangle of a sheet's picture into texture coordinates once, at construction, and
 * passes each draw back to the sheet, which applies the anchor. The coordinates are not recomputed
 * later, so the sheet's image has to be in place before its sprites are made.
 */
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Image.h"
#include "gr/Texture.h"

namespace game
{

Sprite::Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY) :
    m_sheet(sheet),
    m_x(static_cast<std::int16_t>(x)),
    m_y(static_cast<std::int16_t>(y)),
    m_width(static_cast<std::int16_t>(width)),
    m_height(static_cast<std::int16_t>(height)),
    m_pivotX(static_cast<std::int16_t>(pivotX)),
    m_pivotY(static_cast<std::int16_t>(pivotY)),
    m_hasUV(false)
{
    gr::Image* image = sheet != nullptr ? sheet->getImage() : nullptr;
    gr::Texture* texture = image != nullptr ? image->getTexture() : nullptr;
    if (texture != nullptr && texture->width() > 0 && texture->height() > 0)
    {
        const float w = static_cast<float>(texture->width());
        const float h = static_cast<float>(texture->height());
        // The float divisor keeps the fraction. In a 256 x 128 texture, a 32 x 16 sprite at (64,
        // 32) gets left 0.25, right 0.375, top 0.25 and bottom 0.375.
        const float left = m_x / w;
        const float right = (m_x + m_width) / w;
        const float top = m_y / h;
        const float bottom = (m_y + m_height) / h;
        m_uv[0] = math::float2(left, top);
        m_uv[1] = math::float2(right, top);
        m_uv[2] = math::float2(left, bottom);
        m_uv[3] = math::float2(right, bottom);
        m_hasUV = true;
    }
}

Sprite::~Sprite()
{
}

void Sprite::draw(gr::Context* ctx, float x, float y, Anchor anchor) const
{
    m_sheet->drawSprite(ctx, this, x, y, m_width, m_height, anchor);
}

void Sprite::draw(gr::Context* ctx, float x, float y, float w, float h, Anchor anchor) const
{
    m_sheet->drawSprite(ctx, this, x, y, w, h, anchor);
}

} // game
