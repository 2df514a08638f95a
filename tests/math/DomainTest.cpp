/*
 * Checks math::Domain, which keeps a type and nine float parameters and draws random points from
 * the shape they describe. One table drives the checks of names and counts; others pair a setter
 * with the parameters or the sample it must lead to. Samples are compared by reseeding the lrand48
 * generator before each call, so the expected and the actual value come from the same draws. A
 * helper counts the draws, and a last test checks the geometry of many samples without relying on
 * RandomUtil for the answer.
 */
#include "math/Domain.h"
#include "math/RandomUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using math::Domain;
using math::float2;
using math::float3;
using math::RandomUtil;

namespace
{

// One domain type with the name and the parameter count that Domain must report for it.
struct TypeInfo
{
    Domain::DomainType type;
    const char* name;
    int count;
};

// The rows follow the numeric order of the enum, from NONE at 0 to TRIANGLE_2D at 16. A type
// without a row here is not covered by the name and count checks.
const TypeInfo kTypes[] = {
    {Domain::NONE, "NONE", 0},
    {Domain::CONSTANT, "CONSTANT", 1},
    {Domain::RANGE, "RANGE", 2},
    {Domain::POINT, "POINT", 3},
    {Domain::SPHERE, "SPHERE", 5},
    {Domain::LINE, "LINE", 6},
    {Domain::BOX, "BOX", 6},
    {Domain::CYLINDER, "CYLINDER", 8},
    {Domain::DISK, "DISK", 8},
    {Domain::RECTANGLE, "RECTANGLE", 9},
    {Domain::TRIANGLE, "TRIANGLE", 9},
    {Domain::POINT_2D, "POINT_2D", 2},
    {Domain::CIRCLE_2D, "CIRCLE_2D", 4},
    {Domain::LINE_2D, "LINE_2D", 4},
    {Domain::BOX_2D, "BOX_2D", 4},
    {Domain::RECTANGLE_2D, "RECTANGLE_2D", 6},
    {Domain::TRIANGLE_2D, "TRIANGLE_2D", 6},
};

// Compares from index 0 for as many values as are listed; parameters after those are not looked
// at.
void expectParameters(const Domain& d, const std::vector<float>& expected)
{
    int i = 0;
    for (float v : expected)
    {
        EXPECT_EQ(v, d.getParameter(i)) << "parameter " << i;
        ++i;
    }
}

// The number of lrand48 values that f consumes.
int drawsOf(const std::function<void()>& f)
{
    // Runs f from a known seed and takes the value that follows. The loop then looks for the n at
    // which skipping n values from the same seed leads to that value: if f draws twice, the third
    // value follows, and n = 2 matches. Ten or more draws give -1. The generator is left in a
    // changed state, so callers must seed again.
    srand48(99);
    f();
    long next = lrand48();
    for (int n = 0; n < 10; ++n)
    {
        srand48(99);
        for (int i = 0; i < n; ++i)
            lrand48();
        if (lrand48() == next)
            return n;
    }
    return -1;
}

} // namespace

TEST(DomainTest, DefaultIsNone)
{
    Domain d;
    EXPECT_EQ(Domain::NONE, d.getType());
    EXPECT_STREQ("NONE", d.toString());
    EXPECT_EQ(0, Domain::getParameterCount(d.getType()));
    // All nine slots must read 0, even though NONE itself has no parameters.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, d.getParameter(i));
    EXPECT_EQ(float3(0, 0, 0), d.getRandomFloat3());
    EXPECT_EQ(0, drawsOf([&] { d.getRandomFloat3(); }));
}

TEST(DomainTest, NamesAndCounts)
{
    for (const TypeInfo& t : kTypes)
    {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.count, Domain::getParameterCount(t.type));
        EXPECT_EQ(t.type, Domain::toDomainType(t.name));
        Domain d;
        d.setType(t.type);
        EXPECT_STREQ(t.name, d.toString());
        // DOMAIN_NAMES is indexed with the enum value, so its entries must stay in the order of
        // the enum.
        EXPECT_STREQ(t.name, Domain::DOMAIN_NAMES[t.type]);
    }
    // Plain numbers pin the values: the comparisons above would still pass if the enumerators and
    // names were reordered together.
    EXPECT_EQ(8, Domain::toDomainType("DISK"));
    EXPECT_EQ(16, Domain::toDomainType("TRIANGLE_2D"));
    // A name must match whole and exactly, so a difference in case, a trailing space, a missing
    // letter or an extra one makes it unknown. The answer is then 17, one past TRIANGLE_2D.
    for (const char* unknown : {"disk", "", "DISK ", "TRIANGLE_2", "NONE_"})
    {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(17, Domain::toDomainType(unknown));
    }
    // A count of 0 means that a loop over the parameters of an unknown type does nothing.
    for (int value : {17, -1, 1000})
        EXPECT_EQ(0, Domain::getParameterCount(static_cast<Domain::DomainType>(value)));
}

TEST(DomainTest, SettersStoreTheirParameters)
{
    const float3 a(1, 2, 3);
    const float3 b(5, 7, 11);
    const float3 c(-1, 0, 4);
    struct Case
    {
        const char* what;
        std::function<void(Domain&)> set;
        Domain::DomainType type;
        std::vector<float> params;
    };
    // Triangles are stored as the first corner and two edges, the other shapes as passed. Here b -
    // a is (4, 5, 8) and c - a is (-2, -2, 1); in 2D, (3, 4) and (5, 7) less (1, 2) give (2, 2)
    // and (4, 5).
    const Case cases[] = {
        {"constant", [](Domain& d) { d.setConstant(5); }, Domain::CONSTANT, {5}},
        {"range", [](Domain& d) { d.setRange(3, 1); }, Domain::RANGE, {3, 1}},
        {"point", [&](Domain& d) { d.setPoint(a); }, Domain::POINT, {1, 2, 3}},
        {"sphere", [&](Domain& d) { d.setSphere(a, 4, 0.5f); }, Domain::SPHERE, {1, 2, 3, 4, 0.5f}},
        {"line", [&](Domain& d) { d.setLine(a, b); }, Domain::LINE, {1, 2, 3, 5, 7, 11}},
        {"box", [&](Domain& d) { d.setBox(a, b); }, Domain::BOX, {1, 2, 3, 5, 7, 11}},
        {"cylinder", [&](Domain& d) { d.setCylinder(a, b, 2, 1); }, Domain::CYLINDER, {1, 2, 3, 5, 7, 11, 2, 1}},
        {"disk", [&](Domain& d) { d.setDisk(a, b, 2, 1); }, Domain::DISK, {1, 2, 3, 5, 7, 11, 2, 1}},
        {"rectangle as passed", [&](Domain& d) { d.setRectangle(a, b, c); }, Domain::RECTANGLE,
         {1, 2, 3, 5, 7, 11, -1, 0, 4}},
        {"triangle as corner and edges", [&](Domain& d) { d.setTriangle(a, b, c); }, Domain::TRIANGLE,
         {1, 2, 3, 4, 5, 8, -2, -2, 1}},
        {"point 2D", [](Domain& d) { d.setPoint2D(float2(1, 2)); }, Domain::POINT_2D, {1, 2}},
        {"circle 2D", [](Domain& d) { d.setCircle2D(float2(1, 2), 3, 4); }, Domain::CIRCLE_2D, {1, 2, 3, 4}},
        {"line 2D", [](Domain& d) { d.setLine2D(float2(1, 2), float2(3, 4)); }, Domain::LINE_2D, {1, 2, 3, 4}},
        {"box 2D", [](Domain& d) { d.setBox2D(float2(1, 2), float2(3, 4)); }, Domain::BOX_2D, {1, 2, 3, 4}},
        {"rectangle 2D as passed",
         [](Domain& d) { d.setRectangle2D(float2(1, 2), float2(3, 4), float2(5, 6)); }, Domain::RECTANGLE_2D,
         {1, 2, 3, 4, 5, 6}},
        {"triangle 2D as corner and edges",
         [](Domain& d) { d.setTriangle2D(float2(1, 2), float2(3, 4), float2(5, 7)); }, Domain::TRIANGLE_2D,
         {1, 2, 2, 2, 4, 5}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Domain d;
        // Marks the nine slots with 100 to 108, so that a setter writing past its own count is
        // noticed below.
        for (int i = 0; i < 9; ++i)
            d.setParameter(i, 100.0f + i);
        k.set(d);
        EXPECT_EQ(k.type, d.getType());
        EXPECT_EQ(static_cast<int>(k.params.size()), Domain::getParameterCount(d.getType()));
        expectParameters(d, k.params);
        // The parameters beyond the type's count keep their values.
        for (int i = static_cast<int>(k.params.size()); i < 9; ++i)
            EXPECT_EQ(100.0f + i, d.getParameter(i)) << "parameter " << i;
    }
}

TEST(DomainTest, SetTypeAndParameters)
{
    Domain d;
    d.setTriangle(float3(1, 2, 3), float3(5, 7, 11), float3(-1, 0, 4));
    // Only slot 0 changes from 1 to 5; the rest of the triangle stays behind it, beyond the count
    // of the new type.
    d.setConstant(5);
    EXPECT_EQ(1, Domain::getParameterCount(d.getType()));
    expectParameters(d, {5, 2, 3, 4, 5, 8, -2, -2, 1});

    // As the particle description reader does it: the type, then the values.
    Domain r;
    // The type has to come first, because it sets the bound of the loop: four parameters for
    // BOX_2D, filled with 0, 1, 4 and 9.
    r.setType(Domain::BOX_2D);
    for (int i = 0; i < Domain::getParameterCount(r.getType()); ++i)
        r.setParameter(i, static_cast<float>(i * i));
    expectParameters(r, {0, 1, 4, 9});
    EXPECT_EQ(Domain::BOX_2D, r.getType());

    // Indices outside 0 to 8 are not stored and read as 0.
    r.setParameter(-1, 7);
    r.setParameter(9, 7);
    EXPECT_EQ(0.0f, r.getParameter(-1));
    EXPECT_EQ(0.0f, r.getParameter(9));
    // The writes outside the range must not have landed in a real slot either, so 4 to 8 still
    // hold their initial 0.
    expectParameters(r, {0, 1, 4, 9, 0, 0, 0, 0, 0});
}

// Each type samples its shape through RandomUtil with the parameters in
// their places; the 2D and scalar forms are the leading coordinates of the
// same sample and take the same draws.
TEST(DomainTest, SamplingDispatch)
{
    const float3 a(1, 2, 3);
    const float3 b(5, 7, 11);
    const float3 c(-1, 0, 4);
    const float2 p(1, 2);
    const float2 q(3, 4);
    const float2 s(5, 7);
    struct Case
    {
        const char* what;
        std::function<void(Domain&)> set;
        // A function rather than a value, because it draws from the generator itself and must run
        // just after the seeding, not when the table is built.
        std::function<float3()> expected;
        int draws;
    };
    // The triangles' expected samples pass edges, b - a and c - a, to RandomUtil, matching what
    // the setters store; the rectangles pass their vectors unchanged.
    const Case cases[] = {
        {"constant", [](Domain& d) { d.setConstant(5); }, [] { return float3(5, 0, 0); }, 0},
        {"range", [](Domain& d) { d.setRange(3, 1); }, [] { return float3(RandomUtil::getRandom(3, 1), 0, 0); }, 1},
        {"point", [&](Domain& d) { d.setPoint(a); }, [&] { return a; }, 0},
        {"sphere", [&](Domain& d) { d.setSphere(a, 4, 0.5f); },
         [&] { return a + RandomUtil::getPointInSphere(4, 0.5f); }, 3},
        {"line", [&](Domain& d) { d.setLine(a, b); }, [&] { return RandomUtil::getPointOnLine(a, b); }, 1},
        {"box", [&](Domain& d) { d.setBox(a, b); }, [&] { return RandomUtil::getPointInBox(a, b); }, 3},
        {"cylinder", [&](Domain& d) { d.setCylinder(a, b, 2, 1); },
         [&] { return RandomUtil::getPointInCylinder(a, b, 2, 1); }, 3},
        {"disk", [&](Domain& d) { d.setDisk(a, b, 2, 1); },
         [&] { return RandomUtil::getPointOnDisk(a, b, 2, 1); }, 2},
        {"rectangle", [&](Domain& d) { d.setRectangle(a, b, c); },
         [&] { return RandomUtil::getPointOnRectangle(a, b, c); }, 2},
        {"triangle", [&](Domain& d) { d.setTriangle(a, b, c); },
         [&] { return RandomUtil::getPointOnTriangle(a, b - a, c - a); }, 2},
        {"point 2D", [&](Domain& d) { d.setPoint2D(p); }, [&] { return float3(p, 0); }, 0},
        {"circle 2D", [&](Domain& d) { d.setCircle2D(p, 3, 4); },
         [&] { return float3(RandomUtil::getPointOnDisk(p, 3, 4), 0); }, 2},
        {"line 2D", [&](Domain& d) { d.setLine2D(p, q); },
         [&] { return float3(RandomUtil::getPointOnLine(p, q), 0); }, 1},
        {"box 2D", [&](Domain& d) { d.setBox2D(p, q); },
         [&] { return float3(RandomUtil::getPointInBox(p, q), 0); }, 2},
        {"rectangle 2D", [&](Domain& d) { d.setRectangle2D(p, q, s); },
         [&] { return float3(RandomUtil::getPointOnRectangle(p, q, s), 0); }, 2},
        {"triangle 2D", [&](Domain& d) { d.setTriangle2D(p, q, s); },
         [&] { return float3(RandomUtil::getPointOnTriangle(p, q - p, s - p), 0); }, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Domain d;
        k.set(d);
        for (long seed : {3L, 77L})
        {
            // Each call starts from the same generator state, so the results can be compared
            // exactly, without a tolerance.
            srand48(seed);
            float3 expected = k.expected();
            srand48(seed);
            EXPECT_EQ(expected, d.getRandomFloat3());
            srand48(seed);
            EXPECT_EQ(float2(expected.x, expected.y), d.getRandomFloat2());
            srand48(seed);
            EXPECT_EQ(expected.x, d.getRandomFloat());
        }
        // Equal values do not prove equal draws: a scalar form could stop after the first
        // coordinate and still return the right x, but it would shift every later random number.
        EXPECT_EQ(k.draws, drawsOf([&] { d.getRandomFloat3(); }));
        EXPECT_EQ(k.draws, drawsOf([&] { d.getRandomFloat2(); }));
        EXPECT_EQ(k.draws, drawsOf([&] { d.getRandomFloat(); }));
    }
}

TEST(DomainTest, UnknownTypesSampleAsNone)
{
    for (int value : {17, -1, 12345})
    {
        SCOPED_TRACE(value);
        Domain d;
        // The triangle's parameters stay stored, so the zeros below come from the unknown type and
        // not from blank parameters.
        d.setTriangle(float3(1, 2, 3), float3(5, 7, 11), float3(-1, 0, 4));
        d.setType(static_cast<Domain::DomainType>(value));
        // The unknown value itself is kept; only the name and the sampling fall back to NONE.
        EXPECT_EQ(value, d.getType());
        EXPECT_STREQ("NONE", d.toString());
        EXPECT_EQ(float3(0, 0, 0), d.getRandomFloat3());
        EXPECT_EQ(float2(0, 0), d.getRandomFloat2());
        EXPECT_EQ(0.0f, d.getRandomFloat());
        EXPECT_EQ(0, drawsOf([&] { d.getRandomFloat3(); }));
    }
}

TEST(DomainTest, SampledShapes)
{
    // The fixed seed gives the same 1000 samples on each run.
    srand48(8);
    Domain range;
    // The bounds are given in reverse; samples must still lie between 1 and 3.
    range.setRange(3, 1);
    Domain triangle;
    triangle.setTriangle(float3(1, 1, 0), float3(4, 1, 0), float3(1, 3, 0));
    Domain sphere;
    // Two equal radii leave only the surface, so each sample lies at distance 2 from the centre.
    // The disk below shrinks to a circle of radius 0.5 in the same way.
    sphere.setSphere(float3(1, -2, 3), 2, 2);
    Domain disk;
    disk.setDisk(float3(1, -2, 3), float3(1, 1, 0), 0.5f, 0.5f);
    for (int i = 0; i < 1000; ++i)
    {
        float r = range.getRandomFloat();
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 3.0f);

        // Inside the triangle (1, 1), (4, 1), (1, 3) in the plane z = 0.
        float3 t = triangle.getRandomFloat3();
        // With edges (3, 0) and (0, 2) from the corner (1, 1), u and v are the fractions along
        // each. The point (2.5, 2) gives 0.5 and 0.5, whose sum of 1 puts it on the slanted side.
        // The small tolerance allows for float rounding.
        float u = (t.x - 1) / 3;
        float v = (t.y - 1) / 2;
        ASSERT_GE(u, -1e-6f);
        ASSERT_GE(v, -1e-6f);
        ASSERT_LE(u + v, 1.0f + 1e-6f);
        ASSERT_EQ(0.0f, t.z);

        ASSERT_NEAR(2.0f, (sphere.getRandomFloat3() - float3(1, -2, 3)).length(), 1e-5f);
        float3 dp = disk.getRandomFloat3() - float3(1, -2, 3);
        ASSERT_NEAR(0.5f, dp.length(), 1e-5f);
        // The offset from the centre lies in the disk's plane, so its dot product with the normal
        // (1, 1, 0) is 0 apart from rounding.
        ASSERT_NEAR(0.0f, dp.dot(float3(1, 1, 0)), 1e-5f);
    }
}
