#include "math/float3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using math::float3;
using math::float3x3;
using math::quaternion;

namespace
{

const float kPi = 3.14159265358979f;

// Tolerance for results that go through sin, cos, square roots or a
// division by a determinant, on matrices with elements of order 1.
const float kTolerance = 1e-5f;

void expectNear(const float3x3& expected, const float3x3& actual, float tolerance)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "element (" << r << ", " << c << ")";
    }
}

void expectNear(const float3& expected, const float3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A rotation of 90 degrees about z and a scaling of x by 2, exactly.
const float3x3 kRotZ90(0, -1, 0,
                       1, 0, 0,
                       0, 0, 1);
const float3x3 kScaleX2(2, 0, 0,
                        0, 1, 0,
                        0, 0, 1);

} // namespace

TEST(Float3x3Test, ConstructionAndAccess)
{
    float3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(6.0f, m(1, 2));
    EXPECT_EQ(8.0f, m.data()[7]);
    EXPECT_EQ(float3(4, 5, 6), m.getRow(1));
    EXPECT_EQ(float3(3, 6, 9), m.getColumn(2));
    EXPECT_EQ(float3x3(1, 4, 7, 2, 5, 8, 3, 6, 9), m.transpose());
    EXPECT_EQ(float3x3(3, 0, 0, 0, 3, 0, 0, 0, 3), float3x3(3.0f));
}

TEST(Float3x3Test, ProductAppliesRightOperandFirst)
{
    // Scale first, then rotate: x goes to 2x, then to 2y.
    float3x3 rs = kRotZ90 * kScaleX2;
    EXPECT_EQ(float3(0, 2, 0), rs * float3(1, 0, 0));
    EXPECT_EQ(kRotZ90 * (kScaleX2 * float3(1, 0, 0)), rs * float3(1, 0, 0));
    // Rotate first, then scale: x goes to y, which the scaling leaves.
    EXPECT_EQ(float3(0, 1, 0), (kScaleX2 * kRotZ90) * float3(1, 0, 0));

    float3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    float3x3 b(-1, 0, 2, 3, 1, -2, 0, 4, 1);
    EXPECT_EQ(float3x3(5, 14, 1, 11, 29, 4, 17, 48, 8), a * b);
    float3 v(1, -2, 3);
    EXPECT_EQ(a * (b * v), (a * b) * v);
    float3 out;
    a.rotate(v, &out);
    EXPECT_EQ(float3(6, 12, 21), out);
    EXPECT_EQ(out, a.rotate(v));
}

TEST(Float3x3Test, DeterminantAndInverse)
{
    struct Case
    {
        float3x3 m;
        float det;
    };
    const Case cases[] = {
        {float3x3(1.0f), 1},
        {float3x3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3},
        {float3x3(2, 0, 0, 0, 3, 0, 0, 0, 4), 24},
        {kRotZ90, 1},
        {float3x3(0, 1, 0, 1, 0, 0, 0, 0, 1), -1},
        {float3x3(1, 2, 3, 2, 4, 6, 0, 1, 1), 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.det, c.m.determinant());
        if (c.det != 0)
            expectNear(float3x3(1.0f), c.m * c.m.inverse(), kTolerance);
        else
            EXPECT_FALSE(c.m.inverse().finite());
    }
    // Unimodular integer matrices have exact integer inverses.
    EXPECT_EQ(float3x3(1, -1, 0, -1, 2, 0, 0, 0, 1), float3x3(2, 1, 0, 1, 1, 0, 0, 0, 1).inverse());
    EXPECT_EQ(float3x3(1, -2, 1, 0, 1, -2, 0, 0, 1), float3x3(1, 2, 3, 0, 1, 2, 0, 0, 1).inverse());
}

TEST(Float3x3Test, AxisRotationIsRightHanded)
{
    for (float angle : {0.3f, 1.0f, -2.0f, kPi})
    {
        SCOPED_TRACE(angle);
        float c = std::cos(angle);
        float s = std::sin(angle);
        expectNear(float3x3(c, -s, 0, s, c, 0, 0, 0, 1), float3x3(float3(0, 0, 1), angle), kTolerance);
        expectNear(float3x3(1, 0, 0, 0, c, -s, 0, s, c), float3x3(float3(2, 0, 0), angle), kTolerance);
        expectNear(float3x3(c, 0, s, 0, 1, 0, -s, 0, c), float3x3(float3(0, 0.5f, 0), angle), kTolerance);

        // The same rotation from the unit quaternion of axis and angle.
        float3 axis = math::normalize0(float3(1, -2, 3));
        float h = angle * 0.5f;
        quaternion q(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
        float3x3 r(axis, angle);
        expectNear(r, float3x3(q), kTolerance);
        EXPECT_NEAR(1.0f, r.determinant(), kTolerance);
        expectNear(float3x3(1.0f), r * r.transpose(), kTolerance);
        expectNear(axis, r * axis, kTolerance);
    }
    EXPECT_EQ(float3x3(1.0f), float3x3(quaternion()));
    EXPECT_FALSE(float3x3(float3(0, 0, 0), 1.0f).finite());
}

TEST(Float3x3Test, Orthonormalize)
{
    float3x3 m(2, 1, 1,
               0, 1, 2,
               1, 0, 3);
    float3x3 o = m.orthonormalize();
    expectNear(float3x3(1.0f), o.transpose() * o, kTolerance);
    // The first column keeps its direction, the second stays in the plane of
    // the first two, and the handedness is kept.
    expectNear(math::normalize0(m.getColumn(0)), o.getColumn(0), kTolerance);
    EXPECT_NEAR(0.0f, o.getColumn(1).dot(m.getColumn(0).cross(m.getColumn(1))), kTolerance);
    EXPECT_GT(o.getColumn(1).dot(m.getColumn(1)), 0.0f);
    EXPECT_NEAR(1.0f, o.determinant(), kTolerance);

    float3x3 r(float3(1, 1, 0), 0.7f);
    expectNear(r, r.orthonormalize(), kTolerance);

    // Linearly dependent columns: no zero guard, NaNs result.
    EXPECT_FALSE(float3x3(1, 2, 0, 0, 0, 0, 0, 0, 1).orthonormalize().finite());
}

TEST(Float3x3Test, OrthonormalBasisFromZ)
{
    float3x3 m;
    m.generateOrthonormalBasisFromZ(float3(0, 0, 1));
    EXPECT_EQ(float3x3(1.0f), m);

    // The hint (0, 1, 0) is parallel to z, so (1, 0, 0) is taken.
    m.generateOrthonormalBasisFromZ(float3(0, 1, 0));
    EXPECT_EQ(float3(0, 0, 1), m.getColumn(0));
    EXPECT_EQ(float3(1, 0, 0), m.getColumn(1));
    EXPECT_EQ(float3(0, 1, 0), m.getColumn(2));

    // With both the hint and (1, 0, 0) parallel, (0, 0, 1) is next.
    m.generateOrthonormalBasisFromZ(float3(1, 0, 0), float3(-3, 0, 0));
    EXPECT_EQ(float3(0, 1, 0), m.getColumn(0));
    EXPECT_EQ(float3(0, 0, 1), m.getColumn(1));

    std::srand(7);
    for (int i = 0; i < 200; ++i)
    {
        float3 z = math::normalize0(float3(std::rand() % 201 - 100.0f, std::rand() % 201 - 100.0f,
                                           std::rand() % 201 - 100.0f));
        if (z == float3())
            continue;
        float3 hint(std::rand() % 3 - 1.0f, std::rand() % 3 - 1.0f, std::rand() % 3 - 1.0f);
        m.generateOrthonormalBasisFromZ(z, hint);
        SCOPED_TRACE(i);
        EXPECT_EQ(z, m.getColumn(2));
        expectNear(float3x3(1.0f), m.transpose() * m, kTolerance);
        expectNear(z, m.getColumn(0).cross(m.getColumn(1)), kTolerance);
    }

    // No candidate qualifies for a zero z: a defined matrix all the same.
    m.generateOrthonormalBasisFromZ(float3(0, 0, 0));
    EXPECT_EQ(float3x3(1, 0, 0, 0, 1, 0, 0, 0, 0), m);
    m.generateOrthonormalBasisFromZ(float3(1e-6f, 0, 0));
    EXPECT_TRUE(m.finite());
    EXPECT_EQ(float3(1e-6f, 0, 0), m.getColumn(2));
}

TEST(Float3x3Test, Finite)
{
    float3x3 m(1.0f);
    EXPECT_TRUE(m.finite());
    m(2, 1) = INFINITY;
    EXPECT_FALSE(m.finite());
    m(2, 1) = NAN;
    EXPECT_FALSE(m.finite());
}
