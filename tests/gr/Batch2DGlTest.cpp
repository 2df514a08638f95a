/*
 * Draws rectangles, lines and images through the device's 2D functions on a real GL surface and
 * checks both the resulting pixels and the GL calls made. Draw calls only add vertices to the
 * batcher, which passes them to GL when a change of shader, texture or state ends the batch, or
 * when present() is called. Tests therefore look at the batcher before present() and at pixels,
 * recorded calls and statistics after it. The recorder is cleared after any setup drawing, so that
 * its counts cover only the drawing under test.
 */
#include "DeviceGlFixture.h"

#include "gr/EGL_Primitive.h"
#include "gr/EGL_RenderBatcher.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "math/float2.h"
#include "math/float4.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using gr::EGL_RenderBatcher;

// Adds shortcuts to the device fixture. state() returns a reference to the device's own 2D state,
// so assignments through it affect the draws that follow.
class Batch2DGlTest :
    public DeviceGlFixture
{
protected:
    gr::RenderState2D& state()
    {
        return device->getRenderState2D();
    }

    /** Rows (or columns) of the surface that hold the colour in a given column (or row). */
    int runLength(std::uint32_t colour, int x, int y, bool vertical)
    {
        // Counts all matching pixels on the row or column, whether or not they are adjacent, so it
        // measures a width only when a single shape of that colour crosses it. With vertical set,
        // x picks the column and y is ignored.
        int n = 0;
        for (int i = 0; i < (vertical ? height() : width()); ++i)
        {
            if (pixel(vertical ? x : i, vertical ? i : y) == colour)
                ++n;
        }
        return n;
    }
};

// The corners of a full-screen rectangle land on the clip-space corners,
// with the colour as 0-255 components and the opaque shader.
TEST_F(Batch2DGlTest, FullScreenRectangleGivesTheClipSpaceCorners)
{
    makeDevice(480, 320);
    device->fillRect2D(0xFF00FF00, 0, 0, 480, 320);
    EGL_RenderBatcher* batcher = device->getBatcher();
    // The batcher is examined before present(), while the rectangle is still pending in it.
    EXPECT_EQ(batcher->getShader(), device->getPlainShader());
    EXPECT_EQ(batcher->type(), EGL_RenderBatcher::TYPE_COLORED_QUADS);
    // A rectangle is stored as two separate triangles, which makes six vertices with two corners
    // repeated.
    ASSERT_EQ(batcher->vertices(), 6);
    device->present();

    // After present() the vertices can be read back from the dynamic primitive that the batch was
    // written to.
    ASSERT_EQ(device->dynamicPrimitives().size(), 1);
    gr::EGL_Primitive* prim = device->dynamicPrimitives()[0];
    math::float4 p[6];
    prim->getVertexPositions(0, p, 6);
    // Triangles TL, TR, BL and BL, TR, BR.
    const float expected[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].x, expected[i][0]);
        EXPECT_EQ(p[i].y, expected[i][1]);
        EXPECT_EQ(p[i].z, 0.001f);
    }
    unsigned char* colours = nullptr;
    int stride = 0;
    prim->getVertexDataPtr(gr::VertexFormat::DT_DIFFUSE, &colours, &stride);
    ASSERT_NE(colours, nullptr);
    for (int i = 0; i < 6; ++i)
    {
        // The stride leads from one vertex to the next, as the colours may be interleaved with
        // other vertex data. Opaque green reads 0, 255, 0, 255 whether red or blue comes first.
        EXPECT_EQ(colours[i * stride + 0], 0);
        EXPECT_EQ(colours[i * stride + 1], 255);
        EXPECT_EQ(colours[i * stride + 2], 0);
        EXPECT_EQ(colours[i * stride + 3], 255);
    }
    // All 153600 pixels are filled, so the two triangles leave no gap along their shared diagonal.
    EXPECT_EQ(countColour(0xFF00FF00), 480 * 320);
}

TEST_F(Batch2DGlTest, OpaqueAndTranslucentRectangles)
{
    clearScreen(0xFF0000FF);
    device->fillRect2D(0xFF00FF00, 0, 0, 10, 10);
    // The blend weights the alpha channel by the source alpha as well: (128/255) squared plus
    // 127/255 is about 0.75, which is the 0xBF expected below.
    device->fillRect2D(0x80FF0000, 20, 0, 10, 10);
    device->present();

    EXPECT_EQ(pixel(5, 5), 0xFF00FF00u);
    // Source alpha 128/255 over opaque blue: red 128, blue 127, alpha 0.75.
    EXPECT_TRUE(near(pixel(25, 5), 0xBF80007Fu, 1)) << std::hex << pixel(25, 5);
    EXPECT_EQ(pixel(40, 5), 0xFF0000FFu);
    // The rectangles cover exactly their pixels.
    int l, t, r, b;
    // The right and bottom values are exclusive: pixels 0 to 9 are covered and the bounds report
    // 10.
    findColour(0xFF00FF00, &l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 10);
}

// A translucent rectangle right after an opaque one (or the reverse) is
// drawn with its own blending, in its own batch.
TEST_F(Batch2DGlTest, OpacityChangeEndsTheBatch)
{
    struct Case
    {
        const char* name;
        std::uint32_t first;
        std::uint32_t second;
        std::uint32_t firstPixel;
        std::uint32_t secondPixel;
    };
    // Both orders are tried because either kind of pending batch has to end when the other kind
    // arrives. The expected pixels swap places along with the colours.
    const Case cases[] =
    {
        {"opaque then translucent", 0xFF00FF00, 0x80FF0000, 0xFF00FF00, 0xBF80007F},
        {"translucent then opaque", 0x80FF0000, 0xFF00FF00, 0xBF80007F, 0xFF00FF00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearScreen(0xFF0000FF);
        // Clearing the screen makes GL calls of its own, which must not be counted below.
        recorder.clear();
        device->fillRect2D(c.first, 0, 0, 10, 10);
        device->fillRect2D(c.second, 20, 0, 10, 10);
        device->present();
        // The two rectangles need different shaders, so they cannot share a draw call.
        EXPECT_EQ(drawCalls(), 2);
        EXPECT_TRUE(near(pixel(5, 5), c.firstPixel, 1)) << std::hex << pixel(5, 5);
        EXPECT_TRUE(near(pixel(25, 5), c.secondPixel, 1)) << std::hex << pixel(25, 5);
    }
}

// A global alpha other than 1 selects the blending shader but fades nothing.
TEST_F(Batch2DGlTest, GlobalAlphaSelectsBlendingWithoutFading)
{
    state().alpha = 0.5f;
    device->fillRect2D(0xFF00FF00, 0, 0, 4, 4);
    EXPECT_EQ(device->getBatcher()->getShader(), device->getPlainAlphaShader());
    device->present();
    // The colour's own alpha is 0xFF, so blending covers the background fully; the global 0.5 has
    // no effect on the pixel.
    EXPECT_EQ(pixel(1, 1), 0xFF00FF00u);
}

TEST_F(Batch2DGlTest, LineWidthFollowsTheScaleAcrossTheLine)
{
    struct Case
    {
        const char* name;
        float sx;
        float sy;
        int x0, y0, x1, y1;
        int width;
        int glWidth;
    };
    // The scale that counts is the one across the line. With x scaled by 2, a vertical line of
    // width 2 becomes 4 wide and a horizontal one stays at 2. The slope falls between the two
    // factors, so 3 becomes 4. Width 0 is raised to 1.
    const Case cases[] =
    {
        {"horizontal", 1, 1, 2, 10, 30, 10, 2, 2},
        {"vertical", 1, 1, 10, 2, 10, 30, 4, 4},
        {"horizontal, x scaled", 2, 1, 2, 10, 20, 10, 2, 2},
        {"vertical, x scaled", 2, 1, 10, 2, 10, 30, 2, 4},
        {"3:4 slope, x scaled", 2, 1, 0, 0, 3, 4, 3, 4},
        {"thin", 1, 1, 0, 5, 20, 5, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearScreen(0xFF000000);
        state().sx = c.sx;
        state().sy = c.sy;
        device->drawLine2D(0xFFFFFFFF, c.x0, c.y0, c.x1, c.y1, c.width);
        // The line is only queued at this point, so clearing now leaves just the calls made by
        // present() to be counted.
        recorder.clear();
        device->present();
        ASSERT_EQ(recorder.count("glDrawArrays"), 1);
        // The width is read back from GL itself, where it is still set after the batch has been
        // drawn.
        GLfloat width = 0;
        ::glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(static_cast<int>(width), c.glWidth);
        // Pixels are counted for even widths only, which leaves out the line of width 1; its width
        // is checked through the GL state alone.
        if (c.y0 == c.y1 && c.glWidth % 2 == 0)
        {
            // The column at logical x 10 lies inside each horizontal line of the table. It is
            // multiplied by the scale because pixels are addressed on the surface.
            EXPECT_EQ(runLength(0xFFFFFFFF, static_cast<int>(c.sx * 10), 0, true), c.glWidth);
        }
        if (c.x0 == c.x1 && c.glWidth % 2 == 0)
        {
            // Row 15 crosses the vertical lines between their ends at y 2 and y 30.
            EXPECT_EQ(runLength(0xFFFFFFFF, 0, 15, false), c.glWidth);
        }
    }
}

TEST_F(Batch2DGlTest, LineWithoutLengthDrawsNothing)
{
    device->drawLine2D(0xFFFFFFFF, 5, 5, 5, 5, 3);
    // A line from a point to itself has no direction to measure a width across. It is dropped when
    // it is drawn, so it never reaches the batch.
    EXPECT_EQ(device->getBatcher()->vertices(), 0);
    device->present();
    EXPECT_EQ(drawCalls(), 0);
}

// Which consecutive draws share one GL draw call.
TEST_F(Batch2DGlTest, BatchSplitting)
{
    lang::Ptr<gr::Image> sheetA = makeImage(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000));
    lang::Ptr<gr::Image> sheetB = makeImage(4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00));
    // The lambdas below use these plain pointers, while the two Ptr variables keep the images
    // alive until the test ends.
    gr::Image* a = sheetA;
    gr::Image* b = sheetB;
    gr::EGL_Context* d = device;
    gr::RenderState2D& s = state();

    // The number of draw calls covers everything drawn, while the two textured counts cover images
    // only. A rectangle after a sprite therefore gives 2 calls but one textured quad in one batch.
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        int drawCalls;
        int texturedQuads;
        int texturedBatches;
    };
    // The translation is already applied to the vertices, so changing it does not split a batch,
    // while alpha, clip and option do. Batches are drawn in call order and not sorted by texture:
    // sheets A, B, A need three calls.
    const Case cases[] =
    {
        {"two sprites of one sheet", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); a->draw(d, 4, 0, 2, 2, 2, 2, 2, 2);},
         1, 2, 1},
        {"translation change", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); s.tx = 10; a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2);},
         1, 2, 1},
        {"alpha change", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); s.alpha = 0.5f; a->draw(d, 4, 0, 0, 0, 2, 2, 2, 2);},
         2, 2, 2},
        {"clip change", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); s.clip = gr::Rect(0, 0, 32, 32);
                             a->draw(d, 4, 0, 0, 0, 2, 2, 2, 2);},
         2, 2, 2},
        {"option change", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); s.option2 = 6; a->draw(d, 4, 0, 0, 0, 2, 2, 2, 2);},
         2, 2, 2},
        {"sheets alternating", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); b->draw(d, 4, 0, 0, 0, 2, 2, 2, 2);
                                    a->draw(d, 8, 0, 0, 0, 2, 2, 2, 2);},
         3, 3, 3},
        {"off-screen sprite between", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); b->draw(d, 100, 0, 0, 0, 2, 2, 2, 2);
                                           // At x 100 the middle sprite lies outside the
                                           // 64-pixel-wide surface. It is dropped before it can
                                           // switch the texture, so both sprites of sheet A stay
                                           // in one batch.
                                           a->draw(d, 8, 0, 0, 0, 2, 2, 2, 2);},
         1, 2, 1},
        {"rectangle after sprite", [&] {a->draw(d, 0, 0, 0, 0, 2, 2, 2, 2); d->fillRect2D(0xFFFFFFFF, 4, 4, 2, 2);},
         2, 1, 1},
        {"two opaque rectangles", [&] {d->fillRect2D(0xFFFFFFFF, 0, 0, 2, 2); d->fillRect2D(0xFF00FFFF, 4, 4, 2, 2);},
         1, 0, 0},
        {"opaque and translucent rectangles", [&] {d->fillRect2D(0xFFFFFFFF, 0, 0, 2, 2);
                                                   d->fillRect2D(0x80FFFFFF, 4, 4, 2, 2);},
         2, 0, 0},
        {"off-screen rectangle between", [&] {d->fillRect2D(0xFFFFFFFF, 0, 0, 2, 2); d->fillRect2D(0x80FFFFFF, 64, 0, 2, 2);
                                              // The middle rectangle starts at x 64, just off
                                              // screen. Being translucent it would otherwise end
                                              // the opaque batch, as in the case above.
                                              d->fillRect2D(0xFFFFFFFF, 4, 4, 2, 2);},
         1, 0, 0},
        {"lines of one width", [&] {d->drawLine2D(0xFFFFFFFF, 0, 2, 10, 2, 1); d->drawLine2D(0xFFFFFFFF, 0, 5, 10, 5, 1);},
         1, 0, 0},
        {"lines of two widths", [&] {d->drawLine2D(0xFFFFFFFF, 0, 2, 10, 2, 1); d->drawLine2D(0xFFFFFFFF, 0, 5, 10, 5, 2);},
         2, 0, 0},
        {"line after rectangle", [&] {d->fillRect2D(0xFFFFFFFF, 0, 0, 2, 2); d->drawLine2D(0xFFFFFFFF, 0, 5, 10, 5, 1);},
         2, 0, 0},
        {"nothing drawn", [&] {}, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Earlier cases change translation, alpha, clip or option. As s refers to the device's
        // state, this assignment puts the defaults back for the next case.
        s = gr::RenderState2D();
        device->statistics().reset();
        recorder.clear();
        c.draw();
        // Ends the last open batch; without it, the final draws of a case would be missing from
        // the counts.
        device->present();
        EXPECT_EQ(drawCalls(), c.drawCalls) << recorder.names();
        EXPECT_EQ(device->statistics().texturedQuads, c.texturedQuads);
        EXPECT_EQ(device->statistics().texturedBatches, c.texturedBatches);
    }
}

TEST_F(Batch2DGlTest, FlushingAnEmptyBatcherMakesNoGlCall)
{
    device->getBatcher()->flush();
    device->present();
    // With nothing pending, neither flush() nor present() causes a recorded GL call.
    EXPECT_EQ(recorder.total(), 0) << recorder.names();
}

// A shader used directly flushes pending 2D drawing first.
TEST_F(Batch2DGlTest, ShaderBeginFlushesTheBatch)
{
    device->fillRect2D(0xFFFFFFFF, 0, 0, 2, 2);
    lang::Ptr<gr::Shader> shader = device->createShader("unlit-plain", 0);
    // Creating a shader leaves the batch pending; only begin() forces it out, so that the
    // rectangle is still drawn with its own shader before the new one takes over.
    EXPECT_EQ(drawCalls(), 0);
    shader->begin();
    EXPECT_EQ(drawCalls(), 1);
    EXPECT_EQ(device->getBatcher()->vertices(), 0);
    shader->end();
}

// Drops a rectangle only when it lies wholly off screen.
TEST_F(Batch2DGlTest, CullingKeepsRectanglesThatTouchTheScreen)
{
    struct Case
    {
        int x, y, w, h;
        bool kept;
    };
    // On the 64 x 64 surface, clip x is 2 * x / 64 - 1 and clip y is 1 - 2 * y / 64. The test is
    // not symmetrical: a rectangle that only touches the -1 side is kept, while one that only
    // touches the +1 side is dropped.
    const Case cases[] =
    {
        {64, 0, 10, 10, false},   // left edge at clip x 1
        {-10, 0, 10, 10, true},   // right edge exactly at clip x -1
        {-11, 0, 10, 10, false},
        {0, 64, 10, 10, true},    // top edge exactly at clip y -1
        {0, 65, 10, 10, false},
        {0, -10, 10, 10, false},  // bottom edge at clip y 1
        {0, -9, 10, 10, true},
        {60, 60, 10, 10, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        device->fillRect2D(0xFFFFFFFF, c.x, c.y, c.w, c.h);
        EXPECT_EQ(device->getBatcher()->vertices(), c.kept ? 6 : 0);
        // Throws away the pending vertices without drawing them, so that the next case starts from
        // 0 again.
        device->getBatcher()->reset();
    }
    // The array has one element because C++ allows no empty array; the count of 0 is what is
    // tested, and no points means not culled.
    const math::float3 none[1];
    EXPECT_FALSE(gr::cullScreen(none, 0));
}

// Images drawn 1:1 show their texels, premultiplied alpha blended over the
// background; the power-of-two padding never shows.
TEST_F(Batch2DGlTest, ImagesWithPaddingAndSubRectangles)
{
    const std::uint32_t red = 0xFFFF0000;
    const std::uint32_t green = 0xFF00FF00;
    const std::uint32_t white = 0xFFFFFFFF;
    const std::uint32_t halfRed = 0x80800000;   // premultiplied red at alpha 128
    // The texels are given row by row: red, green, white on top and halfRed, green, red below.
    lang::Ptr<gr::Image> image = makeImage(3, 2, {red, green, white, halfRed, green, red});
    ASSERT_EQ(image->width(), 3);
    ASSERT_EQ(image->height(), 2);
    // The width of 3 is padded to 4 in the texture, while the height of 2 is already a power of
    // two. The image itself still reports 3.
    ASSERT_EQ(image->getTexture()->width(), 4);
    ASSERT_EQ(image->getTexture()->height(), 2);
    EXPECT_EQ(image->getShader(), device->getSpriteAlphaShader());

    clearScreen(0xFF0000FF);
    image->draw(device, 10, 10, 0, 0, 3, 2, 3, 2);
    image->draw(device, 20, 10, 1, 0, 2, 1, 2, 1);   // texels (1, 0) and (2, 0)
    // These coordinates refer to the padded texture: texel column 2 spans 2/4 to 3/4 and row 1
    // spans 1/2 to 1. Dividing by the image width of 3 would pick the wrong texels.
    const math::float2 uv[4] = {math::float2(0.5f, 0.5f), math::float2(0.75f, 0.5f), math::float2(0.5f, 1.0f),
                                math::float2(0.75f, 1.0f)};
    image->draw(device, 30, 10, 1, 1, uv);           // texel (2, 1)
    device->present();
    // The three draws use the same texture and state, so they end up in one batch.
    EXPECT_EQ(drawCalls(), 1);

    EXPECT_EQ(pixel(10, 10), red);
    EXPECT_EQ(pixel(11, 10), green);
    EXPECT_EQ(pixel(12, 10), white);
    // 0x80 red + blue * (1 - 128/255).
    EXPECT_TRUE(near(pixel(10, 11), 0xFF80007F, 1)) << std::hex << pixel(10, 11);
    EXPECT_EQ(pixel(11, 11), green);
    EXPECT_EQ(pixel(12, 11), red);
    EXPECT_EQ(pixel(13, 10), 0xFF0000FFu);   // the padding column is not drawn
    EXPECT_EQ(pixel(20, 10), green);
    EXPECT_EQ(pixel(21, 10), white);
    // The sub-rectangle is only one texel high, so the row beneath it keeps the background.
    EXPECT_EQ(pixel(20, 11), 0xFF0000FFu);
    EXPECT_EQ(pixel(30, 10), red);
    // White appears once from the whole image and once from the sub-rectangle; a further one would
    // mean that texels were drawn outside their rectangles.
    EXPECT_EQ(countColour(white), 2);
}

TEST_F(Batch2DGlTest, ImageWithoutAlphaIsDrawnOpaque)
{
    lang::Ptr<gr::Image> image = device->createImage(2, 1, 0, gr::SurfaceFormat::R8G8B8, nullptr);
    // The requested format is not the one kept: the image reports B8G8R8, which has no alpha
    // channel, and therefore gets the opaque sprite shader.
    EXPECT_EQ(image->format(), gr::SurfaceFormat(gr::SurfaceFormat::B8G8R8));
    EXPECT_EQ(image->getShader(), device->getSpriteShader());
    const unsigned char rgb[6] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00};   // "R8G8B8": blue, green, red bytes
    // The 6 is the length of a source row in bytes, two pixels of three bytes each. The first
    // pixel has 0xFF in its third byte, the red one, and must come out red.
    image->blt(0, 0, rgb, 6, 0, 2, 1, gr::SurfaceFormat::R8G8B8, nullptr, gr::SurfaceFormat());
    clearScreen(0xFF0000FF);
    image->draw(device, 0, 0, 0, 0, 2, 1, 2, 1);
    device->present();
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
}

// Unrotated images ignore the matrix and the pivot; rotated ones turn around
// the pivot.
TEST_F(Batch2DGlTest, ImageMatrixOnlyWithRotation)
{
    lang::Ptr<gr::Image> image = makeImage(2, 1, {0xFFFF0000, 0xFF00FF00});
    clearScreen(0xFF000000);
    // The rotation is still 0, so these matrix and pivot values must have no effect. Only the
    // translation counts and moves the image from x 10 to x 11.
    state().m00 = 3.0f;
    state().m11 = -2.0f;
    state().px = 7.0f;
    state().tx = 1.0f;
    image->draw(device, 10, 10, 0, 0, 2, 1, 2, 1);
    device->present();
    EXPECT_EQ(pixel(11, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(12, 10), 0xFF00FF00u);

    // A quarter turn about the origin: (u, v) goes to (-v, u).
    clearScreen(0xFF000000);
    // Resets the values set above, above all the pivot of 7, which would count once there is a
    // rotation.
    state() = gr::RenderState2D();
    state().rotation = 1.5707964f;
    // The matrix is written by hand as well as the angle. The new x is m00 * u + m10 * v = -v and
    // the new y is m01 * u + m11 * v = u.
    state().m00 = 0.0f;
    state().m01 = 1.0f;
    state().m10 = -1.0f;
    state().m11 = 0.0f;
    image->draw(device, 10, 10, 0, 0, 2, 1, 2, 1);
    device->present();
    // The red texel covers u 0 to 1 and v 0 to 1, which turns into x -1 to 0 and y 0 to 1. From
    // the position (10, 10) that is the pixel (9, 10), with green directly below it.
    EXPECT_EQ(pixel(9, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(9, 11), 0xFF00FF00u);
    // Exactly two pixels differ from the background, so the turned image is neither stretched nor
    // smeared over its neighbours.
    EXPECT_EQ(countColour(0xFF000000), 64 * 64 - 2);
}

// A pattern fill takes its texture coordinates from the screen position.
TEST_F(Batch2DGlTest, PatternIsAnchoredToTheScreen)
{
    // The digits in each name are the texel's column and row.
    const std::uint32_t c00 = 0xFFFF0000, c10 = 0xFF00FF00, c01 = 0xFF0000FF, c11 = 0xFFFFFF00;
    lang::Ptr<gr::Image> image = makeImage(2, 2, {c00, c10, c01, c11});
    clearScreen(0xFF000000);
    const math::float4 scaleBias(2.0f, 2.0f, 0.0f, 0.0f);
    device->texturizeRect2D(image, scaleBias, 1, 1, 2, 2);
    device->present();
    // Screen pixel (x, y) shows texel (x mod 2, y mod 2), so the corner at (1, 1) starts with c11.
    // A pattern tied to the rectangle would start with c00 there.
    EXPECT_EQ(pixel(1, 1), c11);
    EXPECT_EQ(pixel(2, 1), c01);
    EXPECT_EQ(pixel(1, 2), c10);
    EXPECT_EQ(pixel(2, 2), c00);
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
}

// Logical pixels (0, 0) red and (1, 0) green land where the orientation
// turns them on a 64 x 48 surface.
TEST_F(Batch2DGlTest, Orientations)
{
    struct Case
    {
        gr::Context::OrientationType orientation;
        int logicalWidth;
        int redX, redY, greenX, greenY;
    };
    // Pixel positions are those of the surface. At 90 degrees logical x runs down the right edge,
    // so (0, 0) lands on (63, 0) and (1, 0) on (63, 1). At 270 degrees it runs up the left edge
    // from (0, 47).
    const Case cases[] =
    {
        {gr::Context::ORIENTATION_0, 64, 0, 0, 1, 0},
        {gr::Context::ORIENTATION_90, 48, 63, 0, 63, 1},
        {gr::Context::ORIENTATION_180, 64, 63, 47, 62, 47},
        {gr::Context::ORIENTATION_270, 48, 0, 47, 0, 46},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        makeDevice(64, 48, c.orientation);
        // A quarter turn swaps the sides, so the logical width becomes the surface height of 48.
        ASSERT_EQ(device->width(), c.logicalWidth);
        lang::Ptr<gr::Image> image = makeImage(2, 1, {0xFFFF0000, 0xFF00FF00});
        clearScreen(0xFF000000);
        image->draw(device, 0, 0, 0, 0, 2, 1, 2, 1);
        device->fillRect2D(0xFFFFFFFF, 10, 4, 8, 2);
        device->present();
        EXPECT_EQ(pixel(c.redX, c.redY), 0xFFFF0000u);
        EXPECT_EQ(pixel(c.greenX, c.greenY), 0xFF00FF00u);
        // The 8 x 2 rectangle covers 16 pixels in any orientation; turning must neither lose nor
        // add any.
        EXPECT_EQ(countColour(0xFFFFFFFF), 16);
        // The image is let go while the device it was made with still exists, before the next case
        // makes another.
        image = nullptr;
    }
}

// The batch keeps an image alive that its last holder let go of.
TEST_F(Batch2DGlTest, ReleasedImageIsStillDrawn)
{
    lang::Ptr<gr::Image> image = makeImage(1, 1, {0xFFFF0000});
    clearScreen(0xFF000000);
    image->draw(device, 3, 3, 0, 0, 1, 1, 1, 1);
    // The quad is only queued so far. Without a reference held by the batch, the texture would be
    // gone by the time present() draws it.
    image = nullptr;
    device->present();
    EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
}

} // namespace
