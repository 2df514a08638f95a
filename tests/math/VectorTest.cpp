/*
 * Checks the arithmetic of float2, float3 and float4 against values that can be worked out by
 * hand. Results that must be bit-exact are compared with EXPECT_EQ, while rotations, which pass
 * through rounded sines and cosines, go through expectNear with a tolerance. Much of the weight is
 * on the edges: lengths that underflow, zero vectors and axes, infinities and NaN. The tests share
 * only constants and that helper, so they can run in any order.
 */
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using math::float2;
using math::float3;
using math::float4;

namespace
{

const float kPi = 3.14159265358979f;
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kMax = std::numeric_limits<float>::max();

// Rotations go through sin and cos of single-precision angles: results are
// compared to a few units of the last place of values near 1.
const float kRotationTolerance = 1e-6f;

// Compares axis by axis, so a failure names the component that is off.
void expectNear(const float3& expected, const float3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST(VectorTest, ViewsShareStorage)
{
    float3 v(1.0f, 2.0f, 3.0f);
    // The write goes through the view into v itself. If xy() returned a copy, y would still be 2
    // in the next check.
    v.xy().y = 7.0f;
    EXPECT_EQ(float3(1.0f, 7.0f, 3.0f), v);

    float4 w(1.0f, 2.0f, 3.0f, 4.0f);
    w.xyz().z = 9.0f;
    w.xy().x = 8.0f;
    EXPECT_EQ(float4(8.0f, 2.0f, 9.0f, 4.0f), w);
    EXPECT_EQ(float3(8.0f, 2.0f, 9.0f), w.xyz());

    EXPECT_EQ(float3(5.0f, 6.0f, 7.0f), float3(float2(5.0f, 6.0f), 7.0f));
    EXPECT_EQ(float4(1.0f, 2.0f, 3.0f, 4.0f), float4(float3(1.0f, 2.0f, 3.0f), 4.0f));
    EXPECT_EQ(float4(1.0f, 2.0f, 3.0f, 4.0f), float4(float2(1.0f, 2.0f), 3.0f, 4.0f));
}

TEST(VectorTest, ComponentArithmetic)
{
    float3 a(1.0f, 2.0f, 3.0f);
    float3 b(4.0f, -5.0f, 6.0f);
    EXPECT_EQ(float3(5.0f, -3.0f, 9.0f), a + b);
    EXPECT_EQ(float3(-3.0f, 7.0f, -3.0f), a - b);
    EXPECT_EQ(float3(2.0f, 4.0f, 6.0f), 2.0f * a);
    // 1*4 + 2*(-5) + 3*6 = 12, exact in float.
    EXPECT_EQ(12.0f, a.dot(b));
    // Right-handed cross product: x cross y = z.
    EXPECT_EQ(float3(0.0f, 0.0f, 1.0f), math::cross(float3(1.0f, 0.0f, 0.0f), float3(0.0f, 1.0f, 0.0f)));
    // The x component is 2*6 - 3*(-5) = 27, y is 3*4 - 1*6 = 6 and z is 1*(-5) - 2*4 = -13.
    // Swapped operands would flip all three signs.
    EXPECT_EQ(float3(27.0f, 6.0f, -13.0f), a.cross(b));
    EXPECT_EQ(5.0f, float3(3.0f, 0.0f, 4.0f).length());
    EXPECT_EQ(2.0f, a[1]);
    EXPECT_EQ(4.0f, float4(1.0f, 2.0f, 3.0f, 4.0f)[3]);
}

TEST(VectorTest, Normalize0)
{
    struct Case
    {
        const char* what;
        float3 in;
        float3 out;
    };
    const float tiny = std::numeric_limits<float>::min(); // 2^-126
    const Case cases[] = {
        {"3-4-5", float3(3.0f, 4.0f, 0.0f), float3(0.6f, 0.8f, 0.0f)},
        {"axis", float3(0.0f, 0.0f, -7.0f), float3(0.0f, 0.0f, -1.0f)},
        {"zero", float3(0.0f, 0.0f, 0.0f), float3(0.0f, 0.0f, 0.0f)},
        {"subnormal length", float3(1e-39f, 0.0f, 0.0f), float3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Compared without tolerance: the results must equal the nearest floats to 0.6 and 0.8.
        EXPECT_EQ(c.out, math::normalize0(c.in));
    }
    // A NaN length gives the factor 0 too: finite components become 0, and
    // the NaN stays (0 times NaN).
    float3 n = math::normalize0(float3(kNaN, 1.0f, -2.0f));
    // NaN is unequal even to itself, so the components are checked one at a time instead of
    // comparing whole vectors.
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_EQ(0.0f, n.y);
    EXPECT_EQ(0.0f, n.z);

    // The length is taken from the squares: for 2^-126 they underflow, the
    // length is 0 and the guard gives zero. Lengths well above the guard
    // normalise.
    EXPECT_EQ(float3(0.0f, 0.0f, 0.0f), math::normalize0(float3(tiny, 0.0f, 0.0f)));
    // The square, 1e-36, is still a normal float, so the length survives and the division gives
    // about 1.
    EXPECT_NEAR(1.0f, math::normalize0(float3(1e-18f, 0.0f, 0.0f)).x, 1e-6f);

    EXPECT_EQ(float4(0.6f, 0.0f, 0.8f, 0.0f), math::normalize0(float4(3.0f, 0.0f, 4.0f, 0.0f)));
    EXPECT_EQ(float4(0.5f, 0.5f, 0.5f, 0.5f), math::normalize0(float4(2.0f, 2.0f, 2.0f, 2.0f)));
    EXPECT_EQ(float4(), math::normalize0(float4(1e-39f, 0.0f, 0.0f, 1e-39f)));
}

TEST(VectorTest, Normalize2DHasNoGuard)
{
    EXPECT_EQ(float2(0.6f, 0.8f), math::normalize(float2(3.0f, 4.0f)));
    // The length is 0, and 0 divided by 0 is NaN in both components.
    float2 n = math::normalize(float2(0.0f, 0.0f));
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_TRUE(std::isnan(n.y));
}

TEST(VectorTest, SetPlane)
{
    float4 plane;
    // The fourth component is minus the dot product of normal and point: -(0*1 + 0*2 + 2*3) = -6.
    plane.setPlane(float3(0.0f, 0.0f, 2.0f), float3(1.0f, 2.0f, 3.0f));
    // The normal is used as given, not normalised.
    EXPECT_EQ(float4(0.0f, 0.0f, 2.0f, -6.0f), plane);
    // Points on the plane give 0; the normal points to the positive side.
    EXPECT_EQ(0.0f, plane.dot(float4(5.0f, -4.0f, 3.0f, 1.0f)));
    // 2*4 - 6 = 2, on the side the normal points to.
    EXPECT_GT(plane.dot(float4(0.0f, 0.0f, 4.0f, 1.0f)), 0.0f);
}

TEST(VectorTest, RotateIsRightHanded)
{
    struct Case
    {
        const char* what;
        float3 v;
        float3 axis;
        float angle;
        float3 expected;
    };
    const Case cases[] = {
        {"x about z", float3(1, 0, 0), float3(0, 0, 1), kPi / 2, float3(0, 1, 0)},
        {"y about x", float3(0, 1, 0), float3(1, 0, 0), kPi / 2, float3(0, 0, 1)},
        {"z about y", float3(0, 0, 1), float3(0, 1, 0), kPi / 2, float3(1, 0, 0)},
        {"x about -z", float3(1, 0, 0), float3(0, 0, -1), kPi / 2, float3(0, -1, 0)},
        {"negative angle", float3(1, 0, 0), float3(0, 0, 1), -kPi / 2, float3(0, -1, 0)},
        {"axis of any length", float3(1, 0, 0), float3(0, 0, 5), kPi / 2, float3(0, 1, 0)},
        {"half turn", float3(1, 2, 3), float3(0, 0, 1), kPi, float3(-1, -2, 3)},
        {"about the diagonal cycles the axes", float3(1, 0, 0), float3(1, 1, 1), 2 * kPi / 3,
         float3(0, 1, 0)},
        {"vector on the axis stays", float3(2, 2, 2), float3(1, 1, 1), 1.0f, float3(2, 2, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The tolerance is 4e-6, wide enough for components up to 3, whose last place is coarser
        // than that of values near 1.
        expectNear(c.expected, c.v.rotate(c.axis, c.angle), 4 * kRotationTolerance);
    }
    // A zero axis has no direction to turn about, and the result shows this by not being finite.
    float3 bad = float3(1, 0, 0).rotate(float3(0, 0, 0), 1.0f);
    EXPECT_FALSE(bad.finite());
}

TEST(VectorTest, Finite)
{
    struct Case
    {
        float value;
        bool finite;
    };
    // 1e-45f rounds to the smallest subnormal float, which still counts as finite, as do the
    // largest values of either sign.
    const Case cases[] = {
        {0.0f, true}, {kMax, true}, {-kMax, true}, {1e-45f, true},
        {kInf, false}, {-kInf, false}, {kNaN, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The value under test sits in the last component, and once in the first, so a check that
        // stops early would be caught.
        EXPECT_EQ(c.finite, float2(1.0f, c.value).finite());
        EXPECT_EQ(c.finite, float3(1.0f, 2.0f, c.value).finite());
        EXPECT_EQ(c.finite, float3(c.value, 2.0f, 3.0f).finite());
        EXPECT_EQ(c.finite, float4(1.0f, 2.0f, 3.0f, c.value).finite());
    }
}
