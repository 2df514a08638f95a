/*
 * Pins the values a default-constructed RenderState2D starts with, so that a changed default shows
 * up here.
 */
#include "gr/RenderState2D.h"

#include <gtest/gtest.h>

namespace
{

TEST(RenderState2DTest, Defaults)
{
    const gr::RenderState2D s;
    // The default clip spans 64000 units on each axis, centred on the origin, so negative
    // coordinates lie inside it too.
    EXPECT_TRUE(s.clip == gr::Rect(-32000, -32000, 32000, 32000));
    EXPECT_EQ(s.m00, 1.0f);
    EXPECT_EQ(s.m01, 0.0f);
    EXPECT_EQ(s.m10, 0.0f);
    EXPECT_EQ(s.m11, 1.0f);
    EXPECT_EQ(s.tx, 0.0f);
    EXPECT_EQ(s.ty, 0.0f);
    EXPECT_EQ(s.sx, 1.0f);
    EXPECT_EQ(s.sy, 1.0f);
    EXPECT_EQ(s.px, 0.0f);
    EXPECT_EQ(s.py, 0.0f);
    EXPECT_EQ(s.spare0, 0.0f);
    EXPECT_EQ(s.spare1, 0.0f);
    EXPECT_TRUE(s.option0);
    EXPECT_EQ(s.option1, 1);
    EXPECT_EQ(s.option2, 5);
    EXPECT_FALSE(s.option3);
    EXPECT_EQ(s.option4, 0);
    EXPECT_EQ(s.option5, 0.0f);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.rotation, 0.0f);
}

} // namespace
