#include "math/RandomUtil.h"
#include "math/float3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

using math::float2;
using math::float3;
using math::float3x3;
using math::RandomUtil;

namespace
{

// The uniform float of a raw lrand48 value n: n times 2^-31 in double
// precision, rounded to float.
float toUniform(uint32_t n)
{
    return static_cast<float>(static_cast<double>(n) / 2147483648.0);
}

float nextUniform()
{
    return toUniform(static_cast<uint32_t>(lrand48()));
}

const float kTwoPi = 6.2831855f;

// lrand48 steps X = (a X + c) mod 2^48 and returns bits 47 to 17 of the new
// X. These helpers set the state so that chosen values come next.
const uint64_t kLcgA = 0x5DEECE66Dull;
const uint64_t kLcgC = 0xB;
const uint64_t kLcgMask = (1ull << 48) - 1;

// Sets the state so that the next step reaches the state next.
void setNextState(uint64_t next)
{
    uint64_t inverse = kLcgA; // Newton's iteration for the inverse of a mod 2^64
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - kLcgA * inverse;
    uint64_t state = ((next - kLcgC) * inverse) & kLcgMask;
    unsigned short seed[3] = {static_cast<unsigned short>(state), static_cast<unsigned short>(state >> 16),
                              static_cast<unsigned short>(state >> 32)};
    seed48(seed);
}

// The next lrand48 value will be n.
void setNextLrand48(uint32_t n)
{
    setNextState(static_cast<uint64_t>(n) << 17);
}

// Sets the state so that the next two uniform draws u and v sum to exactly
// 1 in float arithmetic, with u from about 0.25 on: the low bits of the
// state after the first draw are free, and are searched with the first draw
// for a second value that fits.
bool setNextUniformsSummingToOne(float* u, float* v)
{
    for (uint32_t n1 = 1u << 29; n1 < (1u << 29) + 100000; ++n1)
    {
        float first = toUniform(n1);
        for (uint64_t low = 0; low < (1u << 17); ++low)
        {
            uint64_t x1 = (static_cast<uint64_t>(n1) << 17) | low;
            uint64_t x2 = (kLcgA * x1 + kLcgC) & kLcgMask;
            float second = toUniform(static_cast<uint32_t>(x2 >> 17));
            if (first + second == 1.0f)
            {
                setNextState(x1);
                *u = first;
                *v = second;
                return true;
            }
        }
    }
    return false;
}

// A sampler under test and the same sample computed from the raw draws by
// the sampler's formula, both giving their result as three floats.
struct Sampler
{
    const char* what;
    int draws;
    std::function<float3()> actual;
    std::function<float3()> expected;
};

float3 diskReference(float r1, float r2)
{
    float u = nextUniform();
    float v = nextUniform();
    float rho = (r1 - r2) * (u * u) + r2;
    float theta = v * kTwoPi;
    return float3(std::cos(theta) * rho, std::sin(theta) * rho, 0.0f);
}

float3x3 basisFor(const float3& direction)
{
    float3x3 b;
    b.generateOrthonormalBasisFromZ(math::normalize0(direction));
    return b;
}

std::vector<Sampler> samplers()
{
    const float3 a(1.5f, -2.0f, 3.0f);
    const float3 b(-4.0f, 5.5f, 0.25f);
    const float3 e1(2.0f, 0.5f, -1.0f);
    const float3 e2(-0.5f, 3.0f, 1.5f);
    const float2 a2(1.5f, -2.0f);
    const float2 b2(-4.0f, 5.5f);
    const float2 f1(2.0f, 0.5f);
    const float2 f2(-0.5f, 3.0f);
    const float3 normal(0.3f, -2.0f, 0.7f);

    return {
        {"random", 1, [] { return float3(RandomUtil::random(), 0, 0); },
         [] { return float3(nextUniform(), 0, 0); }},
        {"getRandom", 1, [] { return float3(RandomUtil::getRandom(-3.0f, 7.5f), 0, 0); },
         [] {
             float u = nextUniform();
             return float3((7.5f - -3.0f) * u + -3.0f, 0, 0);
         }},
        {"getPointOnLine", 1, [=] { return RandomUtil::getPointOnLine(a, b); },
         [=] {
             float u = nextUniform();
             return float3(u * (b.x - a.x) + a.x, u * (b.y - a.y) + a.y, u * (b.z - a.z) + a.z);
         }},
        {"getPointOnLine 2D", 1, [=] { return float3(RandomUtil::getPointOnLine(a2, b2), 0); },
         [=] {
             float u = nextUniform();
             return float3(u * (b2.x - a2.x) + a2.x, u * (b2.y - a2.y) + a2.y, 0);
         }},
        {"getPointInBox", 3, [=] { return RandomUtil::getPointInBox(a, b); },
         [=] {
             float u = nextUniform();
             float v = nextUniform();
             float w = nextUniform();
             return float3((b.x - a.x) * u + a.x, (b.y - a.y) * v + a.y, (b.z - a.z) * w + a.z);
         }},
        {"getPointInBox 2D", 2, [=] { return float3(RandomUtil::getPointInBox(a2, b2), 0); },
         [=] {
             float u = nextUniform();
             float v = nextUniform();
             return float3((b2.x - a2.x) * u + a2.x, (b2.y - a2.y) * v + a2.y, 0);
         }},
        {"getPointOnRectangle", 2, [=] { return RandomUtil::getPointOnRectangle(a, e1, e2); },
         [=] {
             float u = nextUniform();
             float v = nextUniform();
             return float3(a.x + u * e1.x + v * e2.x, a.y + u * e1.y + v * e2.y, a.z + u * e1.z + v * e2.z);
         }},
        {"getPointOnRectangle 2D", 2, [=] { return float3(RandomUtil::getPointOnRectangle(a2, f1, f2), 0); },
         [=] {
             float u = nextUniform();
             float v = nextUniform();
             return float3(a2.x + u * f1.x + v * f2.x, a2.y + u * f1.y + v * f2.y, 0);
         }},
        {"getPointOnTriangle", 2, [=] { return RandomUtil::getPointOnTriangle(a, e1, e2); },
         [=] {
             float u = nextUniform();
             float v = nextUniform();
             if (u + v >= 1.0f)
             {
                 u = 1.0f - u;
                 v = 1.0f - v;
             }
             return float3(a.x + u * e1.x + v * e2.x, a.y + u * e1.y + v * e2.y, a.z + u * e1.z + v * e2.z);
         }},
        {"getPointOnTriangle 2D", 2, [=] { return float3(RandomUtil::getPointOnTriangle(a2, f1, f2), 0); },
         [=] {
             float u = nextUniform();
             float v = nextUniform();
             if (u + v >= 1.0f)
             {
                 u = 1.0f - u;
                 v = 1.0f - v;
             }
             return float3(a2.x + u * f1.x + v * f2.x, a2.y + u * f1.y + v * f2.y, 0);
         }},
        {"getPointOnDisk to x and y", 2,
         [] {
             float x = -1;
             float y = -1;
             RandomUtil::getPointOnDisk(3.0f, 1.0f, &x, &y);
             return float3(x, y, 0);
         },
         [] { return diskReference(3.0f, 1.0f); }},
        {"getPointOnDisk", 2, [] { return RandomUtil::getPointOnDisk(0.5f, 2.0f); },
         [] { return diskReference(0.5f, 2.0f); }},
        {"getPointOnDisk 2D", 2, [=] { return float3(RandomUtil::getPointOnDisk(a2, 3.0f, 1.0f), 0); },
         [=] {
             float3 d = diskReference(3.0f, 1.0f);
             return float3(a2.x + d.x, a2.y + d.y, 0);
         }},
        {"getPointOnDisk 3D", 2, [=] { return RandomUtil::getPointOnDisk(a, normal, 3.0f, 1.0f); },
         [=] {
             float3x3 basis = basisFor(normal);
             float3 d = diskReference(3.0f, 1.0f);
             float3 x = basis.getColumn(0);
             float3 y = basis.getColumn(1);
             return float3(a.x + d.x * x.x + d.y * y.x, a.y + d.x * x.y + d.y * y.y, a.z + d.x * x.z + d.y * y.z);
         }},
        {"getPointInCylinder", 3, [] { return RandomUtil::getPointInCylinder(4.0f, 3.0f, 1.0f); },
         [] {
             float3 d = diskReference(3.0f, 1.0f);
             float t = nextUniform();
             return float3(d.x, d.y, t * 4.0f);
         }},
        {"getPointInCylinder between points", 3, [=] { return RandomUtil::getPointInCylinder(a, b, 3.0f, 1.0f); },
         [=] {
             float3 axis(b.x - a.x, b.y - a.y, b.z - a.z);
             float3x3 basis = basisFor(axis);
             float3 d = diskReference(3.0f, 1.0f);
             float t = nextUniform();
             float3 x = basis.getColumn(0);
             float3 y = basis.getColumn(1);
             return float3(a.x + t * axis.x + d.x * x.x + d.y * y.x, a.y + t * axis.y + d.x * x.y + d.y * y.y,
                           a.z + t * axis.z + d.x * x.z + d.y * y.z);
         }},
        {"getPointInSphere", 3, [] { return RandomUtil::getPointInSphere(2.0f, 0.5f); },
         [] {
             float u = nextUniform();
             float v = nextUniform();
             float w = nextUniform();
             float z = (u - 0.5f) + (u - 0.5f);
             float theta = v * kTwoPi;
             float s = std::sqrt(1.0f - z * z);
             float rho = (2.0f - 0.5f) * (w * (w * w)) + 0.5f;
             return float3(s * std::cos(theta) * rho, s * std::sin(theta) * rho, z * rho);
         }},
    };
}

} // namespace

// Each sampler reproduced draw for draw: from the same seed, the sampler and
// the formula over the raw lrand48 values give the same floats, and both
// leave the sequence at the same place.
TEST(RandomUtilTest, SamplersReproduceTheLrand48Sequence)
{
    for (const Sampler& s : samplers())
    {
        SCOPED_TRACE(s.what);
        for (long seed : {1L, 42L, 123456789L})
        {
            srand48(seed);
            std::vector<float3> actual;
            for (int i = 0; i < 500; ++i)
                actual.push_back(s.actual());
            long afterActual = lrand48();

            srand48(seed);
            std::vector<float3> expected;
            for (int i = 0; i < 500; ++i)
                expected.push_back(s.expected());
            long afterExpected = lrand48();

            for (int i = 0; i < 500; ++i)
            {
                ASSERT_EQ(expected[i], actual[i]) << "seed " << seed << " sample " << i;
            }
            EXPECT_EQ(afterExpected, afterActual) << "seed " << seed;

            // The number of draws per sample.
            srand48(seed);
            s.actual();
            srand48(seed);
            for (int i = 0; i < s.draws; ++i)
                lrand48();
            long afterDraws = lrand48();
            srand48(seed);
            s.actual();
            EXPECT_EQ(afterDraws, lrand48()) << "seed " << seed;
        }
    }
}

TEST(RandomUtilTest, UniformAtTheEndsOfTheLrand48Range)
{
    struct Case
    {
        uint32_t n;
        float expected;
    };
    const Case cases[] = {
        {0u, 0.0f},
        {1u, std::ldexp(1.0f, -31)},
        {1u << 30, 0.5f},
        {(1u << 31) - 65, std::nextafter(1.0f, 0.0f)},
        {(1u << 31) - 64, 1.0f},
        {(1u << 31) - 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        setNextLrand48(c.n);
        ASSERT_EQ(static_cast<long>(c.n), lrand48());
        setNextLrand48(c.n);
        EXPECT_EQ(c.expected, RandomUtil::random());
    }
    // A draw of 0 gives the first bound, one of 1.0 the second, whichever is
    // larger.
    setNextLrand48(0);
    EXPECT_EQ(3.0f, RandomUtil::getRandom(3.0f, 1.0f));
    setNextLrand48((1u << 31) - 1);
    EXPECT_EQ(1.0f, RandomUtil::getRandom(3.0f, 1.0f));
}

// The fold of the triangle sampler applies from u + v = 1 exactly.
TEST(RandomUtilTest, TriangleFoldsFromSumOne)
{
    float u = 0;
    float v = 0;
    ASSERT_TRUE(setNextUniformsSummingToOne(&u, &v));
    EXPECT_EQ(toUniform(static_cast<uint32_t>(lrand48())), u);
    EXPECT_EQ(toUniform(static_cast<uint32_t>(lrand48())), v);
    ASSERT_NE(u, v);

    ASSERT_TRUE(setNextUniformsSummingToOne(&u, &v));
    EXPECT_EQ(float2(1.0f - u, 1.0f - v),
              RandomUtil::getPointOnTriangle(float2(0, 0), float2(1, 0), float2(0, 1)));
    ASSERT_TRUE(setNextUniformsSummingToOne(&u, &v));
    EXPECT_EQ(float3(2 * (1.0f - u), 5, 4 * (1.0f - v)),
              RandomUtil::getPointOnTriangle(float3(0, 5, 0), float3(2, 0, 0), float3(0, 0, 4)));
}

TEST(RandomUtilTest, ShapesContainTheirPoints)
{
    srand48(2024);
    const float3 centre(1, 2, 3);
    const float3 normal(0, 3, 4);
    const float3 unitNormal(0, 0.6f, 0.8f);
    for (int i = 0; i < 2000; ++i)
    {
        float u = RandomUtil::random();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);

        float g = RandomUtil::getRandom(3.0f, 1.0f);
        ASSERT_GE(g, 1.0f);
        ASSERT_LE(g, 3.0f);

        // Equal radii: on the sphere, and on the circle in the plane.
        float3 s = RandomUtil::getPointInSphere(2.5f, 2.5f);
        ASSERT_NEAR(2.5f, s.length(), 1e-5f);
        float3 d = RandomUtil::getPointOnDisk(centre, normal, 1.5f, 1.5f) - centre;
        ASSERT_NEAR(1.5f, d.length(), 1e-5f);
        ASSERT_NEAR(0.0f, d.dot(unitNormal), 1e-5f);

        // Shells: between the radii.
        float r = RandomUtil::getPointInSphere(1.0f, 2.0f).length();
        ASSERT_GE(r, 1.0f - 1e-5f);
        ASSERT_LE(r, 2.0f + 1e-5f);
        float2 ring = RandomUtil::getPointOnDisk(float2(0, 0), 1.0f, 2.0f);
        ASSERT_GE(ring.length(), 1.0f - 1e-5f);
        ASSERT_LE(ring.length(), 2.0f + 1e-5f);

        // Cylinder between two points: radial distance within the radii,
        // position along the axis within the segment.
        float3 a(1, 1, 1);
        float3 axis(2, -1, 2); // length 3
        float3 c = RandomUtil::getPointInCylinder(a, a + axis, 0.5f, 1.0f) - a;
        float along = c.dot(axis) / 3.0f;
        ASSERT_GE(along, -1e-5f);
        ASSERT_LE(along, 3.0f + 1e-5f);
        float radial = (c - axis * (along / 3.0f)).length();
        ASSERT_GE(radial, 0.5f - 1e-5f);
        ASSERT_LE(radial, 1.0f + 1e-5f);

        // Triangle: the folded draws stay inside, edges included.
        float2 t = RandomUtil::getPointOnTriangle(float2(0, 0), float2(1, 0), float2(0, 1));
        ASSERT_GE(t.x, 0.0f);
        ASSERT_GE(t.y, 0.0f);
        ASSERT_LE(t.x + t.y, 1.0f + 1e-6f);

        float3 box = RandomUtil::getPointInBox(float3(1, 2, 3), float3(-1, 4, 3));
        ASSERT_GE(box.x, -1.0f);
        ASSERT_LE(box.x, 1.0f);
        ASSERT_GE(box.y, 2.0f);
        ASSERT_LE(box.y, 4.0f);
        ASSERT_EQ(3.0f, box.z);
    }
}

// A zero disk normal and a cylinder with coincident ends have no plane:
// the samples are still defined numbers.
TEST(RandomUtilTest, DegenerateShapesGiveFiniteSamples)
{
    srand48(5);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_TRUE(RandomUtil::getPointOnDisk(float3(1, 2, 3), float3(0, 0, 0), 1.0f, 2.0f).finite());
        EXPECT_TRUE(RandomUtil::getPointInCylinder(float3(1, 2, 3), float3(1, 2, 3), 1.0f, 2.0f).finite());
    }
}
