/*
 * Drives an EGL_Context on a GL surface and checks it from three sides: its own getters, the GL
 * calls the recorder has logged, and the state or pixels read back from GL. EGL_State keeps a
 * static mirror of the GL state and drops calls that would change nothing, so tests take a fresh
 * device where the starting state matters. Call counts are relative to the last recorder.clear(),
 * which therefore has to come after the set-up. Expected rectangles and matrices for the four
 * orientations are worked out by hand in tables and small helpers that several tests share.
 */
#include "gr/EGL_Context.h"
#include "gr/EGL_GL.h"
#include "gr/EGL_State.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr_formats/GraphicsException.h"
#include "gr_formats/SurfaceFormat.h"
#include "gr_formats/VertexFormat.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include "support/GlFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using gr::Context;
using gr::EGL_Context;
using gr::Rect;

const Context::OrientationType s_orientations[] =
{
    Context::ORIENTATION_0, Context::ORIENTATION_90, Context::ORIENTATION_180, Context::ORIENTATION_270
};

// Returns a std::string that owns its characters, so the text outlives whatever format() hands
// back.
std::string s_message(const lang::Throwable& e)
{
    return e.getMessage().format().c_str();
}

// Holds one device at a time. A test that needs a certain size calls makeSurface first; device()
// then passes the current width and height back in, so the size survives the change of context.
class EGL_ContextGlTest :
    public GlFixture
{
protected:
    /**
     * A device on a new GL context of the current surface size (as every
     * device in the application starts on a new context), the recorder
     * emptied after its construction.
     */
    EGL_Context* device(Context::OrientationType orientation = Context::ORIENTATION_0)
    {
        // The old device goes while its GL context still exists, because makeSurface replaces that
        // context.
        m_device = nullptr;
        makeSurface(width(), height());
        m_device = gr::EGL_createContext(width(), height(), orientation);
        recorder.clear();
        // The fixture holds the reference, so the raw pointer is good only until the next call of
        // device() or the end of the test.
        return m_device;
    }

    lang::Ptr<EGL_Context> m_device;

    ~EGL_ContextGlTest() override
    {
        m_device = nullptr;
    }
};

TEST_F(EGL_ContextGlTest, ConstructionSetsFrontFaceDepthTestAndViewportOnce)
{
    makeSurface(64, 48);
    recorder.clear();
    lang::Ptr<EGL_Context> ctx = gr::EGL_createContext(64, 48, Context::ORIENTATION_0);
    // A count by name alone takes in every call of that function, a count with arguments only the
    // matching ones. Together they prove that there was one call and that it had this value.
    EXPECT_EQ(recorder.count("glFrontFace"), 1) << recorder.dump();
    EXPECT_EQ(recorder.count("glFrontFace", {GL_CW}), 1);
    EXPECT_EQ(recorder.count("glEnable", {GL_DEPTH_TEST}), 1);
    EXPECT_EQ(recorder.count("glViewport"), 1);
    EXPECT_EQ(recorder.count("glViewport", {0, 0, 64, 48}), 1);
    EXPECT_EQ(ctx->viewport(), Rect(0, 0, 64, 48));

    EXPECT_EQ(ctx->platform(), Context::PLATFORM_EGL);
    EXPECT_STREQ(ctx->platformString(), "egl");
    EXPECT_TRUE(ctx->ready());
    EXPECT_EQ(ctx->surfaceFormat().type(), gr::SurfaceFormat::R5G6B5);
    EXPECT_EQ(ctx->nativeWidth(), 64);
    EXPECT_EQ(ctx->nativeHeight(), 48);
    EXPECT_FALSE(ctx->isTextureShadowingEnabled());
    EXPECT_EQ(ctx->time(), 0.0f);
    EXPECT_TRUE(ctx->cameraPosition().x == 0.0f && ctx->cameraPosition().w == 0.0f);
    EXPECT_EQ(ctx->getRenderState2D().option2, 5);
    EXPECT_FLOAT_EQ(ctx->aspect(), 64.0f / 48.0f);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ((&ctx->statistics().reserved0)[i], 0);
}

// A new device stands on a new GL context: the mirror starts over, so state
// and reused object names of the old context do not hide calls.
TEST_F(EGL_ContextGlTest, EveryDeviceStartsFromGLsInitialState)
{
    {
        // Leaves blending on, texture 1 bound and depth writes off in the static mirror. If the
        // second device kept these values, the same three calls below would look redundant and
        // would not reach the new GL context, which has none of them set.
        lang::Ptr<EGL_Context> first = gr::EGL_createContext(64, 64, Context::ORIENTATION_0);
        EGL_State::setEnabled(GL_BLEND, true);
        EGL_State::bindTexture(1);
        EGL_State::setDepthMask(false);
    }
    makeSurface(64, 64);
    lang::Ptr<EGL_Context> second = gr::EGL_createContext(64, 64, Context::ORIENTATION_0);
    recorder.clear();
    EGL_State::setEnabled(GL_BLEND, true);
    EGL_State::bindTexture(1);
    EGL_State::setDepthMask(false);
    EXPECT_EQ(recorder.count("glEnable", {GL_BLEND}), 1) << recorder.dump();
    EXPECT_EQ(recorder.count("glBindTexture", {GL_TEXTURE_2D, 1}), 1);
    EXPECT_EQ(recorder.count("glDepthMask", {GL_FALSE}), 1);
    // Dithering is on in a new GL context, so a mirror that simply starts with every switch off
    // would fail here.
    EXPECT_TRUE(EGL_State::sm_current.isEnabled(GL_DITHER));
}

TEST_F(EGL_ContextGlTest, OrientationSwapsTheLogicalSize)
{
    makeSurface(48, 80);
    const struct
    {
        Context::OrientationType orientation;
        int width;
        int height;
    } rows[] =
    {
        {Context::ORIENTATION_0, 48, 80},
        {Context::ORIENTATION_90, 80, 48},
        {Context::ORIENTATION_180, 48, 80},
        {Context::ORIENTATION_270, 80, 48},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.orientation);
        EGL_Context* ctx = device(r.orientation);
        EXPECT_EQ(ctx->orientation(), r.orientation);
        // A quarter turn swaps the logical size, 48 x 80 becoming 80 x 48, while surfaceWidth and
        // surfaceHeight below stay the same for all four rows.
        EXPECT_EQ(ctx->width(), r.width);
        EXPECT_EQ(ctx->height(), r.height);
        EXPECT_EQ(ctx->viewport(), Rect(0, 0, r.width, r.height));
        EXPECT_EQ(ctx->surfaceWidth(), 48);
        EXPECT_EQ(ctx->surfaceHeight(), 80);
        // the full logical screen is the full surface
        GLint v[4] = {};
        ::glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(v[0], 0);
        EXPECT_EQ(v[1], 0);
        EXPECT_EQ(v[2], 48);
        EXPECT_EQ(v[3], 80);
    }
}

TEST_F(EGL_ContextGlTest, A480x800DeviceTurnedBy90)
{
    makeSurface(480, 800);
    EGL_Context* ctx = device(Context::ORIENTATION_90);
    EXPECT_EQ(ctx->width(), 800);
    EXPECT_EQ(ctx->height(), 480);
    // the constructor already set this viewport; a fresh mirror sees the call
    EGL_State::sm_current.viewport = Rect(-10000, -10000, 10000, 10000);
    ctx->setViewport(Rect(0, 0, 800, 480));
    EXPECT_EQ(recorder.count("glViewport", {0, 0, 480, 800}), 1) << recorder.dump();

    int x = 10;
    int y = 20;
    ctx->transformPointToScreen(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 470);
}

TEST_F(EGL_ContextGlTest, TransformPointToScreenTable)
{
    makeSurface(64, 48);
    const struct
    {
        Context::OrientationType orientation;
        int x;
        int y;
    } rows[] =
    {
        // logical 64 x 48 at 0 and 180, 48 x 64 at 90 and 270; point (10, 20)
        {Context::ORIENTATION_0, 10, 20},
        {Context::ORIENTATION_90, 20, 64 - 10},
        {Context::ORIENTATION_180, 64 - 10, 48 - 20},
        {Context::ORIENTATION_270, 48 - 20, 10},
    };
    for (const auto& r : rows)
    {
        EGL_Context* ctx = device(r.orientation);
        // The two variables are both input and output of the call, so they start again from (10,
        // 20) for each orientation.
        int x = 10;
        int y = 20;
        ctx->transformPointToScreen(x, y);
        EXPECT_EQ(x, r.x) << r.orientation;
        EXPECT_EQ(y, r.y) << r.orientation;
    }
}

// Logical rectangle (10, 20, 110, 70) on a 320 x 480 surface.
struct GLRectCase
{
    Context::OrientationType orientation;
    int x;
    int y;
    int w;
    int h;
};

// The boxes are in GL's form: lower left corner, width and height, with y counted up from the
// bottom of the surface. At 0 the logical bottom edge 70 gives y = 480 - 70 = 410 and the size
// stays 100 x 50. At 90 the turned rectangle ends at row 110, so y = 480 - 110 = 370, and the size
// becomes 50 x 100.
const GLRectCase s_glRectCases[] =
{
    {Context::ORIENTATION_0, 10, 480 - 70, 100, 50},
    // logical 480 x 320: (H - bottom, left, H - top, right) = (250, 10, 300, 110)
    {Context::ORIENTATION_90, 250, 480 - 110, 50, 100},
    // (W - right, H - bottom, W - left, H - top) = (210, 410, 310, 460)
    {Context::ORIENTATION_180, 210, 20, 100, 50},
    // logical 480 x 320: (top, W - right, bottom, W - left) = (20, 370, 70, 470)
    {Context::ORIENTATION_270, 20, 10, 50, 100},
};

TEST_F(EGL_ContextGlTest, ViewportAndScissorAreRotatedIntoTheSurface)
{
    makeSurface(320, 480);
    for (const GLRectCase& c : s_glRectCases)
    {
        SCOPED_TRACE(c.orientation);
        EGL_Context* ctx = device(c.orientation);
        ctx->setViewport(Rect(10, 20, 110, 70));
        // The getter keeps giving the logical rectangle; only the GL call carries the turned one.
        EXPECT_EQ(ctx->viewport(), Rect(10, 20, 110, 70));
        // The recorder stores arguments as doubles, hence the casts; whole numbers of this size
        // compare exactly.
        EXPECT_EQ(recorder.count("glViewport", {double(c.x), double(c.y), double(c.w), double(c.h)}), 1)
            << recorder.dump();
        ctx->setClipRect(Rect(10, 20, 110, 70));
        EXPECT_EQ(recorder.count("glScissor", {double(c.x), double(c.y), double(c.w), double(c.h)}), 1)
            << recorder.dump();
        EXPECT_EQ(::glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
        // the clip rectangle is not the viewport
        EXPECT_EQ(ctx->viewport(), Rect(10, 20, 110, 70));
        // the same again: nothing reaches GL
        recorder.clear();
        ctx->setViewport(Rect(10, 20, 110, 70));
        ctx->setClipRect(Rect(10, 20, 110, 70));
        EXPECT_EQ(recorder.count("glViewport") + recorder.count("glScissor"), 0) << recorder.dump();
    }
}

TEST_F(EGL_ContextGlTest, InvertedClipGivesAnEmptyScissorBox)
{
    makeSurface(64, 64);
    EGL_Context* ctx = device();
    // The edges are crossed: the width would be 40 - 50 = -10 and the height 5 - 10 = -5. GL
    // refuses a negative scissor size and keeps the old box, so both have to be cut to 0 before
    // the call for nothing to be drawn.
    ctx->setClipRect(Rect(50, 10, 40, 5));
    // ASSERT rather than EXPECT, since the code after it indexes the recorded calls and must not
    // run when the list is empty.
    ASSERT_EQ(recorder.count("glScissor"), 1) << recorder.dump();
    const std::vector<double> args = recorder.calls("glScissor")[0].args;
    EXPECT_EQ(args[2], 0.0);
    EXPECT_EQ(args[3], 0.0);
    GLint box[4] = {};
    ::glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 0);
    EXPECT_EQ(box[3], 0);
}

TEST_F(EGL_ContextGlTest, ResetWithANewSizeOnly)
{
    makeSurface(64, 64);
    EGL_Context* ctx = device(Context::ORIENTATION_90);
    ctx->setViewport(Rect(1, 2, 3, 4));
    recorder.clear();
    // The size is the one the device already has, so reset leaves the viewport alone instead of
    // going back to the full screen.
    ctx->reset(64, 64);
    EXPECT_EQ(recorder.total(), 0) << recorder.dump();
    EXPECT_EQ(ctx->viewport(), Rect(1, 2, 3, 4));

    // The arguments are the surface size. The device is turned by 90, so 32 x 48 becomes a logical
    // 48 x 32, and the viewport returns to the whole screen.
    ctx->reset(32, 48);
    EXPECT_EQ(ctx->width(), 48);
    EXPECT_EQ(ctx->height(), 32);
    EXPECT_EQ(ctx->viewport(), Rect(0, 0, 48, 32));
    EXPECT_EQ(recorder.count("glViewport", {0, 0, 32, 48}), 1) << recorder.dump();
    // the native size is the construction size
    EXPECT_EQ(ctx->nativeWidth(), 64);
    ctx->setNativeSize(10, 20);
    EXPECT_EQ(ctx->nativeWidth(), 10);
    EXPECT_EQ(ctx->nativeHeight(), 20);
}

TEST_F(EGL_ContextGlTest, SetOrientationResetsTheViewportOnlyOnAChange)
{
    makeSurface(64, 48);
    EGL_Context* ctx = device();
    ctx->setViewport(Rect(5, 5, 10, 10));
    ctx->setOrientation(Context::ORIENTATION_0);
    EXPECT_EQ(ctx->viewport(), Rect(5, 5, 10, 10));
    // A real change drops the custom viewport, because its numbers belong to the old logical size:
    // 64 x 48 is now 48 x 64.
    ctx->setOrientation(Context::ORIENTATION_270);
    EXPECT_EQ(ctx->viewport(), Rect(0, 0, 48, 64));
}

// Fills the matrix with 1 to 16 row by row: (0, 0) is 1, (1, 0) is 5 and (3, 3) is 16. No two
// entries are equal, so a swapped row, a lost sign or a transposed load cannot go unnoticed.
math::float4x4 s_sample()
{
    math::float4x4 p;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            p(r, c) = static_cast<float>(1 + 4 * r + c);
    }
    return p;
}

/** P with rows 0 and 1 replaced as a turn of the screen does. */
math::float4x4 s_turned(const math::float4x4& p, int orientation)
{
    // Rows 0 and 1 produce clip x and clip y, so changing only these turns the picture and leaves
    // depth and w as they were. For orientation 1 the new x is the old y and the new y is minus
    // the old x: column 0 of the sample goes from (1, 5) to (5, -1).
    math::float4x4 out = p;
    for (int c = 0; c < 4; ++c)
    {
        const float r0 = p(0, c);
        const float r1 = p(1, c);
        // The cases are the numeric values of the orientations, 1 for 90, 2 for 180 and 3 for 270;
        // 0 falls to the default and keeps the matrix unchanged.
        switch (orientation)
        {
        case 1: out(0, c) = r1; out(1, c) = -r0; break;
        case 2: out(0, c) = -r0; out(1, c) = -r1; break;
        case 3: out(0, c) = -r1; out(1, c) = r0; break;
        default: break;
        }
    }
    return out;
}

// glLoadMatrixf takes its 16 values column by column, while m(r, c) names the row first, so the
// column loop is the outer one. For the sample matrix the list starts 1, 5, 9, 13.
std::vector<double> s_columnMajor(const math::float4x4& m)
{
    std::vector<double> out;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
            out.push_back(m(r, c));
    }
    return out;
}

TEST_F(EGL_ContextGlTest, ProjectionIsTurnedWithTheScreen)
{
    makeSurface(64, 64);
    const math::float4x4 p = s_sample();
    for (Context::OrientationType o : s_orientations)
    {
        SCOPED_TRACE(o);
        EGL_Context* ctx = device(o);
        ctx->setProjection(p);
        const math::float4x4 expected = s_turned(p, o);
        // The device stores the turned matrix, not the one passed in, so projectionTransform()
        // does not give back p unless the orientation is 0.
        EXPECT_TRUE(ctx->projectionTransform() == expected);
        ASSERT_EQ(recorder.count("glLoadMatrixf"), 1) << recorder.dump();
        EXPECT_EQ(recorder.calls("glLoadMatrixf")[0].args, s_columnMajor(expected));
        EXPECT_EQ(recorder.count("glMatrixMode", {GL_PROJECTION}), 1);
        // GL holds it now: no second load
        ctx->setProjection(p);
        EXPECT_EQ(recorder.count("glLoadMatrixf"), 1);
    }
    // Turning the identity gives the turn matrix itself, so multiplying a projection by one of
    // these from the left has the same effect as the row changes in s_turned.
    EXPECT_TRUE(gr::rot90 == s_turned(math::float4x4(1.0f), 1));
    EXPECT_TRUE(gr::rot180 == s_turned(math::float4x4(1.0f), 2));
    EXPECT_TRUE(gr::rot270 == s_turned(math::float4x4(1.0f), 3));
}

TEST_F(EGL_ContextGlTest, ClearTable)
{
    const struct
    {
        bool colour;
        bool depth;
        bool stencil;
        // Expected number of glClear calls: none when no flag is set, and a single one with the
        // bits combined when there are several.
        int clears;
        GLbitfield mask;
    } rows[] =
    {
        {false, false, false, 0, 0},
        {true, false, false, 1, GL_COLOR_BUFFER_BIT},
        {false, true, false, 1, GL_DEPTH_BUFFER_BIT},
        {false, false, true, 1, GL_STENCIL_BUFFER_BIT},
        {true, true, true, 1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
        {true, true, false, 1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.colour) + std::to_string(r.depth) + std::to_string(r.stencil));
        // Each row needs a new device. Several rows clear to the same colour, and on a shared
        // device only the first of them would send glClearColor; a depth mask left off by an
        // earlier row would also spoil the check below.
        EGL_Context* ctx = device();
        ctx->clear(0xFF204060, r.colour, r.depth, r.stencil);
        EXPECT_EQ(recorder.count("glClear"), r.clears) << recorder.dump();
        if (r.clears == 1)
        {
            EXPECT_EQ(recorder.count("glClear", {double(r.mask)}), 1);
        }
        EXPECT_EQ(recorder.count("glClearColor"), r.colour ? 1 : 0);
        // depth writes are on only for the clear, off afterwards
        GLboolean mask = GL_TRUE;
        ::glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        // A row without a depth clear keeps GL's initial mask, which is on. A row with one ends
        // with the mask off, so code that wants depth writes after a clear has to turn them on
        // itself.
        EXPECT_EQ(mask == GL_TRUE, !r.depth);
        EXPECT_EQ(EGL_State::sm_current.depthMask, !r.depth);
        // the clip rectangle limits clearing
        EXPECT_EQ(::glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    }
}

TEST_F(EGL_ContextGlTest, ClearFillsTheScreen)
{
    makeSurface(40, 30);
    EGL_Context* ctx = device();
    ctx->clear(0xFF336699, true, true, true);
    EXPECT_EQ(countColour(0xFF336699), 40 * 30);
    // a second clear of the same colour sets no clear colour
    recorder.clear();
    // Depth and stencil are left out this time, yet the clear must still happen: the repeated
    // colour saves the glClearColor call, not the glClear.
    ctx->clear(0xFF336699, true, false, false);
    EXPECT_EQ(recorder.count("glClearColor"), 0);
    EXPECT_EQ(recorder.count("glClear"), 1);
}

// The same logical rectangle (10, 20, 30, 40) on a 64 x 48 surface, as it
// appears on the surface (top-left origin) for each orientation.
struct TurnedBox
{
    Context::OrientationType orientation;
    int left;
    int top;
    int right;
    int bottom;
};

// At 90 a logical point (x, y) lands at (64 - y, x): the corners (10, 20) and (30, 40) go to (44,
// 10) and (24, 30), which makes the box 24, 10, 44, 30. At 180 it lands at (64 - x, 48 - y), and
// at 270 at (y, 48 - x). The box is 20 x 20 in each case, so the pixel counts do not depend on the
// orientation.
const TurnedBox s_turnedBoxes[] =
{
    {Context::ORIENTATION_0, 10, 20, 30, 40},
    // logical 48 x 64; the logical top edge is the surface's right side
    {Context::ORIENTATION_90, 64 - 40, 10, 64 - 20, 30},
    {Context::ORIENTATION_180, 64 - 30, 48 - 40, 64 - 10, 48 - 20},
    {Context::ORIENTATION_270, 20, 48 - 30, 40, 48 - 10},
};

TEST_F(EGL_ContextGlTest, ClippedClearLandsWhereTheScreenIsTurned)
{
    makeSurface(64, 48);
    for (const TurnedBox& b : s_turnedBoxes)
    {
        SCOPED_TRACE(b.orientation);
        EGL_Context* ctx = device(b.orientation);
        ctx->clear(0xFF000000, true, false, false);
        // This writes into the device's own state through the returned reference. The next clear
        // picks the clip up from there, with no call of setClipRect in the test.
        ctx->getRenderState2D().clip = Rect(10, 20, 30, 40);
        ctx->clear(0xFFFF0000, true, false, false);
        int l, t, r, bt;
        findColour(0xFFFF0000, &l, &t, &r, &bt);
        EXPECT_EQ(l, b.left);
        EXPECT_EQ(t, b.top);
        EXPECT_EQ(r, b.right);
        EXPECT_EQ(bt, b.bottom);
        // The four edges alone would also fit a box with holes. With 400 pixels counted inside a
        // 20 x 20 box, it must be filled completely.
        EXPECT_EQ(countColour(0xFFFF0000), 20 * 20);
    }
}

/** Draws a quad over clip space x0..x1, y0..y1 with raw GL (test code), in the viewport and projection set. */
void s_drawClipQuad(float x0, float y0, float x1, float y1, const float* rgba)
{
    // The corners are in strip order, so the two triangles share the second and third one. These
    // raw calls go past EGL_State: afterwards its mirror may disagree with GL about the scissor,
    // depth and texture switches and the matrix mode, so a test should not judge those by the
    // mirror.
    const GLfloat v[] = {x0, y0, 0.0f, x1, y0, 0.0f, x0, y1, 0.0f, x1, y1, 0.0f};
    ::glDisable(GL_SCISSOR_TEST);
    ::glDisable(GL_DEPTH_TEST);
    ::glDisable(GL_TEXTURE_2D);
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
    ::glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    ::glEnableClientState(GL_VERTEX_ARRAY);
    ::glVertexPointer(3, GL_FLOAT, 0, v);
    ::glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ::glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(EGL_ContextGlTest, ViewportAndProjectionDrawWhereTheClipDoes)
{
    makeSurface(64, 48);
    const float green[4] = {0, 1, 0, 1};
    for (const TurnedBox& b : s_turnedBoxes)
    {
        SCOPED_TRACE(b.orientation);
        EGL_Context* ctx = device(b.orientation);
        ctx->clear(0xFF000000, true, false, false);
        // a full-viewport quad fills exactly the viewport
        ctx->setViewport(Rect(10, 20, 30, 40));
        ctx->setOrthographicProjection();
        // The square from -1 to 1 maps onto itself when turned, so this half of the test proves
        // only the viewport. The quarter drawn further down is what shows that the projection
        // turns as well.
        s_drawClipQuad(-1, -1, 1, 1, green);
        int l, t, r, bt;
        findColour(0xFF00FF00, &l, &t, &r, &bt);
        EXPECT_EQ(l, b.left);
        EXPECT_EQ(t, b.top);
        EXPECT_EQ(r, b.right);
        EXPECT_EQ(bt, b.bottom);
        EXPECT_EQ(countColour(0xFF00FF00), 20 * 20);

        // with the whole screen as viewport, the logical top-left quarter
        // (clip x < 0, y > 0) lands at the turned top-left quarter
        ctx->clear(0xFF000000, true, false, false);
        ctx->setViewport(Rect(0, 0, ctx->width(), ctx->height()));
        s_drawClipQuad(-1, 0, 0, 1, green);
        // the centre of the logical top-left quarter, turned by hand
        const int points[4][2] = {{16, 12}, {64 - 16, 12}, {64 - 16, 48 - 12}, {16, 48 - 12}};
        // The orientation value serves as the index, so the points must stay in the order 0, 90,
        // 180, 270. At 90 the logical top edge is the surface's right side, which puts the
        // quarter's centre at (48, 12).
        EXPECT_EQ(pixel(points[b.orientation][0], points[b.orientation][1]), 0xFF00FF00u);
        // A quarter of the surface is 32 x 24 = 768 pixels; turned, it is 24 x 32 in logical units
        // and covers the same number.
        EXPECT_EQ(countColour(0xFF00FF00), 32 * 24);
    }
}

TEST_F(EGL_ContextGlTest, RenderTargetDrawsIntoItsTexture)
{
    makeSurface(64, 48);
    // The device is turned on purpose: only then do the checks below tell a target that ignores
    // the orientation from one that is turned along with the screen.
    EGL_Context* ctx = device(Context::ORIENTATION_90);
    ctx->clear(0xFF0000FF, true, false, false);
    lang::Ptr<gr::Texture> target = ctx->createTexture(32, 16, 0, gr::SurfaceFormat("A8R8G8B8"), nullptr, 8);
    recorder.clear();
    ctx->setRenderTarget(target);
    EXPECT_EQ(ctx->renderTarget(), target.ptr());
    EXPECT_EQ(recorder.count("glBindFramebufferOES"), 1) << recorder.dump();
    // the whole target, not rotated
    EXPECT_EQ(ctx->viewport(), Rect(0, 0, 32, 16));
    GLint v[4] = {};
    ::glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[2], 32);
    EXPECT_EQ(v[3], 16);
    // a new target starts magenta
    EXPECT_EQ(glPixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(glPixel(31, 15), 0xFFFF00FFu);

    // a clipped clear inside the target, in the target's own top-down coordinates
    ctx->getRenderState2D().clip = Rect(4, 2, 12, 6);
    ctx->clear(0xFF00FF00, true, false, false);
    // glPixel counts rows from the bottom, the clip rectangle from the top, so top-down row t is
    // GL row 15 - t. The first row inside is 2, read at 13; the last is 5, read at 10; row 6, read
    // at 9, is already outside. In x, 11 is the last column inside and 12 the first one outside.
    EXPECT_EQ(glPixel(4, 16 - 3), 0xFF00FF00u);
    EXPECT_EQ(glPixel(11, 16 - 6), 0xFF00FF00u);
    EXPECT_EQ(glPixel(12, 16 - 3), 0xFFFF00FFu);
    EXPECT_EQ(glPixel(4, 16 - 7), 0xFFFF00FFu);

    // the projection is not turned while a target is set
    const math::float4x4 p = s_sample();
    ctx->setProjection(p);
    EXPECT_TRUE(ctx->projectionTransform() == p);

    // Null selects the screen again: framebuffer 0, with the viewport set to the full logical
    // screen, 48 x 64 because of the turn by 90.
    ctx->setRenderTarget(nullptr);
    EXPECT_EQ(ctx->renderTarget(), nullptr);
    // Starts at -1 so that a query that writes nothing cannot pass for framebuffer 0.
    GLint fbo = -1;
    ::glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_EQ(ctx->viewport(), Rect(0, 0, 48, 64));
    // the screen kept its colour
    EXPECT_EQ(countColour(0xFF0000FF), 64 * 48);
}

TEST_F(EGL_ContextGlTest, IncompleteRenderTargetThrowsAndStaysOnTheScreen)
{
    makeSurface(32, 32);
    EGL_Context* ctx = device();
    lang::Ptr<gr::Texture> target = ctx->createTexture(16, 16, 0, gr::SurfaceFormat("A8R8G8B8"), nullptr, 8);
    // the recorder puts the real entry back at the end of the test
    gr::gl.glCheckFramebufferStatusOES = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES; };
    try
    {
        // GL checks the framebuffer that is bound, so the target is already bound when the status
        // comes back as incomplete. setRenderTarget has to bind the screen again before the
        // exception leaves it, or later drawing would go to the broken target.
        ctx->setRenderTarget(target);
        FAIL() << "no exception";
    }
    catch (const gr::GraphicsException& e)
    {
        EXPECT_NE(s_message(e).find("incomplete"), std::string::npos) << s_message(e);
    }
    EXPECT_EQ(ctx->renderTarget(), nullptr);
    GLint fbo = -1;
    ::glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_EQ(ctx->viewport(), Rect(0, 0, 32, 32));
}

TEST_F(EGL_ContextGlTest, FlipWindingOrderToggles)
{
    EGL_Context* ctx = device();
    ctx->flipWindingOrder();
    ctx->flipWindingOrder();
    ASSERT_EQ(recorder.count("glFrontFace"), 2) << recorder.dump();
    // Construction set GL_CW, so the first flip gives GL_CCW and the second goes back.
    EXPECT_EQ(recorder.calls("glFrontFace")[0].args, (std::vector<double>{GL_CCW}));
    EXPECT_EQ(recorder.calls("glFrontFace")[1].args, (std::vector<double>{GL_CW}));
}

TEST_F(EGL_ContextGlTest, ModelViewIsViewTimesWorldScaledAndMoved)
{
    EGL_Context* ctx = device();
    math::float4x4 world(1.0f);
    world(0, 3) = 5.0f;
    math::float4x4 view(1.0f);
    view(1, 3) = -2.0f;
    view(0, 0) = 2.0f;
    ctx->setWorldMatrix(world);
    ctx->setViewMatrix(view);
    EXPECT_TRUE(ctx->worldMatrix() == world);
    EXPECT_TRUE(ctx->viewMatrix() == view);
    // The first component is the scale and the other three are the move. The world's x of 5 is
    // doubled by the view to 10, and the move of 1 is doubled too, giving 12; y is -2 + 1 = -1.
    // The scale touches only the diagonal: had it been applied before the move, x would be 10 + 6
    // = 16.
    ctx->applyModelViewMatrix(math::float4(3.0f, 1.0f, 1.0f, 0.0f));
    // view * world = diag(2, 1, 1, 1) with translation (10, -2, 0); scaled by 3,
    // moved by (1, 1, 0) through it: translation (12, -1, 0)
    math::float4x4 expected(1.0f);
    expected(0, 0) = 6.0f;
    expected(1, 1) = 3.0f;
    expected(2, 2) = 3.0f;
    expected(0, 3) = 12.0f;
    expected(1, 3) = -1.0f;
    ASSERT_EQ(recorder.count("glLoadMatrixf"), 1) << recorder.dump();
    EXPECT_EQ(recorder.calls("glLoadMatrixf")[0].args, s_columnMajor(expected));
    // The same matrix again is not loaded a second time. applyViewMatrix then leaves out world,
    // scale and move, so GL gets a different matrix and the count goes up to 2.
    ctx->applyModelViewMatrix(math::float4(3.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(recorder.count("glLoadMatrixf"), 1);
    ctx->applyViewMatrix();
    ASSERT_EQ(recorder.count("glLoadMatrixf"), 2);
    EXPECT_EQ(recorder.calls("glLoadMatrixf")[1].args, s_columnMajor(view));
}

TEST_F(EGL_ContextGlTest, ExtensionLookUpMatchesWholeNames)
{
    EGL_Context* ctx = device();
    (void)ctx;
    // These rows are the ones a plain substring search gets wrong. In "XGL_A GL_A" the first hit
    // lies inside a longer word, so the search has to go on after rejecting it. An empty name, or
    // one with a space in it, is never a single entry and so is not supported.
    const struct
    {
        const char* extensions;
        const char* name;
        bool supported;
    } rows[] =
    {
        {"GL_OES_compressed_ETC1_RGB8_texture", "GL_OES_compressed", false},
        {"GL_OES_compressed_ETC1_RGB8_texture", "GL_OES_compressed_ETC1_RGB8_texture", true},
        {"GL_A GL_OES_compressed_ETC1_RGB8_texture GL_B", "GL_OES_compressed_ETC1_RGB8_texture", true},
        {"XGL_A GL_A", "GL_A", true},
        {"XGL_A GL_AB", "GL_A", false},
        {"GL_A_suffix GL_A", "GL_A", true},
        {"GL_A", "", false},
        {"GL_A GL_B", "GL_A GL_B", false},
        {"", "GL_A", false},
    };
    for (const auto& r : rows)
    {
        recorder.fakeExtensions(r.extensions);
        EXPECT_EQ(EGL_Context::isExtensionSupported(r.name), r.supported)
            << "'" << r.name << "' in '" << r.extensions << "'";
    }
    // Without the faked list the last check asks the actual GL context, whose framebuffer objects
    // the render target tests depend on.
    recorder.clearFakes();
    EXPECT_TRUE(EGL_Context::isExtensionSupported("GL_OES_framebuffer_object"));
}

TEST_F(EGL_ContextGlTest, CompatibleSurfaceFormats)
{
    device();
    const struct
    {
        const char* from;
        const char* withEtc1;
        const char* withoutEtc1;
    } rows[] =
    {
        {"R8G8B8", "B8G8R8", "B8G8R8"},
        {"A8R8G8B8", "A8B8G8R8", "A8B8G8R8"},
        {"P4", "A8B8G8R8", "A8B8G8R8"},
        {"P8", "A8B8G8R8", "A8B8G8R8"},
        {"ETC1_RGB_4BPP", "ETC1_RGB_4BPP", "R5G6B5"},
        {"DXT1", "DXT1", "DXT1"},
        {"R5G6B5", "R5G6B5", "R5G6B5"},
        {"B8G8R8", "B8G8R8", "B8G8R8"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.from);
        recorder.fakeExtensions("GL_X GL_OES_compressed_ETC1_RGB8_texture");
        EXPECT_STREQ(gr::convertToCompatibleSurfaceFormat(gr::SurfaceFormat(r.from)).toString(), r.withEtc1);
        // Here the ETC1 name is only the start of a longer one, so the extension counts as absent
        // and ETC1 falls back to R5G6B5. The other rows must give the same result with either
        // list.
        recorder.fakeExtensions("GL_OES_compressed_ETC1_RGB8_texture_x");
        EXPECT_STREQ(gr::convertToCompatibleSurfaceFormat(gr::SurfaceFormat(r.from)).toString(), r.withoutEtc1);
    }
}

TEST_F(EGL_ContextGlTest, ColourToFloats)
{
    const struct
    {
        unsigned colour;
        float rgba[4];
    } rows[] =
    {
        {0xFF000000u, {0, 0, 0, 1}},
        {0x00FF0000u, {1, 0, 0, 0}},
        {0x8000FF00u, {0, 1, 0, 128.0f / 255.0f}},
        {0x120000FFu, {0, 0, 1, 18.0f / 255.0f}},
        {0xFFFFFFFFu, {1, 1, 1, 1}},
    };
    for (const auto& r : rows)
    {
        // Starts at -1, a value no channel can have, so one that is left unwritten fails.
        float out[4] = {-1, -1, -1, -1};
        // Colours with an alpha of 0x80 or more are negative as an int, and shifting them right
        // would drag the sign bit along unless the byte is masked. The expected alpha for 0x80 is
        // 128 / 255, about 0.502.
        EGL_Context::getColorF(static_cast<int>(r.colour), out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], r.rgba[i], 1e-6f) << std::hex << r.colour << " channel " << i;
    }
}

TEST_F(EGL_ContextGlTest, CubeTexturesAreRefused)
{
    EGL_Context* ctx = device();
    try
    {
        ctx->createCubeTexture("sky.dds");
        FAIL() << "no exception";
    }
    catch (const gr::GraphicsException& e)
    {
        EXPECT_EQ(s_message(e), "Cube textures not supported");
    }
}

TEST_F(EGL_ContextGlTest, ShaderTemplatesAreFoundByBaseName)
{
    EGL_Context* ctx = device();
    // The look-up uses what is left once the folder and the extension are gone:
    // "data/shaders/sprite-plain.fx" becomes "sprite-plain".
    const struct
    {
        const char* path;
        const char* name;
    } found[] =
    {
        {"sprite-plain", "sprite-plain"},
        {"shaders/sprite-plain", "sprite-plain"},
        {"data/shaders/sprite-plain.fx", "sprite-plain"},
        {"sprite-alpha", "sprite-alpha"},
        {"lines-debug", "lines-debug"},
    };
    for (const auto& f : found)
    {
        lang::Ptr<gr::Shader> s = ctx->createShader(f.path, 0);
        ASSERT_TRUE(s) << f.path;
        EXPECT_EQ(s->name(), f.name);
        // a copy, not the template
        for (int i = 0; i < ctx->shaderTemplates().size(); ++i)
            EXPECT_NE(s.ptr(), ctx->shaderTemplates()[i].ptr());
    }
    // Making shaders adds nothing to the templates. This number has to be changed together with
    // the set of templates.
    EXPECT_EQ(ctx->shaderTemplates().size(), 12);

    // Names that must not match: a different case, one character too many, an empty path, and a
    // folder with no name after it.
    const char* missing[] = {"Sprite-plain", "sprite-plain2", "sprite", "", "shaders/"};
    for (const char* path : missing)
    {
        // getSpriteShader gives a shader of exactly this name, so it is not one of the missing
        // ones.
        if (std::string(path) == "sprite")
            continue;
        try
        {
            lang::Ptr<gr::Shader> s = ctx->createShader(path, 0);
            FAIL() << path;
        }
        catch (const gr::GraphicsException& e)
        {
            // The message quotes the path as it was passed in, not the base name, so "shaders/"
            // appears with its slash.
            EXPECT_EQ(s_message(e), std::string("Shader template ") + path + " not found");
        }
    }
}

TEST_F(EGL_ContextGlTest, CachedShadersAreMadeOnceAndIgnoreTheShaderFolder)
{
    EGL_Context* ctx = device();
    // A folder that does not exist: the getters below can succeed only if they take their shaders
    // from the templates.
    ctx->setShaderPath("no/such/folder");
    EXPECT_EQ(ctx->shaderPath(), "no/such/folder");
    const struct
    {
        // A pointer to a member function, so that one loop can run the same checks on each getter.
        gr::Shader* (EGL_Context::*get)();
        const char* name;
    } rows[] =
    {
        {&EGL_Context::getPlainShader, "sprite-plain"},
        {&EGL_Context::getPlainAlphaShader, "sprite-alphaplain"},
        {&EGL_Context::getSpriteShader, "sprite"},
        {&EGL_Context::getSpriteAlphaShader, "sprite-alpha"},
    };
    for (const auto& r : rows)
    {
        gr::Shader* s = (ctx->*r.get)();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name(), r.name);
        // The same pointer a second time shows that the shader is kept by the device and not made
        // anew for each call.
        EXPECT_EQ((ctx->*r.get)(), s);
    }
    // without templates the look-up fails and nothing is cached
    lang::Ptr<EGL_Context> bare = new EGL_Context(64, 64, Context::ORIENTATION_0, nullptr);
    EXPECT_THROW(bare->getPlainShader(), gr::GraphicsException);
    // The second call has to throw as well. Had the first failure left something in the cache,
    // this call would return it instead.
    EXPECT_THROW(bare->getPlainShader(), gr::GraphicsException);
}

TEST_F(EGL_ContextGlTest, ScratchPrimitivesArePooledInStepsOf32)
{
    EGL_Context* ctx = device();
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    gr::VertexFormat other = format;
    other.addDiffuse(gr::VertexFormat::V4_8);

    // Sizes are rounded up to the next multiple of 32: 10 vertices give 32 and 33 give 64, while 0
    // indices stay 0. A pooled primitive is used again when type and format are the same and it
    // has enough room, so 32 still fits the first one and 33 does not.
    gr::Primitive* a = ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 10, 0);
    EXPECT_EQ(a->vertices(), 32);
    EXPECT_EQ(a->indices(), 0);
    EXPECT_EQ(ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 30, 0), a);
    EXPECT_EQ(ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 32, 0), a);
    gr::Primitive* b = ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 33, 0);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->vertices(), 64);
    // another type, another format or more indices: new ones
    gr::Primitive* c = ctx->getDynamicPrimitive(gr::Primitive::TRI_LIST, format, 10, 0);
    gr::Primitive* d = ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, other, 10, 0);
    // Both primitives of this type and format were made without indices, so asking for a single
    // one needs a new primitive, with 32 of them.
    gr::Primitive* e = ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 10, 1);
    EXPECT_NE(c, a);
    EXPECT_NE(d, a);
    EXPECT_NE(e, a);
    EXPECT_NE(e, b);
    EXPECT_EQ(e->indices(), 32);
    // One entry each for a to e; the requests that were served from the pool added none.
    EXPECT_EQ(ctx->dynamicPrimitives().size(), 5);
    // the first fitting one wins: 20 vertices fit the 32 and the 64
    EXPECT_EQ(ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 20, 0), a);
    EXPECT_EQ(ctx->getDynamicPrimitive(gr::Primitive::LINE_LIST, format, 40, 0), b);

    // createPrimitive does not use the pool: the sizes stay exactly 7 and 3, the pool keeps its
    // five entries, and the caller holds the reference.
    lang::Ptr<gr::Primitive> owned = ctx->createPrimitive(gr::Primitive::TRI_LIST, format, 7, 3,
                                                          Context::USAGE_STATIC);
    EXPECT_EQ(owned->vertices(), 7);
    EXPECT_EQ(owned->indices(), 3);
    EXPECT_EQ(ctx->dynamicPrimitives().size(), 5);
}

TEST_F(EGL_ContextGlTest, OnlySettersOfMembers)
{
    EGL_Context* ctx = device();
    ctx->setTime(2.5f);
    EXPECT_EQ(ctx->time(), 2.5f);
    ctx->setFovScaleBias(math::float2(2.0f, 0.5f));
    EXPECT_EQ(ctx->getFovScaleBias().x, 2.0f);
    EXPECT_EQ(ctx->getFovScaleBias().y, 0.5f);
    math::float3x4 t(1.0f);
    t(0, 3) = 4.0f;
    ctx->setCustomModelTransform(t);
    ctx->setCustomModelTransformEnabled(true);
    EXPECT_EQ(ctx->customModelTransform()(0, 3), 4.0f);
    EXPECT_TRUE(ctx->customModelTransformEnabled());
    gr::RenderState2D s;
    s.option1 = 7;
    s.option5 = 0.25f;
    s.alpha = 0.5f;
    s.clip = Rect(1, 2, 3, 4);
    // Storing a clip rectangle as part of the 2D state sends no glScissor, unlike setClipRect,
    // which sets the scissor box at once.
    ctx->setRenderState2D(s);
    EXPECT_EQ(ctx->getRenderState2D().option1, 7);
    EXPECT_EQ(ctx->getRenderState2D().option5, 0.25f);
    EXPECT_EQ(ctx->getRenderState2D().alpha, 0.5f);
    EXPECT_EQ(ctx->getRenderState2D().clip, Rect(1, 2, 3, 4));
    // none of it reaches GL
    EXPECT_EQ(recorder.total(), 0) << recorder.dump();
}

TEST_F(EGL_ContextGlTest, FrameCallsWithoutABatchIssueNoGL)
{
    EGL_Context* ctx = device();
    {
        // The inner block ends the scene before the hibernation calls, so its destructor is part
        // of what must stay silent.
        Context::RenderScene scene(ctx);
        ctx->begin2D();
        ctx->end2D();
        ctx->present();
    }
    // Texture shadowing is off on a new device, and in that state hibernation has nothing to send;
    // the next test covers the other state.
    ctx->hibernateContext();
    ctx->resumeContext();
    ctx->capture("shot.png");
    ctx->reloadShaders();
    EXPECT_EQ(recorder.total(), 0) << recorder.dump();
    // Only the fixture's reference is left, so neither the scene nor any of the calls kept one.
    EXPECT_EQ(ctx->referenceCount(), 1);
}

TEST_F(EGL_ContextGlTest, HibernationWithShadowingUnbindsEveryUnit)
{
    EGL_Context* ctx = device();
    ctx->enableTextureShadowing(true);
    // Puts one texture on unit 3 and another on unit 0, and leaves unit 0 active. Going through
    // EGL_State matters, because hibernation is checked against the mirror and raw binds would not
    // show up in it.
    EGL_State::activeTextureUnit(GL_TEXTURE3);
    EGL_State::bindTexture(0);
    GLuint names[2] = {};
    ::glGenTextures(2, names);
    EGL_State::bindTexture(names[0]);
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    EGL_State::bindTexture(names[1]);
    recorder.clear();
    ctx->hibernateContext();
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(EGL_State::sm_current.boundTexture[unit], 0u) << unit;
    // Reaching unit 3 means switching the active unit, so hibernation must end by switching back
    // to unit 0.
    EXPECT_EQ(EGL_State::sm_current.activeTexture, static_cast<unsigned>(GL_TEXTURE0));
    // Two calls for eight units: those that already have texture 0 bound need no unbinding.
    EXPECT_EQ(recorder.count("glBindTexture"), 2) << recorder.dump();
    EXPECT_EQ(recorder.count("glFinish"), 1);
    ::glDeleteTextures(2, names);
}

// Each of these draws the pending 2D batch before it acts.
TEST_F(EGL_ContextGlTest, FrameOperationsFlushThePending2DBatch)
{
    // The operations are chosen so that they paint nothing themselves: the clear has no flag set
    // and the render target is already null. Red pixels can then come only from the batch. The new
    // viewport is just 10 x 10, so a batch drawn after the change instead of before it would not
    // put the second rectangle at (32, 32).
    const struct
    {
        const char* name;
        void (*op)(EGL_Context*);
    } rows[] =
    {
        {"present", [](EGL_Context* c) { c->present(); }},
        {"clear", [](EGL_Context* c) { c->clear(0xFF000000, false, false, false); }},
        {"setViewport", [](EGL_Context* c) { c->setViewport(Rect(0, 0, 10, 10)); }},
        {"setRenderTarget", [](EGL_Context* c) { c->setRenderTarget(nullptr); }},
        {"flipWindingOrder", [](EGL_Context* c) { c->flipWindingOrder(); }},
    };
    makeSurface(64, 64);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EGL_Context* ctx = device();
        ctx->clear(0xFF000000, true, false, false);
        ctx->fillRect2D(0xFFFF0000, 0, 0, 16, 16);
        ctx->fillRect2D(0xFFFF0000, 32, 32, 16, 16);
        // The counters and the recorder are emptied after the two fills. If a fill drew at once
        // instead of waiting in the batch, its call would be wiped here and the count below would
        // come out too low.
        ctx->statistics().reset();
        recorder.clear();
        r.op(ctx);
        // both rectangles in one draw call
        EXPECT_EQ(recorder.count("glDrawArrays") + recorder.count("glDrawElements"), 1) << recorder.names();
        EXPECT_EQ(ctx->statistics().drawCalls, 1);
        // (8, 8) and (40, 40) are the centres of the two 16 x 16 rectangles, and the count of 2 *
        // 256 = 512 rules out stray pixels.
        EXPECT_EQ(pixel(8, 8), 0xFFFF0000u);
        EXPECT_EQ(pixel(40, 40), 0xFFFF0000u);
        EXPECT_EQ(countColour(0xFFFF0000), 2 * 16 * 16);
        // nothing is left to draw
        recorder.clear();
        ctx->present();
        EXPECT_EQ(recorder.total(), 0) << recorder.names();
    }
}

} // namespace
