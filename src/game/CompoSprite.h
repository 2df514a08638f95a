#ifndef GAME_COMPOSPRITE_H
#define GAME_COMPOSPRITE_H

#include "game/Anchor.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

/**
 * A picture made of sprites placed at offsets from a common origin, drawn,
 * anchored and measured like one sprite. Each part holds its sprite and the
 * sprite's sheet, so a sheet released or reloaded in the registry leaves
 * the composite drawing the parts it was built from.
 */
class CompoSprite :
    public lang::Object
{
public:
    class Entry
    {
    public:
        lang::String name;
        Sprite* sprite;
        float x;
        float y;

        Entry() :
            sprite(nullptr),
            x(0),
            y(0)
        {
        }

        Entry(const lang::String& n, Sprite* s, float ax, float ay) :
            name(n),
            sprite(s),
            x(ax),
            y(ay),
            m_spriteRef(s),
            m_sheetRef(s != nullptr ? s->getSheet() : nullptr)
        {
        }

    private:
        lang::Ptr<Sprite> m_spriteRef;
        lang::Ptr<SpriteSheet> m_sheetRef;
    };

    CompoSprite();
    ~CompoSprite() override;

    /** Inserts a part at index (the reader appends) and recomputes the bounds. */
    void addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite);
    /** Removes the part at index and recomputes the bounds. */
    void removeSprite(int index);

    int getSpriteCount() const                  {return m_entries.size();}
    const Entry& getSpriteEntry(int index) const {return m_entries[index];}

    int getWidth() const                        {return m_width;}
    int getHeight() const                       {return m_height;}
    int getPivotX() const                       {return m_pivotX;}
    int getPivotY() const                       {return m_pivotY;}

    /** The box around every part, in whole pixels; all zero without parts. */
    void calculateBounds();

    /** Every part at its own size, the origin placed by the anchor. */
    void draw(gr::Context* ctx, float x, float y, Anchor anchor) const;

private:
    lang::Array<Entry> m_entries;
    int m_width;
    int m_height;
    int m_pivotX;
    int m_pivotY;
};

} // game

#endif // GAME_COMPOSPRITE_H
