/*
 * Checks the general 4x4 matrix on column vectors, from construction, products and inverses to the
 * projections built on them. Results that small integers make exact are compared with EXPECT_EQ,
 * the rest through expectNear. The projection tests check geometry rather than just elements: they
 * transform a point as a float4, divide by w where needed, and test where it lands. That float4
 * path matters, because transforming a float3 ignores row 3 and so leaves out the perspective. The
 * tests share only constants and helpers, so they can run in any order.
 */
#include "math/float3x4.h"
#include "math/float4x4.h"

#include <gtest/gtest.h>

#include <cmath>

using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;
using math::float4x4;

namespace
{

const float kPi = 3.14159265358979f;

// Tolerance for results through tan, sin, cos and inverses, on values of
// order 1 to 100 (relative to that size).
const float kTolerance = 1e-5f;

void expectNear(const float4x4& expected, const float4x4& actual, float tolerance)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "element (" << r << ", " << c << ")";
    }
}

void expectNear(const float3& expected, const float3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Turns homogeneous coordinates into a point. There is no guard for w = 0, so callers must pass
// points that the projection doesn't send to infinity.
float3 divideByW(const float4& v)
{
    return float3(v.x / v.w, v.y / v.w, v.z / v.w);
}

// An integer matrix with determinant 1 has an integer inverse, which lets the inverse test compare
// without a tolerance. When changing an element, keep the determinant at 1 and update
// kUnimodularInverse too: row 0 here times column 0 there is 74 - 47 + 0 - 26 = 1.
const float4x4 kUnimodular(1, 1, 0, 2,
                           2, 3, 1, 4,
                           0, 3, 4, 3,
                           1, 1, 2, 9);
const float4x4 kUnimodularInverse(74, -34, 11, -5,
                                  -47, 22, -7, 3,
                                  45, -21, 7, -3,
                                  -13, 6, -2, 1);

} // namespace

TEST(Float4x4Test, Construction)
{
    EXPECT_EQ(float4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), float4x4(0.0f));
    EXPECT_EQ(float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), float4x4(1.0f));
    float3x4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_EQ(float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1), float4x4(a));
    EXPECT_EQ(float4x4(1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12, 0, 0, 0, 1),
              float4x4(float3x3(1, 2, 3, 4, 5, 6, 7, 8, 9), float3(10, 11, 12)));
    EXPECT_EQ(float3x3(1, 2, 3, 5, 6, 7, 9, 10, 11), float4x4(a).rotation());
    EXPECT_EQ(float3(4, 8, 12), float4x4(a).translation());
    // Transposing moves the translation from column 3 into row 3.
    EXPECT_EQ(float4x4(1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1), float4x4(a).transpose());
}

TEST(Float4x4Test, ProductAppliesRightOperandFirst)
{
    float4x4 a(1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 1, 0, 0, 1, 2);
    float4x4 b(1, 0, 2, 0, 0, 1, 0, 3, 1, 1, 0, 0, 0, 2, 1, 1);
    EXPECT_EQ(float4x4(1, 4, 3, 7, 3, 4, 0, 3, 3, 3, 5, 1, 1, 5, 2, 2), a * b);
    float4 v(1, -2, 3, 0.5f);
    // Both groupings agree exactly because the elements are small integers and 0.5 is a power of
    // two, so nothing is rounded.
    EXPECT_EQ(a * (b * v), (a * b) * v);
    EXPECT_NE(a * b, b * a);

    // A 3x4 operand counts as a 4x4 with the row (0, 0, 0, 1).
    float3x4 c(0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3);
    EXPECT_EQ(a * float4x4(c), a * c);
    EXPECT_EQ(a.transform(c * v), (a * c) * v);
}

TEST(Float4x4Test, Transforms)
{
    float4x4 m(1, 2, 0, 10, 0, 1, 3, 20, 2, 0, 1, 30, 4, 5, 6, 7);
    // Row 3 takes part for a float4: w becomes 4 + 10 + 18 + 7 = 39.
    EXPECT_EQ(float4(15, 31, 35, 39), m * float4(1, 2, 3, 1));
    EXPECT_EQ(float4(5, 11, 5, 32), m.transform(float4(1, 2, 3, 0)));
    // Points use rows 0 to 2 only: no row 3 and no division by w.
    EXPECT_EQ(float3(15, 31, 35), m.transform(float3(1, 2, 3)));
    EXPECT_EQ(float3(5, 11, 5), m.rotate(float3(1, 2, 3)));

    float4 out4;
    m.transform(float4(1, 2, 3, 1), &out4);
    EXPECT_EQ(float4(15, 31, 35, 39), out4);
    float3 out;
    m.transform(float3(1, 2, 3), &out);
    EXPECT_EQ(float3(15, 31, 35), out);
    m.rotate(float3(1, 2, 3), &out);
    EXPECT_EQ(float3(5, 11, 5), out);
}

TEST(Float4x4Test, DeterminantAndInverse)
{
    // A det of 0 also selects the branch that expects an inverse with elements that aren't finite.
    struct Case
    {
        const char* what;
        float4x4 m;
        float det;
    };
    const Case cases[] = {
        {"identity", float4x4(1.0f), 1},
        {"diagonal", float4x4(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4), 24},
        {"swap", float4x4(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), -1},
        {"general", float4x4(1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2), 72},
        {"unimodular", kUnimodular, 1},
        {"singular", float4x4(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 0, 1), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Exact equality relies on the integer elements of the cases; a case with rounded elements
        // would need a tolerance.
        EXPECT_EQ(c.det, c.m.determinant());
        if (c.det != 0)
        {
            expectNear(float4x4(1.0f), c.m * c.m.inverse(), kTolerance);
            expectNear(float4x4(1.0f), c.m.inverse() * c.m, kTolerance);
        }
        else
        {
            EXPECT_FALSE(c.m.inverse().finite());
        }
    }
    EXPECT_EQ(kUnimodularInverse, kUnimodular.inverse());

    float4x4 p;
    p.setPerspectiveProjection(1.0f, 0.5f, 50.0f, 1.25f);
    float4x4 rt(float3x3(float3(1, 2, 3), 0.6f), float3(1, -2, 3));
    // A projection times a rotation and translation mixes elements of different size and has a row
    // 3 other than (0, 0, 0, 1), so the inverse can't get by with an affine shortcut.
    expectNear(float4x4(1.0f), (p * rt) * (p * rt).inverse(), kTolerance);
}

TEST(Float4x4Test, SettersChangeOnlyTheirElements)
{
    float4x4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    m.setTranslation(float3(-1, -2, -3));
    EXPECT_EQ(float4x4(1, 2, 3, -1, 5, 6, 7, -2, 9, 10, 11, -3, 13, 14, 15, 16), m);
    m.setRotation(float3x3(1.0f));
    EXPECT_EQ(float4x4(1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 13, 14, 15, 16), m);
    m.setRotation(float3(1, 0, 0), 0.25f);
    EXPECT_EQ(float3x3(float3(1, 0, 0), 0.25f), m.rotation());
    EXPECT_EQ(float4(13, 14, 15, 16), m.getRow(3));
    EXPECT_EQ(float3(-1, -2, -3), m.translation());
}

TEST(Float4x4Test, PerspectiveProjection)
{
    // The diagonal starts at 7 so that an element the setter forgets shows up; p(3, 3), for one,
    // has to become 0.
    float4x4 p(7.0f);
    // The arguments are the field of view in x, near, far and the aspect ratio. The x scale is 1 /
    // tan(45 degrees) = 1, and the y scale is that times the aspect ratio, 1.5.
    p.setPerspectiveProjection(kPi / 2, 1.0f, 100.0f, 1.5f);
    EXPECT_NEAR(1.0f, p(0, 0), kTolerance);
    EXPECT_NEAR(1.5f, p(1, 1), kTolerance);
    EXPECT_EQ(100.0f / 99.0f, p(2, 2));
    // This is -near * far / (far - near). With near = 1 it is the exact negative of p(2, 2), so z
    // cancels to exactly 0 at the near distance.
    EXPECT_EQ(-(100.0f / 99.0f), p(2, 3));
    EXPECT_EQ(float4(0, 0, 1, 0), p.getRow(3));
    for (int c : {1, 2, 3})
        EXPECT_EQ(0.0f, p(0, c));
    for (int c : {0, 2, 3})
        EXPECT_EQ(0.0f, p(1, c));
    EXPECT_EQ(0.0f, p(2, 0));
    EXPECT_EQ(0.0f, p(2, 1));

    // Depth 0 at near, 1 at far; the eye looks along +z and w is the eye z.
    float4 nearPoint = p * float4(0.3f, -0.2f, 1, 1);
    EXPECT_EQ(0.0f, nearPoint.z);
    EXPECT_EQ(1.0f, nearPoint.w);
    float4 farPoint = p * float4(10, 20, 100, 1);
    EXPECT_NEAR(1.0f, farPoint.z / farPoint.w, kTolerance);
    // A point on the edge of the field of view in x lands on x / w = 1.
    EXPECT_NEAR(1.0f, divideByW(p * float4(5, 0, 5, 1)).x, kTolerance);

    // Points ignore row 3: the undivided clip coordinates.
    float4 clip = p * float4(2, 3, 10, 1);
    EXPECT_EQ(float3(clip.x, clip.y, clip.z), p.transform(float3(2, 3, 10)));

    // A field of view beyond a half turn still gives a positive scale.
    p.setPerspectiveProjection(4.0f, 1.0f, 10.0f, 1.0f);
    // Half of the angle is 2 radians, where the tangent is about -2.19. The scale is therefore
    // about +0.46, the negated reciprocal.
    EXPECT_EQ(-(1.0f / std::tan(2.0f)), p(0, 0));
    EXPECT_GT(p(0, 0), 0.0f);

    p.setPerspectiveProjection(kPi / 2, 0.0f, 100.0f, 1.0f);
    // Neither near = 0 nor near = far is rejected; the caller sees it only in elements that aren't
    // finite.
    EXPECT_FALSE(p.finite());
    p.setPerspectiveProjection(kPi / 2, 5.0f, 5.0f, 1.0f);
    EXPECT_FALSE(p.finite());
}

TEST(Float4x4Test, ScreenTransform)
{
    float4x4 m(7.0f);
    m.setScreenTransform(2, 3, -4, 0.25f, 0.75f, 10, 20);
    // The first argument multiplies both the second and the third: 2 * 3 = 6 and 2 * -4 = -8.
    // Depth 0 to 1 maps to 0.25 to 0.75, hence the scale 0.5 and offset 0.25, and the last two
    // arguments are the x and y offsets.
    EXPECT_EQ(float4x4(6, 0, 0, 10, 0, -8, 0, 20, 0, 0, 0.5f, 0.25f, 0, 0, 0, 1), m);
}

TEST(Float4x4Test, PlaneProjections)
{
    float4x4 m;
    m.setPointPlaneProjection(float3(0, 10, 0), float3(0, 1, 0), float3(0, 0, 0));
    // The line from (0, 10, 0) through (1, 5, 0) meets y = 0 at x = 2, which is 10 / 5 after the
    // division by w.
    EXPECT_EQ(float4(10, 0, 0, 5), m * float4(1, 5, 0, 1));
    m.setDirectPlaneProjection(float3(1, -1, 0), float3(0, 1, 0), float3(0, 0, 0));
    // Moving (0, 2, 0) by twice the direction (1, -1, 0) reaches the plane at (2, 0, 0).
    EXPECT_EQ(float4(2, 0, 0, 1), m * float4(0, 2, 0, 1));

    // One source serves both projections, as a position and then as a direction. It must be
    // neither level with a test point along the normal nor parallel to the plane, or w would be 0.
    // The normals are deliberately not of unit length.
    struct Case
    {
        float3 source; // light position or direction
        float3 normal;
        float3 point;
    };
    const Case cases[] = {
        {float3(1, 8, -2), float3(0, 2, 0), float3(0, -1, 0)},
        {float3(3, 4, 5), float3(1, 1, 1), float3(0, 0, -1)},
        {float3(-2, 1, 9), float3(0.3f, -0.4f, 1), float3(1, 2, 3)},
    };
    const float3 points[] = {float3(0, 0, 0), float3(1, 2, 3), float3(-3, 0.5f, 2)};
    for (const Case& c : cases)
    {
        float4 plane;
        plane.setPlane(c.normal, c.point);
        for (const float3& p : points)
        {
            // From the light: on the plane and on the line from the light
            // through p.
            m.setPointPlaneProjection(c.source, c.normal, c.point);
            float3 q = divideByW(m * float4(p, 1));
            EXPECT_NEAR(0.0f, plane.dot(float4(q, 1)), 1e-4f);
            // The cross product of two parallel vectors is zero, so this holds just when q, p and
            // the light are on one line. Its rounding error grows with the lengths of both
            // vectors, hence the wider tolerance.
            float3 along = (q - c.source).cross(p - c.source);
            expectNear(float3(), along, 1e-3f);

            // Along the direction: on the plane, moved parallel to it.
            m.setDirectPlaneProjection(c.source, c.normal, c.point);
            float3 r = divideByW(m * float4(p, 1));
            EXPECT_NEAR(0.0f, plane.dot(float4(r, 1)), 1e-4f);
            expectNear(float3(), (r - p).cross(c.source), 1e-3f);
        }
    }
}

TEST(Float4x4Test, ObliqueClippingPlane)
{
    float4x4 p;
    p.setPerspectiveProjection(kPi / 2, 1.0f, 100.0f, 1.0f);
    // p stays as it was, because the setter changes o in place and its rows 0, 1 and 3 are
    // compared with the original below.
    float4x4 o = p;
    // The plane through (0, 0, 2) with normal (0.2, 0, 1): the eye is on its
    // negative side.
    float4 c;
    c.setPlane(float3(0.2f, 0, 1), float3(0, 0, 2));
    o.setObliqueClippingPlanes(c);
    EXPECT_EQ(p.getRow(0), o.getRow(0));
    EXPECT_EQ(p.getRow(1), o.getRow(1));
    EXPECT_EQ(p.getRow(3), o.getRow(3));

    // Points of the plane land on the near clipping plane, z = -w; points in
    // front of it inside.
    const float3 onPlane[] = {float3(0, 0, 2), float3(5, 1, 1), float3(-5, -3, 3)};
    for (const float3& q : onPlane)
    {
        float4 clip = o * float4(q, 1);
        // The near limit is z = -w here, while setPerspectiveProjection puts its own near distance
        // at z = 0.
        EXPECT_NEAR(-clip.w, clip.z, kTolerance);
    }
    // (0, 0, 5) is on the positive side of the plane: 5 - 2 = 3.
    float4 inside = o * float4(0, 0, 5, 1);
    EXPECT_GT(inside.z, -inside.w);
}
