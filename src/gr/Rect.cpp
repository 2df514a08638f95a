/*
 * Compares, intersects, unites and cuts integer rectangles by working on each edge separately,
 * without checking whether a result is empty.
 */
#include "gr/Rect.h"

namespace gr
{

namespace
{

int s_min(int a, int b)
{
    return a < b ? a : b;
}

int s_max(int a, int b)
{
    return a > b ? a : b;
}

} // namespace

bool Rect::operator==(const Rect& other) const
{
    return m_left == other.m_left && m_top == other.m_top &&
        m_right == other.m_right && m_bottom == other.m_bottom;
}

Rect Rect::operator&(const Rect& other) const
{
    // Disjoint inputs give an inverted result: (0, 0, 2, 2) and (5, 0, 8, 2) yield (5, 0, 2, 2),
    // whose width is -3.
    return Rect(s_max(m_left, other.m_left), s_max(m_top, other.m_top),
                s_min(m_right, other.m_right), s_min(m_bottom, other.m_bottom));
}

Rect& Rect::operator&=(const Rect& other)
{
    *this = *this & other;
    return *this;
}

Rect Rect::operator|(const Rect& other) const
{
    return Rect(s_min(m_left, other.m_left), s_min(m_top, other.m_top),
                s_max(m_right, other.m_right), s_max(m_bottom, other.m_bottom));
}

Rect& Rect::operator|=(const Rect& other)
{
    *this = *this | other;
    return *this;
}

Rect Rect::difference(const Rect& r) const
{
    Rect out(*this);
    // The tests read the members and write only to the copy, so an earlier cut can't affect a
    // later test. Cutting (6, -1, 12, 11) from (0, 0, 10, 10) moves only the right edge, giving
    // (0, 0, 6, 10).
    if (m_left < r.m_right && r.m_right < m_right)
        out.m_left = r.m_right;
    if (m_left < r.m_left && r.m_left < m_right)
        out.m_right = r.m_left;
    if (m_top < r.m_bottom && r.m_bottom < m_bottom)
        out.m_top = r.m_bottom;
    if (m_top < r.m_top && r.m_top < m_bottom)
        out.m_bottom = r.m_top;
    return out;
}

bool Rect::isOverlapping(const Rect& r) const
{
    return r.m_left < m_right && m_left < r.m_right && r.m_top < m_bottom && m_top < r.m_bottom;
}

} // gr
