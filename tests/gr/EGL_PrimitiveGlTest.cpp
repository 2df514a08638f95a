/*
 * Draws small primitives through the GL device and checks both ends of the path: the GL calls
 * noted by the recorder and the pixels that reach the screen. The fixture class builds primitives
 * with red vertices and runs a shader's passes over them, so a test mostly picks a type, a usage
 * and the expected results. Usage 0 goes through GL buffers and usage 4 through client arrays, and
 * several tests repeat their checks for both. The recorder gathers calls until it is cleared, so
 * tests clear it just before the step they count.
 */
#include "DeviceGlFixture.h"

#include "gr/EGL_Primitive.h"
#include "gr/EGL_State.h"
#include "gr/Shader.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using gr::EGL_Primitive;
using gr::Primitive;
using gr::VertexFormat;
typedef VertexFormat VF;

// Pixels compare as alpha, red, green, blue from the top byte down, so opaque red is FF FF 00 00.
const std::uint32_t RED = 0xFFFF0000;
const std::uint32_t BLACK = 0xFF000000;

// Helpers shared by the tests. They rely on the device and screen that DeviceGlFixture provides;
// make allocates and fills, draw renders what make returned.
class EGL_PrimitiveGlTest :
    public DeviceGlFixture
{
protected:
    /** Clip coordinate of the centre of pixel p on a side of n pixels. */
    static float centre(int p, int n)
    {
        // The half moves from the pixel's edge to its middle: for p = 10 and n = 64, 10.5 * 2 / 64
        // - 1 = -0.671875. Points and lines placed there avoid ties between neighbouring pixels.
        return (float(p) + 0.5f) * 2.0f / float(n) - 1.0f;
    }

    // Position and diffuse colour only, which gives a buffered primitive two vertex buffers. The
    // buffer test counts on that number.
    static VF colourFormat()
    {
        VF f;
        f.addPosition(VF::V3_32).addDiffuse(VF::V4_8);
        return f;
    }

    /** A primitive of the device (usage 0: GL buffers; 4: client arrays) filled with red vertices. */
    lang::Ptr<Primitive> make(Primitive::PrimType type, const std::vector<math::float4>& positions, int usage,
                              const std::vector<int>& indices = std::vector<int>())
    {
        // Capacity is exactly the size of the given data. An empty index list makes a primitive
        // with zero indices, which is then drawn with glDrawArrays instead of glDrawElements.
        lang::Ptr<Primitive> p = device->createPrimitive(type, colourFormat(), int(positions.size()),
                                                         int(indices.size()), gr::Context::UsageFlags(usage));
        fill(p, positions, indices);
        return p;
    }

    static void fill(Primitive* p, const std::vector<math::float4>& positions, const std::vector<int>& indices)
    {
        // The lock lasts until the end of the function, so positions, colours and indices are
        // written under one lock. For a primitive with GL buffers, its release is what uploads the
        // data.
        gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE);
        p->setVertexPositions(0, positions.data(), int(positions.size()));
        // Colour components run from 0 to 255 here, not 0 to 1; this value reads back from the
        // screen as RED.
        const std::vector<math::float4> colours(positions.size(), math::float4(255, 0, 0, 255));
        p->setVertexDiffuseColors(0, colours.data(), int(colours.size()));
        if (!indices.empty())
            p->setIndices(0, indices.data(), int(indices.size()));
    }

    /** Draws the primitive in one pass of a shader (the plain one by default), as the 2D batch does. */
    void draw(Primitive* p, gr::Shader* shader = nullptr)
    {
        if (shader == nullptr)
            shader = device->getPlainShader();
        device->setClipRect(gr::Rect(0, 0, width(), height()));
        // World and view are set to identity below, so vertex positions reach the projection as
        // the tests give them.
        device->setOrthographicProjection();
        p->setShader(shader);
        // begin returns the number of passes, and the primitive is rendered once in each. A test
        // expecting exactly one draw call therefore also relies on a shader with a single pass.
        const int passes = shader->begin();
        const math::float4x4 identity(1.0f);
        shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
        shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
        for (int i = 0; i < passes; ++i)
        {
            shader->beginPass(i);
            p->render();
            shader->endPass();
        }
        shader->end();
    }

    /** The full-screen quad as two triangles of a list. */
    static std::vector<math::float4> quadTriangles()
    {
        return {math::float4(-1, -1, 0, 1), math::float4(1, -1, 0, 1), math::float4(-1, 1, 0, 1),
                math::float4(-1, 1, 0, 1),  math::float4(1, -1, 0, 1), math::float4(1, 1, 0, 1)};
    }

    static std::vector<math::float4> quadCorners()
    {
        return {math::float4(-1, -1, 0, 1), math::float4(1, -1, 0, 1), math::float4(-1, 1, 0, 1),
                math::float4(1, 1, 0, 1)};
    }

    // glIsEnabled reports the texture coordinate array of the active client unit, so that unit is
    // selected first. It stays selected on return; the caller must put back the unit that
    // EGL_State has on record.
    static bool clientArrayEnabled(const gr::EGL_GL& real, GLenum array, GLenum unit)
    {
        real.glClientActiveTexture(unit);
        return real.glIsEnabled(array) == GL_TRUE;
    }
};

// Every primitive type reaches GL with its mode and draws what that mode draws.
TEST_F(EGL_PrimitiveGlTest, EveryTypeDrawsWithItsMode)
{
    // Must equal the width and height of the fixture's screen, since the positions, the pixel
    // checks and the n * n totals are all worked out from it.
    const int n = 64;
    struct Case
    {
        Primitive::PrimType type;
        GLenum mode;
        std::vector<math::float4> positions;
        std::vector<std::pair<int, int>> lit;    // GL window pixels that must be red
        std::vector<std::pair<int, int>> dark;   // and pixels that must stay black
        int count;                               // red pixels in all, or -1
    };
    const float y20 = centre(20, n);
    const float x40 = centre(40, n);
    // The line list lights row 20 and column 40, 64 pixels each with (40, 20) shared, hence 127.
    // The triangle list has no total because the centres of pixels with x + y = 63 lie exactly on
    // its slanted edge, where GL's tie rule decides. The strip and the fan cover the whole screen,
    // so their two triangles must leave no gap along the shared diagonal.
    const std::vector<Case> cases = {
        {Primitive::POINT_LIST, GL_POINTS,
         {math::float4(centre(10, n), centre(10, n), 0, 1), math::float4(centre(20, n), centre(30, n), 0, 1),
          math::float4(centre(50, n), centre(5, n), 0, 1)},
         {{10, 10}, {20, 30}, {50, 5}}, {{11, 10}}, 3},
        {Primitive::LINE_LIST, GL_LINES,
         {math::float4(-1, y20, 0, 1), math::float4(1, y20, 0, 1), math::float4(x40, -1, 0, 1),
          math::float4(x40, 1, 0, 1)},
         {{0, 20}, {63, 20}, {40, 0}, {40, 63}}, {{5, 21}, {41, 5}}, 127},
        {Primitive::LINE_STRIP, GL_LINE_STRIP,
         {math::float4(-1, y20, 0, 1), math::float4(x40, y20, 0, 1), math::float4(x40, 1, 0, 1)},
         {{5, 20}, {40, 50}}, {{50, 20}, {40, 5}}, -1},
        {Primitive::TRI_LIST, GL_TRIANGLES,
         {math::float4(-1, -1, 0, 1), math::float4(1, -1, 0, 1), math::float4(-1, 1, 0, 1)},
         {{5, 5}, {60, 1}, {1, 60}}, {{60, 60}}, -1},
        {Primitive::TRI_STRIP, GL_TRIANGLE_STRIP, quadCorners(), {{0, 0}, {63, 63}}, {}, n * n},
        {Primitive::TRI_FAN, GL_TRIANGLE_FAN,
         {math::float4(-1, -1, 0, 1), math::float4(1, -1, 0, 1), math::float4(1, 1, 0, 1),
          math::float4(-1, 1, 0, 1)},
         {{0, 63}, {63, 0}}, {}, n * n},
    };
    for (int usage : {0, 4})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE("type " + std::to_string(c.type) + " usage " + std::to_string(usage));
            clearScreen(BLACK);
            lang::Ptr<Primitive> p = make(c.type, c.positions, usage);
            // Filling a buffered primitive makes GL calls too; clearing after make leaves only
            // those of the draw.
            recorder.clear();
            draw(p);
            EXPECT_EQ(recorder.count("glDrawArrays", {double(c.mode), 0, double(c.positions.size())}), 1)
                << recorder.dump();
            for (const auto& px : c.lit)
                EXPECT_EQ(glPixel(px.first, px.second), RED) << px.first << "," << px.second;
            for (const auto& px : c.dark)
                EXPECT_EQ(glPixel(px.first, px.second), BLACK) << px.first << "," << px.second;
            if (c.count >= 0)
            {
                EXPECT_EQ(countColour(RED), c.count);
            }
        }
    }
}

// An undefined type draws with mode -1, which GL refuses: nothing is drawn.
TEST_F(EGL_PrimitiveGlTest, UndefinedTypeDrawsNothing)
{
    clearScreen(BLACK);
    // 9 is outside the types in the table above. The vertices are valid and would fill the screen,
    // so a black result comes from the mode alone.
    lang::Ptr<Primitive> p = make(Primitive::PrimType(9), quadCorners(), 4);
    recorder.clear();
    draw(p);
    EXPECT_EQ(recorder.count("glDrawArrays", {double(0xFFFFFFFFu), 0, 4}), 1) << recorder.dump();
    // Reading the error also resets GL's flag, so this expected error is not left behind for a
    // later check.
    EXPECT_EQ(gr::gl.glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(countColour(RED), 0);
}

// Draws the same full-screen quad as six plain vertices and as four vertices with six indices, and
// compares call arguments, statistics and pixels.
TEST_F(EGL_PrimitiveGlTest, DrawsAndCountsWithAndWithoutIndices)
{
    gr::Context::Statistics& stats = device->statistics();

    // Six vertices without indices: glDrawArrays(GL_TRIANGLES, 0, 6), four "primitives".
    clearScreen(BLACK);
    lang::Ptr<Primitive> list = make(Primitive::TRI_LIST, quadTriangles(), 4);
    stats.reset();
    recorder.clear();
    draw(list);
    EXPECT_EQ(recorder.count("glDrawArrays", {GL_TRIANGLES, 0, 6}), 1);
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.verticesDrawn, 6);
    EXPECT_EQ(stats.primitivesDrawn, 4);
    EXPECT_EQ(countColour(RED), width() * height());

    // Four vertices and six indices, through GL buffers and through client arrays.
    for (int usage : {0, 4})
    {
        SCOPED_TRACE(usage);
        clearScreen(BLACK);
        // Indices 0, 1, 2 and 2, 1, 3 pick the corners in the same order as quadTriangles lists
        // them, so both forms cover the same pixels.
        lang::Ptr<Primitive> indexed = make(Primitive::TRI_LIST, quadCorners(), usage, {0, 1, 2, 2, 1, 3});
        stats.reset();
        recorder.clear();
        draw(indexed);
        // Stops the test if the call is absent, because the next line reads the first recorded
        // entry.
        ASSERT_EQ(recorder.count("glDrawElements"), 1);
        const std::vector<double> args = recorder.calls("glDrawElements")[0].args;
        EXPECT_EQ(args[0], GL_TRIANGLES);
        EXPECT_EQ(args[1], 6);
        EXPECT_EQ(args[2], GL_UNSIGNED_SHORT);
        // With client arrays the last argument is a memory address, which has no fixed value to
        // compare.
        if (usage == 0)
        {
            EXPECT_EQ(args[3], 0);  // an offset into the bound index buffer
        }
        EXPECT_EQ(stats.drawCalls, 1);
        EXPECT_EQ(stats.verticesDrawn, 4);
        EXPECT_EQ(stats.primitivesDrawn, 2);
        EXPECT_EQ(countColour(RED), width() * height());

        // The index range selects the second triangle only: the top-right half.
        clearScreen(BLACK);
        // Starting at index 3 leaves 6 - 3 = 3 indices, namely 2, 1, 3.
        indexed->setIndexRangeBegin(3);
        recorder.clear();
        draw(indexed);
        const std::vector<double> part = recorder.calls("glDrawElements")[0].args;
        EXPECT_EQ(part[1], 3);
        EXPECT_EQ(glPixel(60, 60), RED);
        EXPECT_EQ(glPixel(3, 3), BLACK);
    }
}

// Follows GL buffers from creation through uploads to deletion, then checks that a client array
// primitive touches none.
TEST_F(EGL_PrimitiveGlTest, BuffersUploadOnUnlockAndAreDeleted)
{
    lang::Ptr<Primitive> p =
        device->createPrimitive(Primitive::TRI_LIST, colourFormat(), 4, 6, gr::Context::USAGE_STATIC);
    // A plain view of the object that p owns, needed for the buffer and lock queries. It is valid
    // only while p holds the primitive.
    EGL_Primitive* egl = static_cast<EGL_Primitive*>(p.ptr());
    ASSERT_NE(egl->indexBuffer(), 0u);
    ASSERT_NE(egl->vertexBuffer(VF::DT_POSITION), 0u);
    ASSERT_NE(egl->vertexBuffer(VF::DT_DIFFUSE), 0u);
    EXPECT_EQ(egl->vertexBuffer(VF::DT_NORMAL), 0u);

    struct Case
    {
        int lockType;
        int indexUploads;
        int vertexUploads;
    };
    // Lock types are given as raw bits. Bit 2 leads to uploads on unlock, adding 4 leaves the
    // index buffer out, and 1 alone uploads nothing. The two vertex uploads are position and
    // diffuse, each with its own buffer.
    const Case cases[] = {{2, 1, 2}, {3, 1, 2}, {2 | 4, 0, 2}, {1, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lockType);
        recorder.clear();
        p->lock(gr::ContextObject::LockType(c.lockType));
        EXPECT_EQ(egl->lockType(), c.lockType);
        p->unlock();
        EXPECT_EQ(egl->lockType(), 0);
        int indexUploads = 0;
        int vertexUploads = 0;
        for (const GlRecorder::Call& call : recorder.calls("glBufferData"))
        {
            if (call.args[0] == GL_ELEMENT_ARRAY_BUFFER)
            {
                ++indexUploads;
                // Six indices of two bytes each.
                EXPECT_EQ(call.args[1], 12);
            }
            else
            {
                ++vertexUploads;
            }
        }
        EXPECT_EQ(indexUploads, c.indexUploads);
        EXPECT_EQ(vertexUploads, c.vertexUploads);
    }
    // After an upload the array buffer is unbound.
    EXPECT_EQ(EGL_State::sm_current.arrayBuffer, 0u);

    // The uploaded data draws like client arrays.
    fill(p, quadCorners(), {0, 1, 2, 2, 1, 3});
    clearScreen(BLACK);
    draw(p);
    EXPECT_EQ(countColour(RED), width() * height());

    recorder.clear();
    // This drops the last reference and destroys the primitive, so egl must not be used from here
    // on.
    p = nullptr;
    EXPECT_EQ(recorder.count("glDeleteBuffers"), 1) << recorder.dump();
    ASSERT_EQ(recorder.calls("glDeleteBuffers").size(), 1u);
    // The first argument is the number of names: one index buffer and two vertex buffers, released
    // in a single call.
    EXPECT_EQ(recorder.calls("glDeleteBuffers")[0].args[0], 3);

    // Client arrays make no buffers at all.
    recorder.clear();
    // GL reads a client pointer as an offset while an array buffer is bound, so the zero binding
    // checked above matters to primitives like this one.
    lang::Ptr<Primitive> client = device->getDynamicPrimitive(Primitive::TRI_LIST, colourFormat(), 4, 6);
    EXPECT_EQ(recorder.count("glGenBuffers"), 0);
    fill(client, quadCorners(), {0, 1, 2, 2, 1, 3});
    EXPECT_EQ(recorder.count("glBufferData"), 0);
}

// Checks the client arrays and texture matrices of two units, both in GL itself and in the copy
// kept by EGL_State.
TEST_F(EGL_PrimitiveGlTest, TextureSetsGetMatricesAndLeaveNoArrayEnabled)
{
    VF f = colourFormat();
    f.addTextureCoordinate(VF::V2_32).addTextureCoordinate(VF::V2_32);
    lang::Ptr<Primitive> p = device->getDynamicPrimitive(Primitive::TRI_STRIP, f, 4, 0);
    fill(p, quadCorners(), {});
    const math::float4 uv[4] = {math::float4(0, 0, 0, 0), math::float4(1, 0, 0, 0), math::float4(0, 1, 0, 0),
                                math::float4(1, 1, 0, 0)};
    p->setVertexTextureCoordinates(0, 0, uv, 4);
    p->setVertexTextureCoordinates(0, 1, uv, 4);

    // Both units' coordinate arrays are set up for the draw...
    p->setVertexTextureCoordinateScaleBias(math::float4(2, 0.5f, 0.25f, 7));
    recorder.clear();
    draw(p);
    EXPECT_EQ(recorder.count("glTexCoordPointer"), 2);
    EXPECT_EQ(recorder.count("glEnableClientState", {GL_TEXTURE_COORD_ARRAY}), 2);

    // ... and disabled afterwards, on both client units.
    const gr::EGL_GL& real = recorder.real();
    EXPECT_FALSE(clientArrayEnabled(real, GL_TEXTURE_COORD_ARRAY, GL_TEXTURE0));
    EXPECT_FALSE(clientArrayEnabled(real, GL_TEXTURE_COORD_ARRAY, GL_TEXTURE1));
    EXPECT_FALSE(real.glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(real.glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(EGL_State::sm_current.texCoordArray[0]);
    EXPECT_FALSE(EGL_State::sm_current.texCoordArray[1]);
    EXPECT_FALSE(EGL_State::sm_current.vertexArray);
    EXPECT_FALSE(EGL_State::sm_current.colorArray);
    // The queries above moved GL's client unit without EGL_State noticing. Setting the recorded
    // value again makes both agree, so later state changes are not skipped wrongly.
    real.glClientActiveTexture(EGL_State::sm_current.clientActiveTexture);

    // The texture matrix of each unit: u' = 2u + 0.5, v' = 2v + 0.25 (the fourth value has no effect).
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1})
    {
        // The texture matrix belongs to the active server unit, which is separate from the client
        // unit used for the arrays.
        real.glActiveTexture(unit);
        real.glMatrixMode(GL_TEXTURE);
        GLfloat m[16];
        real.glGetFloatv(GL_TEXTURE_MATRIX, m);
        // GL returns matrices column by column, so the offsets are elements 12 and 13. A
        // coordinate of (1, 1) becomes (2.5, 2.25).
        const GLfloat expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], expected[i]) << "unit " << unit - GL_TEXTURE0 << " element " << i;
    }
    // Undoes the direct calls of the loop, for the same reason as with the client unit.
    real.glActiveTexture(EGL_State::sm_current.activeTexture);
    real.glMatrixMode(EGL_State::sm_current.matrixMode);

    // Back to identity: loaded once per unit, and not again while it stays.
    p->setVertexTextureCoordinateScaleBias(math::float4(1, 0, 0, 0));
    recorder.clear();
    draw(p);
    // The count matches on matrix values, not on the matrix mode, so an identity load for another
    // matrix in this draw would be counted as well.
    EXPECT_EQ(recorder.count("glLoadMatrixf", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 2);
    recorder.clear();
    draw(p);
    EXPECT_EQ(recorder.count("glLoadMatrixf", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0);
}

// A shader with a sort mode reorders a triangle list before drawing; with GL
// buffers the reordered indices are uploaded again.
TEST_F(EGL_PrimitiveGlTest, ShaderSortReordersTriangles)
{
    lang::Ptr<gr::Shader> shader = device->createShader("sprite-plain", 0);
    shader->setSort(gr::Shader::SORT_BACKTOFRONT);
    // The eye position serves the distance sort; the view matrix used by draw stays identity. From
    // z = -10 the triangles lie 10.5 and 9.5 away.
    device->cameraPosition() = math::float4(0, 0, -10, 1);

    // Triangle 0 at z = 0.5, triangle 1 at z = -0.5 (nearer the eye).
    const std::vector<math::float4> positions = {
        math::float4(-1, -1, 0.5f, 1),  math::float4(1, -1, 0.5f, 1),  math::float4(-1, 1, 0.5f, 1),
        math::float4(-1, -1, -0.5f, 1), math::float4(1, -1, -0.5f, 1), math::float4(-1, 1, -0.5f, 1)};
    for (int usage : {0, 4})
    {
        SCOPED_TRACE(usage);
        // The nearer triangle comes first, the wrong order for back to front, so the sort has to
        // change the indices.
        lang::Ptr<Primitive> p = make(Primitive::TRI_LIST, positions, usage, {3, 4, 5, 0, 1, 2});
        recorder.clear();
        draw(p, shader);
        std::vector<int> idx(6);
        // The sort rewrites the primitive's own indices, so the new order can be read back after
        // the draw.
        p->getIndices(0, idx.data(), 6);
        EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        int uploads = 0;
        for (const GlRecorder::Call& call : recorder.calls("glBufferData"))
            uploads += call.args[0] == GL_ELEMENT_ARRAY_BUFFER;
        // The upload made by fill was cleared away, so the one counted here comes from the
        // reordering.
        EXPECT_EQ(uploads, usage == 0 ? 1 : 0);

        shader->setSort(gr::Shader::SORT_FRONTTOBACK);
        draw(p, shader);
        p->getIndices(0, idx.data(), 6);
        EXPECT_EQ(idx, (std::vector<int>{3, 4, 5, 0, 1, 2}));
        // The next usage starts with a back to front draw again.
        shader->setSort(gr::Shader::SORT_BACKTOFRONT);
    }
    shader->setSort(gr::Shader::SORT_NONE);
}

} // namespace
