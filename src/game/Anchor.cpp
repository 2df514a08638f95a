/*
 * Turns anchor words into enum values and shifts rectangles so that the chosen point lands where
 * the top-left corner was.
 */
#include "game/Anchor.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstring>

namespace game
{

void Anchor::fromString(const char* word)
{
    if (word == nullptr || word[0] == 0)
        return;
    static const char* const verticals[] = {"TOP", "VCENTER", "BOTTOM", "BASELINE", "VPIVOT"};
    static const char* const horizontals[] = {"LEFT", "HCENTER", "RIGHT", "HPIVOT"};
    // The index found is stored as the enum value, so both tables must keep the order of Vertical
    // and Horizontal.
    for (int i = 0; i < 5; ++i)
    {
        if (std::strcmp(word, verticals[i]) == 0)
        {
            vertical = i;
            return;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        if (std::strcmp(word, horizontals[i]) == 0)
        {
            horizontal = i;
            return;
        }
    }
    lang::throwError(lang::Exception(lang::Format("Invalid anchor: {0}", word)));
}

gr::Rect Anchor::offsetRect(const gr::Rect& rect, int pivotX, int pivotY) const
{
    int dx = 0;
    int dy = 0;
    switch (vertical)
    {
    case VCENTER: dy = half(rect.height()); break;
    case BOTTOM: dy = rect.height(); break;
    case BASELINE:
    case VPIVOT: dy = pivotY; break;
    // TOP, and any value outside the enum, leaves the shift at 0.
    default: break;
    }
    switch (horizontal)
    {
    case HCENTER: dx = half(rect.width()); break;
    case RIGHT: dx = rect.width(); break;
    case HPIVOT: dx = pivotX; break;
    default: break;
    }
    // Both edges move by the same amount, keeping the size: with HCENTER and width 20, left 100
    // and right 120 become 90 and 110.
    return gr::Rect(rect.left() - dx, rect.top() - dy, rect.right() - dx, rect.bottom() - dy);
}

} // game
