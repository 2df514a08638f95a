#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "lang/Math.h"

TEST(MathTest, PiIsTheNearestFloat)
{
    EXPECT_EQ(lang::Math::PI, 3.14159274f);
}

TEST(MathTest, RandomIsTheNextLrand48DrawScaledToTheUnitInterval)
{
    // Drawn from the same sequence: the expected values come from lrand48
    // itself after the same seed.
    srand48(2026);
    long draws[64];
    for (long& d : draws)
        d = lrand48();
    srand48(2026);
    for (long d : draws)
        EXPECT_EQ(lang::Math::random(), static_cast<float>(d / 2147483648.0));
}

TEST(MathTest, RandomReachesOneForTheLargestDraws)
{
    // seed48 puts the generator in a state whose next draw is chosen: the
    // state after the draw x' = a*x + c, and lrand48 returns its top 31 bits.
    struct Case { uint32_t draw; float expected; };
    const Case cases[] = {
        {0, 0.0f},
        {0x7FFFFFFFu - 64, static_cast<float>((0x7FFFFFFFu - 64) / 2147483648.0)},
        {0x7FFFFFFFu - 63, 1.0f},
        {0x7FFFFFFFu, 1.0f},
    };
    const uint64_t a = 0x5DEECE66Dull, c = 0xB, mask = (1ull << 48) - 1;
    // Inverse of a modulo 2^48, for stepping the state back by one draw.
    uint64_t inv = 1;
    for (int i = 0; i < 6; ++i)
        inv = (inv * (2 - a * inv)) & mask;
    for (const Case& k : cases)
    {
        uint64_t next = static_cast<uint64_t>(k.draw) << 17;
        uint64_t state = ((next - c) * inv) & mask;
        unsigned short seed[3] = {static_cast<unsigned short>(state), static_cast<unsigned short>(state >> 16),
                                  static_cast<unsigned short>(state >> 32)};
        seed48(seed);
        EXPECT_EQ(lang::Math::random(), k.expected) << k.draw;
    }
}

TEST(MathTest, ToInt32TruncatesSaturatesAndMapsNaNToZero)
{
    const struct
    {
        double value;
        int expected;
    } cases[] = {
        {30.9, 30}, {-30.9, -30}, {0.0, 0}, {-0.0, 0},
        {2147483646.0, 2147483646}, {2147483647.0, 2147483647}, {3e9, 2147483647},
        {-2147483648.0, -2147483647 - 1}, {-3e9, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lang::Math::toInt32(c.value), c.expected) << c.value;
}

// A script's float numbers (widened exactly) become integers the same way.
TEST(MathTest, ToInt32OfFloats)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float in;
        int out;
    };
    const Case cases[] = {{2.9f, 2},           {-2.7f, -2},         {0.0f, 0},
                          {std::nanf(""), 0},  {inf, 2147483647},   {-inf, -2147483647 - 1},
                          {3e9f, 2147483647},  {-3e9f, -2147483647 - 1}, {2147483520.0f, 2147483520}};
    for (const Case& c : cases)
        EXPECT_EQ(lang::Math::toInt32(c.in), c.out) << c.in;
}
