#include "math/half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using math::floatToHalf;
using math::halfToFloat;

namespace
{

float fromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t toBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool isHalfNaN(unsigned h)
{
    return (h & 0x7C00u) == 0x7C00u && (h & 0x3FFu) != 0;
}

// The value of a half float computed from its fields in double precision,
// independently of the bit manipulation under test.
double halfValue(unsigned h)
{
    int e = (h >> 10) & 0x1F;
    int m = h & 0x3FF;
    double sign = (h & 0x8000u) ? -1.0 : 1.0;
    if (e == 31)
        return m == 0 ? sign * std::numeric_limits<double>::infinity() : std::nan("");
    if (e == 0)
        return sign * std::ldexp(m, -24);
    return sign * std::ldexp(1024 + m, e - 25);
}

// The expected half of a non-NaN float by value: the nearest half with ties
// away from zero, infinity from 65520 up, and +0 for every result of
// magnitude 0 whatever the sign.
unsigned referenceHalf(float f)
{
    unsigned sign = std::signbit(f) ? 0x8000u : 0u;
    double a = std::fabs(static_cast<double>(f));
    if (a >= 65520.0)
        return sign | 0x7C00u;
    if (a < std::ldexp(1.0, -14))
    {
        // The subnormal grid of 2^-24; 1024 steps is the smallest normal.
        double n = std::floor(a * std::ldexp(1.0, 24) + 0.5);
        if (n == 0.0)
            return 0;
        return sign | static_cast<unsigned>(n);
    }
    int k;
    std::frexp(a, &k);
    k -= 1; // a = 1.x * 2^k
    double n = std::floor(a / std::ldexp(1.0, k - 10) + 0.5);
    if (n == 2048.0)
    {
        k += 1;
        n = 1024.0;
    }
    return sign | (static_cast<unsigned>(k + 15) << 10) | (static_cast<unsigned>(n) - 1024u);
}

} // namespace

TEST(HalfTest, FloatToHalfTable)
{
    struct Case
    {
        const char* what;
        float in;
        unsigned out;
    };
    const float largestBelowMinNormal = std::nextafter(std::ldexp(1.0f, -14), 0.0f);
    const Case cases[] = {
        {"one", 1.0f, 0x3C00},
        {"largest half", 65504.0f, 0x7BFF},
        {"just below the overflow tie", 65519.0f, 0x7BFF},
        {"overflow tie rounds to infinity", 65520.0f, 0x7C00},
        {"huge", 1e30f, 0x7C00},
        {"largest float", std::numeric_limits<float>::max(), 0x7C00},
        {"largest negative float", -std::numeric_limits<float>::max(), 0xFC00},
        {"minus two", -2.0f, 0xC000},
        {"one tenth", 0.1f, 0x2E66},
        {"tie away from zero", 1.0f + std::ldexp(1.0f, -11), 0x3C01},
        {"negative tie away from zero", -(1.0f + std::ldexp(1.0f, -11)), 0xBC01},
        {"upper tie away from zero", 1.0f + 3.0f * std::ldexp(1.0f, -11), 0x3C02},
        {"below a tie", std::nextafter(1.0f + std::ldexp(1.0f, -11), 0.0f), 0x3C00},
        {"mantissa carry into exponent", std::nextafter(2.0f, 0.0f), 0x4000},
        {"smallest normal half", std::ldexp(1.0f, -14), 0x0400},
        {"subnormal carries into the smallest normal", largestBelowMinNormal, 0x0400},
        {"smallest subnormal half", std::ldexp(1.0f, -24), 0x0001},
        {"subnormal tie 2^-25", std::ldexp(1.0f, -25), 0x0001},
        {"subnormal tie 3 * 2^-25", 3.0f * std::ldexp(1.0f, -25), 0x0002},
        {"below the smallest tie", std::ldexp(1.0f, -26), 0x0000},
        {"just below 2^-25", std::nextafter(std::ldexp(1.0f, -25), 0.0f), 0x0000},
        {"negative subnormal tie", -std::ldexp(1.0f, -25), 0x8001},
        {"negative tiny gives positive zero", -std::ldexp(1.0f, -26), 0x0000},
        {"negative zero gives positive zero", -0.0f, 0x0000},
        {"float subnormal", std::numeric_limits<float>::denorm_min(), 0x0000},
        {"infinity", std::numeric_limits<float>::infinity(), 0x7C00},
        {"negative infinity", -std::numeric_limits<float>::infinity(), 0xFC00},
        {"quiet NaN bit 22", fromBits(0x7FC00000u), 0x7E00},
        {"NaN with only bit 0 stays NaN", fromBits(0x7F800001u), 0x7C01},
        {"NaN keeps its top payload bits", fromBits(0x7F802000u | 0x155u), 0x7C01},
        {"negative NaN", fromBits(0xFFC00000u), 0xFE00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.out, floatToHalf(c.in));
    }
}

TEST(HalfTest, HalfToFloatTable)
{
    struct Case
    {
        unsigned in;
        float out;
    };
    const Case cases[] = {
        {0x0000, 0.0f},
        {0x0001, std::ldexp(1.0f, -24)},
        {0x03FF, 1023.0f * std::ldexp(1.0f, -24)},
        {0x0400, std::ldexp(1.0f, -14)},
        {0x3C00, 1.0f},
        {0x3C01, 1.0f + std::ldexp(1.0f, -10)},
        {0x7BFF, 65504.0f},
        {0xC000, -2.0f},
        {0x7C00, std::numeric_limits<float>::infinity()},
        {0xFC00, -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(toBits(c.out), toBits(halfToFloat(static_cast<unsigned short>(c.in))));
    }
    EXPECT_EQ(0x80000000u, toBits(halfToFloat(0x8000)));
    // A NaN keeps its payload in the top mantissa bits.
    EXPECT_EQ(0x7FC00000u, toBits(halfToFloat(0x7E00)));
    EXPECT_EQ(0x7F802000u, toBits(halfToFloat(0x7C01)));
}

// Every one of the 65,536 half floats: the float is exactly the half's
// value, and converting back gives the same half (a negative zero comes back
// as +0; a NaN stays the same NaN).
TEST(HalfTest, AllHalvesRoundTrip)
{
    int nans = 0;
    for (unsigned h = 0; h <= 0xFFFF; ++h)
    {
        float f = halfToFloat(static_cast<unsigned short>(h));
        unsigned back = floatToHalf(f);
        if (isHalfNaN(h))
        {
            ++nans;
            ASSERT_TRUE(std::isnan(f)) << h;
            ASSERT_EQ(h, back) << h;
            continue;
        }
        ASSERT_EQ(halfValue(h), static_cast<double>(f)) << h;
        ASSERT_EQ(std::signbit(f), (h & 0x8000u) != 0) << h;
        ASSERT_EQ(h == 0x8000 ? 0u : h, back) << h;
    }
    EXPECT_EQ(2 * 1023, nans);
}

// Rounding by value against the reference: each half, its float
// neighbours, the midpoints to the next half and their neighbours, and a
// stride through every float bit pattern.
TEST(HalfTest, FloatToHalfMatchesNearestTiesAwayFromZero)
{
    auto check = [](float f) {
        if (std::isnan(f))
            return;
        ASSERT_EQ(referenceHalf(f), floatToHalf(f)) << std::hexfloat << f << " bits 0x" << std::hex << toBits(f);
    };
    for (unsigned h = 0; h < 0x7C00; ++h)
    {
        for (unsigned s : {0u, 0x8000u})
        {
            float f = halfToFloat(static_cast<unsigned short>(h | s));
            float next = static_cast<float>(halfValue((h + 1) | s));
            // The midpoint needs at most 12 significant bits: exact in float.
            float mid = static_cast<float>((static_cast<double>(f) + static_cast<double>(next)) / 2.0);
            for (float g : {f, mid})
            {
                check(g);
                check(std::nextafter(g, 0.0f));
                check(std::nextafter(g, g < 0 ? -INFINITY : INFINITY));
            }
        }
    }
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4099)
        check(fromBits(static_cast<uint32_t>(bits)));
}
