#ifndef GAME_ANCHOR_H
#define GAME_ANCHOR_H

#include "gr/Rect.h"

namespace game
{

/**
 * The point of a drawn sprite, composite or text that lands on the given
 * position: a vertical and a horizontal choice, passed by value.
 */
class Anchor
{
public:
    enum Vertical
    {
        TOP = 0,
        VCENTER = 1,
        BOTTOM = 2,
        BASELINE = 3,
        VPIVOT = 4
    };

    enum Horizontal
    {
        LEFT = 0,
        HCENTER = 1,
        RIGHT = 2,
        HPIVOT = 3
    };

    int vertical;
    int horizontal;

    Anchor() :
        vertical(TOP),
        horizontal(LEFT)
    {
    }

    Anchor(int v, int h) :
        vertical(v),
        horizontal(h)
    {
    }

    /**
     * Sets the field a word names ("TOP", "VCENTER", "BOTTOM", "BASELINE",
     * "VPIVOT", "LEFT", "HCENTER", "RIGHT", "HPIVOT"; exact case); a null or
     * empty word changes nothing; any other word throws lang::Exception
     * "Invalid anchor: {0}".
     */
    void fromString(const char* word);

    /** The rectangle moved so that the anchored point lands on its top-left corner. */
    gr::Rect offsetRect(const gr::Rect& rect, int pivotX, int pivotY) const;

    /** Changes nothing. */
    void offset(int& x, int& y, int, int, int) const
    {
        (void)x;
        (void)y;
    }

    /** Integer half as the drawing code takes it: an arithmetic shift right by one (7 gives 3, -7 gives -4). */
    static int half(int value)
    {
        return value >> 1;
    }
};

} // game

#endif // GAME_ANCHOR_H
