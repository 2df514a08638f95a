/*
 * Checks the affine 3x4 transform on column vectors: a 3x3 part that rotates and scales, then a
 * translation in column 3. Tests on small integers compare exactly, because float arithmetic on
 * them has no rounding; tests that go through sines, square roots or inverses use the expectNear
 * helpers with a tolerance. The composition and inverse tests both loop over kTransforms, so a
 * transform added there is covered by both. The other tests build their own matrices and share no
 * state, so their order doesn't matter.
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
using math::quaternion;

namespace
{

// Tolerance for results through sin, cos and inverses on transforms with
// elements of order 1 to 10.
const float kTolerance = 1e-5f;

void expectNear(const float3& expected, const float3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void expectNear(const float3x4& expected, const float3x4& actual, float tolerance)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "element (" << r << ", " << c << ")";
    }
}

// The label goes into SCOPED_TRACE, so a failure inside a loop names the transform at fault. The
// 3x3 part of m must be invertible, since the Inverse test multiplies each entry by its inverse
// from both sides.
struct Transform
{
    const char* what;
    float3x4 m;
};

// Transforms with rotation, scaling and translation.
const Transform kTransforms[] = {
    {"identity", float3x4(1.0f)},
    {"translation", float3x4(float3x3(1.0f), float3(1, -2, 3))},
    {"rotation", float3x4(float3x3(float3(1, 2, 3), 0.8f), float3(0, 0, 0))},
    {"rotation, scale, translation", float3x4(float3x3(float3(0, 1, 1), -1.3f), float3(4, 5, -6), float3(2, 0.5f, 3))},
    {"quaternion and translation", float3x4(quaternion(0.5f, 0.5f, 0.5f, 0.5f), float3(-1, 0, 2))},
    {"general", float3x4(1, 2, 0, 1, 0, 1, 3, -2, 2, 0, 1, 5)},
};

} // namespace

TEST(Float3x4Test, Construction)
{
    EXPECT_EQ(float3x4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0), float3x4(2.0f));

    float3x3 r(1, 2, 3, 4, 5, 6, 7, 8, 9);
    float3x4 m(r, float3(10, 11, 12));
    EXPECT_EQ(float3x4(1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12), m);
    EXPECT_EQ(r, m.rotation());
    EXPECT_EQ(float3(10, 11, 12), m.translation());

    // Scaling acts first: column j is scaled by s_j.
    float3x4 s(r, float3(10, 11, 12), float3(2, 3, -1));
    // The translation is not scaled. Row 0 shows it: (1, 2, 3) times (2, 3, -1) gives 2, 6, -3,
    // while the 10 stays.
    EXPECT_EQ(float3x4(2, 6, -3, 10, 8, 15, -6, 11, 14, 24, -9, 12), s);
    EXPECT_EQ(r.getColumn(0) * 2.0f + float3(10, 11, 12), s.transform(float3(1, 0, 0)));

    // The quaternion forms use the quaternion's rotation.
    quaternion q(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)); // 90 degrees about z
    float3x4 qs(q, float3(1, 2, 3), float3(2, 1, 1));
    // Scaling takes x to (2, 0, 0), the rotation takes that to (0, 2, 0), and the translation
    // gives (1, 4, 3).
    expectNear(float3(1, 4, 3), qs.transform(float3(1, 0, 0)), kTolerance);
    // A tolerance of 0 asks for equal elements, so both constructors have to arrive at the same
    // rounded rotation.
    expectNear(float3x4(float3x3(q), float3(1, 2, 3)), float3x4(q, float3(1, 2, 3)), 0.0f);

    float4x4 big(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Row 3 of the 4x4, here 13 to 16, is dropped without any division by it.
    EXPECT_EQ(float3x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), float3x4(big));
}

TEST(Float3x4Test, CompositionAppliesRightOperandFirst)
{
    // Exact on small integers.
    float3x4 a(0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3); // rotate 90 about z, then move by (1, 2, 3)
    float3x4 b(2, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0);  // scale x by 2, then move by (5, 0, 0)
    // The translation of the product is a applied to b's translation: (5, 0, 0) turns to (0, 5, 0)
    // and moves to (1, 7, 3), which is column 3.
    EXPECT_EQ(float3x4(0, -1, 0, 1, 2, 0, 0, 7, 0, 0, 1, 3), a * b);
    EXPECT_EQ(float3(1, 9, 3), (a * b).transform(float3(1, 0, 0)));
    EXPECT_EQ(a.transform(b.transform(float3(1, 0, 0))), (a * b).transform(float3(1, 0, 0)));
    // In the other order x turns to (0, 1, 0), moves to (1, 3, 3), and is then scaled and moved to
    // (2 * 1 + 5, 3, 3).
    EXPECT_EQ(float3(7, 3, 3), (b * a).transform(float3(1, 0, 0)));

    const float3 points[] = {float3(0, 0, 0), float3(1, 2, 3), float3(-4, 0.5f, 7)};
    for (const Transform& ta : kTransforms)
    {
        for (const Transform& tb : kTransforms)
        {
            SCOPED_TRACE(std::string(ta.what) + " * " + tb.what);
            float3x4 ab = ta.m * tb.m;
            for (const float3& p : points)
                expectNear(ta.m.transform(tb.m.transform(p)), ab.transform(p), 1e-4f);
        }
    }
}

TEST(Float3x4Test, Inverse)
{
    for (const Transform& t : kTransforms)
    {
        SCOPED_TRACE(t.what);
        expectNear(float3x4(1.0f), t.m * t.m.inverse(), kTolerance);
        expectNear(float3x4(1.0f), t.m.inverse() * t.m, kTolerance);
    }
    // Exact for a unimodular integer part.
    float3x4 m(2, 1, 0, 1, 1, 1, 0, 2, 0, 0, 1, 3);
    // The inverse's translation is the inverted 3x3 part applied to -t. For t = (1, 2, 3), row 0
    // gives -(1 - 2) = 1 and row 1 gives -(-1 + 4) = -3.
    EXPECT_EQ(float3x4(1, -1, 0, 1, -1, 2, 0, -3, 0, 0, 1, -3), m.inverse());

    // Row 1 is twice row 0, so the determinant is 0. The inverse reports this only through
    // elements that aren't finite; callers have to test for it.
    EXPECT_FALSE(float3x4(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0).inverse().finite());

    float3x3 r(float3(1, -1, 2), 0.4f);
    float3 t(3, 4, 5);
    float3x4 inv;
    // The arguments are the parts of the forward transform, not of the inverse. r is built from an
    // axis and an angle, so it is orthonormal as the method's name asks.
    inv.setInverseOrthonormalTransform(r, t);
    expectNear(float3x4(1.0f), inv * float3x4(r, t), kTolerance);
}

TEST(Float3x4Test, PointsVectorsAndDirections)
{
    float3x4 m(1, 2, 0, 10, 0, 1, 3, 20, 2, 0, 1, 30);
    EXPECT_EQ(float3(15, 31, 35), m.transform(float3(1, 2, 3)));
    EXPECT_EQ(float3(5, 11, 5), m.rotate(float3(1, 2, 3)));
    // The fourth component weights the translation and is kept.
    EXPECT_EQ(float4(5, 11, 5, 0), m.transform(float4(1, 2, 3, 0)));
    // With w = 2 the translation counts twice: x is 5 + 2 * 10 = 25.
    EXPECT_EQ(float4(25, 51, 65, 2), m * float4(1, 2, 3, 2));

    float3 out;
    m.transform(float3(1, 2, 3), &out);
    EXPECT_EQ(float3(15, 31, 35), out);
    m.rotate(float3(1, 2, 3), &out);
    EXPECT_EQ(float3(5, 11, 5), out);
    float4 out4;
    m.transform(float4(1, 2, 3, 1), &out4);
    EXPECT_EQ(float4(15, 31, 35, 1), out4);
}

TEST(Float3x4Test, SettersKeepTheOtherPart)
{
    float3x4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    m.setTranslation(float3(-1, -2, -3));
    EXPECT_EQ(float3x4(1, 2, 3, -1, 5, 6, 7, -2, 9, 10, 11, -3), m);
    m.setRotation(float3x3(1.0f));
    EXPECT_EQ(float3x4(1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3), m);
    m.setRotation(float3(0, 0, 1), 0.5f);
    // Exact comparison works only while the setter computes its elements just as the float3x3
    // constructor does.
    EXPECT_EQ(float3x3(float3(0, 0, 1), 0.5f), m.rotation());
    EXPECT_EQ(float3(-1, -2, -3), m.translation());
    quaternion q(0.0f, std::sin(0.25f), 0.0f, std::cos(0.25f));
    m.setRotation(q);
    EXPECT_EQ(float3x3(q), m.rotation());
    EXPECT_EQ(float3(-1, -2, -3), m.translation());
    float3x3 r;
    m.getRotation(&r);
    EXPECT_EQ(float3x3(q), r);
}

TEST(Float3x4Test, ScaleAndDeterminant)
{
    float3x4 m(float3x3(float3(1, 1, 1), 1.1f), float3(7, 8, 9), float3(2, 3, 0.5f));
    expectNear(float3(2, 3, 0.5f), m.scale(), kTolerance);
    EXPECT_NEAR(3.0f, m.determinant3(), kTolerance);
    // The scale is the length of each column, so (3, 4, 0) gives 5 and (0, 12, 5) gives 13.
    // Lengths carry no sign, which means a mirroring shows in determinant3() but not here.
    EXPECT_EQ(float3(5, 2, 13), float3x4(3, 0, 0, 9, 4, 0, 12, 9, 0, 2, 5, 9).scale());
    EXPECT_EQ(-3.0f, float3x4(1, 2, 3, 100, 4, 5, 6, 100, 7, 8, 10, 100).determinant3());
}

TEST(Float3x4Test, Reflection)
{
    // The plane z = 1.
    float3x4 m;
    m.setReflection(float4(0, 0, 1, -1));
    // The plane holds (n, d) with n.p + d = 0. The point at z = 3 lies 2 in front of z = 1 and
    // lands 2 behind it, at -1.
    EXPECT_EQ(float3(1, 2, -1), m.transform(float3(1, 2, 3)));
    EXPECT_EQ(float3(5, 6, 1), m.transform(float3(5, 6, 1)));
    EXPECT_EQ(-1.0f, m.determinant3());

    // A slanted plane through (1, 1, 0) with normal (1, 1, 0) / sqrt 2.
    float4 plane;
    float3 n = math::normalize0(float3(1, 1, 0));
    plane.setPlane(n, float3(1, 1, 0));
    m.setReflection(plane);
    expectNear(float3(2, 2, 5), m.transform(float3(0, 0, 5)), kTolerance);
    // Reflecting twice has to bring a point back to where it started.
    expectNear(float3(0.5f, -1, 2), m.transform(m.transform(float3(0.5f, -1, 2))), kTolerance);
}
