/*
 * Checks the platform strings and the zeroing of the drawing counters. The table test reads each
 * string through the Context functions and again straight from the arrays in gr, so the two must
 * agree. The counter test works through a list of field pointers, so the same short loops can read
 * and fill the fields.
 */
#include "gr/Context.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using gr::Context;

TEST(ContextTest, PlatformTables)
{
    const struct
    {
        Context::PlatformType platform;
        const char* name;
        const char* description;
    } rows[] =
    {
        {Context::PLATFORM_DX, "dx", "DirectX"},
        {Context::PLATFORM_EGL, "egl", "OpenGL ES 1.1"},
        {Context::PLATFORM_PSP, "psp", "Playstation Portable"},
        {Context::PLATFORM_SW, "sw", "Software Renderer"},
        {Context::PLATFORM_N3D, "n3d", "Nokia N3D"},
        {Context::PLATFORM_GLES2, "gles2", "OpenGL ES 2.0"},
        {Context::PLATFORM_GL1, "gl1", "OpenGL 1.4"},
        {Context::PLATFORM_GL2, "gl2", "OpenGL 2.0"},
    };
    for (const auto& r : rows)
    {
        EXPECT_STREQ(Context::getString(r.platform), r.name);
        EXPECT_STREQ(Context::getDescription(r.platform), r.description);
        EXPECT_STREQ(gr::PLATFORM_NAME[r.platform], r.name);
        EXPECT_STREQ(gr::PLATFORM_DESC[r.platform], r.description);
    }
    // Values outside the table, here PLATFORM_COUNT and -1, give an empty string.
    EXPECT_STREQ(Context::getString(Context::PLATFORM_COUNT), "");
    EXPECT_STREQ(Context::getDescription(static_cast<Context::PlatformType>(-1)), "");
}

TEST(ContextTest, StatisticsStartAtZeroAndReset)
{
    Context::Statistics s;
    int* counters[] = {&s.reserved0, &s.reserved1, &s.verticesDrawn, &s.primitivesDrawn, &s.drawCalls,
                       &s.texturedQuads, &s.texturedBatches, &s.textureMemory, &s.textures, &s.imageMemory,
                       &s.images};
    int value = 1;
    // Fills the counters with 1 to 11, so one that reset leaves out cannot pass as zero.
    for (int* c : counters)
    {
        EXPECT_EQ(*c, 0);
        *c = value++;
    }
    s.reset();
    for (int* c : counters)
        EXPECT_EQ(*c, 0);
    // eleven signed 32-bit counters and nothing else
    EXPECT_EQ(sizeof(Context::Statistics), 11 * sizeof(int));
}

} // namespace
