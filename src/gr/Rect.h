#ifndef GR_RECT_H
#define GR_RECT_H

namespace gr
{

/**
 * Integer rectangle: left, top, right, bottom, with right and bottom as
 * exclusive edges (width = right - left, height = bottom - top). A plain
 * value; nothing normalises it, so an intersection of disjoint rectangles
 * stays inverted.
 */
class Rect
{
public:
    /** (0, 0, 0, 0). */
    Rect() :
        m_left(0), m_top(0), m_right(0), m_bottom(0)
    {
    }

    /** (0, 0, width, height). */
    Rect(int width, int height) :
        m_left(0), m_top(0), m_right(width), m_bottom(height)
    {
    }

    Rect(int left, int top, int right, int bottom) :
        m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {
    }

    void setLeft(int left)                      {m_left = left;}
    void setTop(int top)                        {m_top = top;}
    void setRight(int right)                    {m_right = right;}
    void setBottom(int bottom)                  {m_bottom = bottom;}

    int left() const                            {return m_left;}
    int top() const                             {return m_top;}
    int right() const                           {return m_right;}
    int bottom() const                          {return m_bottom;}
    int width() const                           {return m_right - m_left;}
    int height() const                          {return m_bottom - m_top;}

    /** All four edges equal. */
    bool operator==(const Rect& other) const;
    bool operator!=(const Rect& other) const    {return !(*this == other);}

    /** (max of lefts, max of tops, min of rights, min of bottoms), not adjusted when empty or inverted. */
    Rect operator&(const Rect& other) const;
    Rect& operator&=(const Rect& other);

    /** (min of lefts, min of tops, max of rights, max of bottoms). */
    Rect operator|(const Rect& other) const;
    Rect& operator|=(const Rect& other);

    /**
     * This rectangle with the parts cut away that r covers along one side:
     * when r's right edge lies strictly inside this rectangle's horizontal
     * span, the left edge moves to it; when r's left edge does, the right
     * edge moves to it; the same for r's bottom (moving the top) and r's top
     * (moving the bottom). Every test is made against this rectangle's own
     * edges, so a rectangle that r covers wholly is returned unchanged.
     */
    Rect difference(const Rect& r) const;

    /** Whether the interiors share a point; rectangles that only touch do not overlap. */
    bool isOverlapping(const Rect& r) const;

private:
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
};

} // gr

#endif // GR_RECT_H
