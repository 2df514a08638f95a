/*
 * Keeps a list of placed sprites together with the box around them, and draws them as one picture.
 * The box is stored as a size and a pivot, the pivot being the distance from the box's top left
 * corner to the common origin. Adding and removing parts keeps it up to date, and draw() uses it
 * to turn an anchor into a position for the origin.
 */
#include "game/CompoSprite.h"
#include "game/SpriteProvider.h"

#include "lang/Math.h"

#include <algorithm>

namespace game
{

SpriteProvider::~SpriteProvider()
{
}

CompoSprite::CompoSprite() :
    m_width(0),
    m_height(0),
    m_pivotX(0),
    m_pivotY(0)
{
}

CompoSprite::~CompoSprite()
{
}

// The sprite must not be null, since its pivot and size are read for the box.
void CompoSprite::addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite)
{
    // The first part takes the full calculation: widening the all-zero box of an empty composite
    // would wrongly draw the origin into it.
    const bool appended = index == m_entries.size() && index > 0;
    m_entries.add(index, Entry(name, sprite, x, y));
    if (!appended)
    {
        calculateBounds();
        return;
    }
    // An appended part only widens the box: no walk over the earlier parts,
    // so reading a composite stays linear in its parts.
    const int left = lang::Math::toInt32(x) - sprite->getPivotX();
    const int top = lang::Math::toInt32(y) - sprite->getPivotY();
    // The stored pivot and size are turned back into edges. Width 10 and pivot 5 span -5 to 5; a
    // part from 3 to 11 widens that to -5 to 11, so the width becomes 16 and the pivot stays 5.
    const int minX = std::min(-m_pivotX, left);
    const int minY = std::min(-m_pivotY, top);
    const int maxX = std::max(m_width - m_pivotX, left + sprite->getWidth());
    const int maxY = std::max(m_height - m_pivotY, top + sprite->getHeight());
    m_width = maxX - minX;
    m_height = maxY - minY;
    m_pivotX = -minX;
    m_pivotY = -minY;
}

void CompoSprite::removeSprite(int index)
{
    // Removal can shrink the box, which only a walk over the remaining parts can tell.
    m_entries.remove(index);
    calculateBounds();
}

void CompoSprite::calculateBounds()
{
    if (m_entries.size() == 0)
    {
        m_width = m_height = m_pivotX = m_pivotY = 0;
        return;
    }
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    for (int i = 0; i < m_entries.size(); ++i)
    {
        const Entry& e = m_entries[i];
        const int left = lang::Math::toInt32(e.x) - e.sprite->getPivotX();
        const int top = lang::Math::toInt32(e.y) - e.sprite->getPivotY();
        const int right = left + e.sprite->getWidth();
        const int bottom = top + e.sprite->getHeight();
        if (i == 0)
        {
            minX = left;
            minY = top;
            maxX = right;
            maxY = bottom;
        }
        minX = std::min(minX, left);
        minY = std::min(minY, top);
        maxX = std::max(maxX, right);
        maxY = std::max(maxY, bottom);
    }
    m_width = maxX - minX;
    m_height = maxY - minY;
    m_pivotX = -minX;
    m_pivotY = -minY;
}

void CompoSprite::draw(gr::Context* ctx, float x, float y, Anchor anchor) const
{
    // Moves y to the origin: with height 40 and pivot 10, TOP adds 10, VCENTER adds 10 - 20 = -10
    // and BOTTOM adds -30.
    switch (anchor.vertical)
    {
    case Anchor::TOP: y += static_cast<float>(m_pivotY); break;
    case Anchor::VCENTER: y += static_cast<float>(m_pivotY - Anchor::half(m_height)); break;
    case Anchor::BOTTOM: y += static_cast<float>(m_pivotY - m_height); break;
    default: break;
    }
    switch (anchor.horizontal)
    {
    case Anchor::LEFT: x += static_cast<float>(m_pivotX); break;
    case Anchor::HCENTER: x += static_cast<float>(m_pivotX - Anchor::half(m_width)); break;
    case Anchor::RIGHT: x += static_cast<float>(m_pivotX - m_width); break;
    default: break;
    }
    const Anchor pivot(Anchor::VPIVOT, Anchor::HPIVOT);
    // Parts are drawn in list order, so later ones cover earlier ones.
    for (int i = 0; i < m_entries.size(); ++i)
    {
        const Entry& e = m_entries[i];
        e.sprite->draw(ctx, x + e.x, y + e.y, pivot);
    }
}

} // game
