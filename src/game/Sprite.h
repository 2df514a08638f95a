#ifndef GAME_SPRITE_H
#define GAME_SPRITE_H

#include "game/Anchor.h"
#include "lang/Object.h"
#include "math/float2.h"

#include <cstdint>

namespace gr
{
class Context;
}

namespace game
{

class SpriteSheet;

/**
 * One named rectangle of a sheet's image with a pivot measured from its
 * top-left corner. The sprite points back at its sheet without holding it;
 * whoever keeps a sprite keeps its sheet too.
 */
class Sprite :
    public lang::Object
{
public:
    /**
     * Stores the values as 16-bit integers; texture coordinates of the four
     * corners are computed now when the sheet's image has a texture.
     */
    Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY);
    ~Sprite() override;

    SpriteSheet* getSheet() const               {return m_sheet;}
    int getWidth() const                        {return m_width;}
    int getHeight() const                       {return m_height;}
    int getPivotX() const                       {return m_pivotX;}
    int getPivotY() const                       {return m_pivotY;}
    int getPositionInSheetX() const             {return m_x;}
    int getPositionInSheetY() const             {return m_y;}

    /** Texture coordinates: top-left, top-right, bottom-left, bottom-right. */
    const math::float2* getTextureCoordinates() const {return m_uv;}
    bool hasTextureCoordinates() const          {return m_hasUV;}

    /** At its own size, through the sheet. */
    void draw(gr::Context* ctx, float x, float y, Anchor anchor) const;
    /** Stretched to w x h, through the sheet. */
    void draw(gr::Context* ctx, float x, float y, float w, float h, Anchor anchor) const;

private:
    SpriteSheet* m_sheet;
    std::int16_t m_x;
    std::int16_t m_y;
    std::int16_t m_width;
    std::int16_t m_height;
    std::int16_t m_pivotX;
    std::int16_t m_pivotY;
    math::float2 m_uv[4];
    bool m_hasUV;
};

} // game

#endif // GAME_SPRITE_H
