#include "gr/Rect.h"

#include <gtest/gtest.h>

#include <ostream>

namespace gr
{

void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom() << ")";
}

} // gr

namespace
{

using gr::Rect;

TEST(RectTest, ConstructorsAndSize)
{
    const Rect empty;
    EXPECT_EQ(empty, Rect(0, 0, 0, 0));
    const Rect sized(30, 20);
    EXPECT_EQ(sized, Rect(0, 0, 30, 20));
    const Rect r(5, 7, 15, 10);
    EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(r.height(), 3);

    Rect s;
    s.setLeft(1);
    s.setTop(2);
    s.setRight(3);
    s.setBottom(4);
    EXPECT_EQ(s, Rect(1, 2, 3, 4));
}

TEST(RectTest, EqualityComparesEveryEdge)
{
    const Rect base(1, 2, 3, 4);
    const Rect others[] = {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4), Rect(1, 2, 3, 0)};
    for (const Rect& o : others)
    {
        EXPECT_FALSE(base == o);
        EXPECT_TRUE(base != o);
    }
    EXPECT_TRUE(base == Rect(1, 2, 3, 4));
    EXPECT_FALSE(base != Rect(1, 2, 3, 4));
}

struct PairCase
{
    Rect a;
    Rect b;
    Rect intersection;
    Rect unionRect;
    bool overlapping;
};

const PairCase s_pairCases[] =
{
    // overlapping
    {Rect(0, 0, 10, 10), Rect(5, 5, 20, 20), Rect(5, 5, 10, 10), Rect(0, 0, 20, 20), true},
    // one inside the other
    {Rect(0, 0, 100, 100), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40), Rect(0, 0, 100, 100), true},
    // disjoint: the intersection is inverted, not emptied
    {Rect(0, 0, 10, 10), Rect(20, 20, 30, 30), Rect(20, 20, 10, 10), Rect(0, 0, 30, 30), false},
    // touching at an edge: no overlap, the intersection has zero width
    {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(10, 0, 10, 10), Rect(0, 0, 20, 10), false},
    {Rect(0, 0, 10, 10), Rect(0, 10, 10, 20), Rect(0, 10, 10, 10), Rect(0, 0, 10, 20), false},
    // negative coordinates
    {Rect(-20, -20, -5, -5), Rect(-10, -30, 0, -10), Rect(-10, -20, -5, -10), Rect(-20, -30, 0, -5), true},
};

TEST(RectTest, IntersectionUnionAndOverlapTable)
{
    for (const PairCase& c : s_pairCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " with " + ::testing::PrintToString(c.b));
        EXPECT_EQ(c.a & c.b, c.intersection);
        EXPECT_EQ(c.b & c.a, c.intersection);
        EXPECT_EQ(c.a | c.b, c.unionRect);
        EXPECT_EQ(c.b | c.a, c.unionRect);
        EXPECT_EQ(c.a.isOverlapping(c.b), c.overlapping);
        EXPECT_EQ(c.b.isOverlapping(c.a), c.overlapping);

        Rect and1 = c.a;
        EXPECT_EQ(and1 &= c.b, c.intersection);
        EXPECT_EQ(and1, c.intersection);
        Rect or1 = c.a;
        EXPECT_EQ(or1 |= c.b, c.unionRect);
        EXPECT_EQ(or1, c.unionRect);
    }
}

struct DifferenceCase
{
    Rect self;
    Rect cut;
    Rect result;
};

const DifferenceCase s_differenceCases[] =
{
    // cut's left edge inside: the right part goes
    {Rect(0, 0, 10, 10), Rect(5, -5, 20, 20), Rect(0, 0, 5, 10)},
    // cut's right edge inside: the left part goes
    {Rect(0, 0, 10, 10), Rect(-5, -5, 4, 20), Rect(4, 0, 10, 10)},
    // cut's bottom edge inside: the top part goes
    {Rect(0, 0, 10, 10), Rect(-5, -5, 20, 3), Rect(0, 3, 10, 10)},
    // cut's top edge inside: the bottom part goes
    {Rect(0, 0, 10, 10), Rect(-5, 6, 20, 20), Rect(0, 0, 10, 6)},
    // covering wholly: unchanged
    {Rect(0, 0, 10, 10), Rect(-1, -1, 11, 11), Rect(0, 0, 10, 10)},
    // equal edges are not inside
    {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
    // a cut strictly inside moves both edges of each axis, tests made on the original edges
    {Rect(0, 0, 10, 10), Rect(2, 3, 6, 7), Rect(6, 7, 2, 3)},
    // disjoint: unchanged
    {Rect(0, 0, 10, 10), Rect(20, 20, 30, 30), Rect(0, 0, 10, 10)},
};

TEST(RectTest, DifferenceTable)
{
    for (const DifferenceCase& c : s_differenceCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.self) + " minus " + ::testing::PrintToString(c.cut));
        EXPECT_EQ(c.self.difference(c.cut), c.result);
    }
}

} // namespace
