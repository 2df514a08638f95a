// The application's pure helpers: the eased tweens, the clamp inside a
// margin and the transform between the frames of two point pairs.
#include <gtest/gtest.h>

#include "math/float3.h"
#include "orbalune/GameApp.h"

using orbalune::GameApp;

TEST(GameAppHelpers, Tweens)
{
    struct Case
    {
        float t, b, c, d, out, inOut;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f},
        {0.25f, 1.0f, 0.5f, 0.5f, 1.4375f, 1.25f},
        {0.5f, 1.0f, 0.5f, 0.5f, 1.5f, 1.5f},
        {0.1f, 0.0f, 2.0f, 1.0f, 0.542f, 0.008f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(GameApp::tweenEaseCubicOut(c.t, c.b, c.c, c.d), c.out, 1e-5f);
        EXPECT_NEAR(GameApp::tweenEaseCubicInOut(c.t, c.b, c.c, c.d), c.inOut, 1e-5f);
    }
}

// The margin is a share of the size split over both ends: 0.2 of 100 keeps the value within 10 to
// 90. With 1.5 the bounds are 75 and 25, so 50 drops to 25 and is then raised to 75.
TEST(GameAppHelpers, SafeLimit)
{
    struct Case
    {
        float value, size, margin, out;
    };
    const Case cases[] = {
        {50.0f, 100.0f, 0.2f, 50.0f},
        {95.0f, 100.0f, 0.2f, 90.0f},
        {5.0f, 100.0f, 0.2f, 10.0f},
        // Bounds that cross: the upper one first, then the lower one wins.
        {50.0f, 100.0f, 1.5f, 75.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GameApp::safeLimit(c.value, c.size, c.margin), c.out) << c.value << " " << c.margin;
}

// The pairs differ in length and direction, so the matrix has to scale and turn as well as move.
// The second row stretches length 2 to 5.
TEST(GameAppHelpers, SpaceConversionTakesOnePairOntoTheOther)
{
    struct Case
    {
        math::float3 a, b, c, d;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {10, 20, 0}, {10, 22, 0}},
        {{1, 1, 0}, {3, 1, 0}, {-4, 2, 0}, {0, 5, 0}},
        {{2, -1, 0}, {2, 3, 0}, {0, 0, 0}, {6, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const math::float3x4 m = GameApp::spaceConversionMatrix(c.a, c.b, c.c, c.d);
        const math::float3 a = m.transform(c.a);
        const math::float3 b = m.transform(c.b);
        EXPECT_NEAR(a.x, c.c.x, 1e-4f);
        EXPECT_NEAR(a.y, c.c.y, 1e-4f);
        EXPECT_NEAR(b.x, c.d.x, 1e-4f);
        EXPECT_NEAR(b.y, c.d.y, 1e-4f);
    }
}
