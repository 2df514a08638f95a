/*
 * Drives the device's shader templates and the copies made from them, then reads the outcome back
 * in three ways: getters on the shader and device, GL state queries, and the fixture's record of
 * GL calls. Parameters are set on a shader first and reach GL when a pass runs, while matrices go
 * to the device at once. Blend and sort settings are shared between a template and its copies, so
 * a test that changes them affects more than its own shader. The last test draws a textured quad
 * and reads pixels.
 */
#include "DeviceGlFixture.h"

#include "gr/ContextObject.h"
#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_Texture.h"
#include "gr/EGL_State.h"
#include "gr/Primitive.h"
#include "gr/Texture.h"
#include "gr_formats/GraphicsException.h"
#include "gr_formats/VertexFormat.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using gr::EGL_Shader_Default;
using gr::Shader;

// make() casts without a check, so it relies on the device creating EGL_Shader_Default objects.
// pass() draws nothing, so what it leaves in GL comes from the shader alone.
class ShaderGlTest :
    public DeviceGlFixture
{
protected:
    lang::Ptr<EGL_Shader_Default> make(const char* name)
    {
        return static_cast<EGL_Shader_Default*>(device->createShader(name, 0));
    }

    /** One pass of the shader, as a drawing module runs it. */
    void pass(Shader* shader)
    {
        // begin() says how many passes there are; each beginPass() needs its endPass() before the
        // next one, and end() comes after the last.
        const int passes = shader->begin();
        for (int i = 0; i < passes; ++i)
        {
            shader->beginPass(i);
            shader->endPass();
        }
        shader->end();
    }

    static GLint binding(unsigned unit)
    {
        // Starts at -1, which is no texture name, so a query that writes nothing cannot be taken
        // for an unbound unit (0).
        GLint name = -1;
        ::glActiveTexture(unit);
        ::glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        // The queried unit stays active in GL, and callers that go on to use GL have to reckon
        // with that.
        return name;
    }
};

TEST_F(ShaderGlTest, TemplatesInRegistrationOrder)
{
    struct Row
    {
        const char* name;
        int flags;
        int source;
        int destination;
    };
    // The order of the rows matters: other tests reach templates by index, 6 for "sprite" and 9
    // for "sprite-plain".
    const Row rows[] =
    {
        {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
        {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
        {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
        {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
        {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"sprite", 0x1C000, GL_ONE, GL_ZERO},
        {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
        {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
    };
    const lang::Array<lang::Ptr<Shader>>& templates = device->shaderTemplates();
    // Stops here on a wrong count, since the loop would otherwise index past the end of a shorter
    // list.
    ASSERT_EQ(templates.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const EGL_Shader_Default* t = static_cast<const EGL_Shader_Default*>(templates[i].ptr());
        EXPECT_EQ(t->name(), lang::String(rows[i].name));
        EXPECT_EQ(t->flags(), rows[i].flags);
        EXPECT_EQ(t->blendSource(), rows[i].source);
        EXPECT_EQ(t->blendDestination(), rows[i].destination);
        // From here on the expected values are the same for each template.
        EXPECT_EQ(t->classId(), gr::ContextObject::CLASSID_SHADER);
        EXPECT_EQ(t->priority(), 0);
        EXPECT_EQ(t->sort(), Shader::SORT_NONE);
        EXPECT_EQ(t->scaleBias(), math::float4(1, 0, 0, 0));
        EXPECT_EQ(t->lineWidth(), 1.0f);
    }
}

TEST_F(ShaderGlTest, CreateShaderMatchesTheBaseName)
{
    // The directory and the extension are dropped before the lookup, so all three paths lead to
    // the template "sprite-plain".
    for (const char* path : {"sprite-plain", "shaders/sprite-plain", "data/shaders/sprite-plain.fx"})
    {
        SCOPED_TRACE(path);
        lang::Ptr<Shader> s = device->createShader(path, 7);
        EXPECT_EQ(s->name(), lang::String("sprite-plain"));
        // Index 9 is the template itself; the caller must get another object.
        EXPECT_NE(s.ptr(), device->shaderTemplates()[9].ptr());
    }
    try
    {
        // The lookup is case-sensitive, and the message quotes the path as the caller gave it, not
        // the base name.
        device->createShader("shaders/Sprite-plain", 0);
        // Without this the test would pass when createShader() returns normally, since the checks
        // sit in the handler.
        FAIL() << "no exception";
    }
    catch (const gr::GraphicsException& e)
    {
        EXPECT_EQ(e.getMessage().pattern(), lang::String("Shader template {0} not found"));
        EXPECT_EQ(e.getMessage().format(), lang::String("Shader template shaders/Sprite-plain not found"));
    }
}

TEST_F(ShaderGlTest, CopiesShareBlendAndSort)
{
    lang::Ptr<EGL_Shader_Default> a = make("sprite");
    lang::Ptr<EGL_Shader_Default> b = make("sprite");
    const EGL_Shader_Default* t = static_cast<const EGL_Shader_Default*>(device->shaderTemplates()[6].ptr());
    // One copy sets the blend, the other the sort mode, and both changes have to show in a, in b
    // and in the template t.
    a->setBlend(GL_SRC_ALPHA, GL_ONE);
    b->setSort(Shader::SORT_FRONTTOBACK);
    for (const EGL_Shader_Default* s : {static_cast<const EGL_Shader_Default*>(a.ptr()),
                                        static_cast<const EGL_Shader_Default*>(b.ptr()), t})
    {
        EXPECT_EQ(s->blendSource(), GL_SRC_ALPHA);
        EXPECT_EQ(s->blendDestination(), GL_ONE);
        EXPECT_EQ(s->sort(), Shader::SORT_FRONTTOBACK);
    }
    // Parameters are per copy.
    a->setFloat("LINE_WIDTH", 4.0f);
    EXPECT_EQ(b->lineWidth(), 1.0f);
    // clone() takes over the current parameter values, here the 4.0 set above, whereas
    // createShader() gave b the default 1.0.
    lang::Ptr<EGL_Shader_Default> c = static_cast<EGL_Shader_Default*>(a->clone());
    EXPECT_EQ(c->lineWidth(), 4.0f);
}

// Colours and lights that nobody set reach GL as zeros.
TEST_F(ShaderGlTest, UnsetColoursAndLightsAreZero)
{
    lang::Ptr<EGL_Shader_Default> s = make("diff-plain");
    const math::float4 zero(0, 0, 0, 0);
    EXPECT_EQ(s->lightPosition(), zero);
    EXPECT_EQ(s->lightColor(), zero);
    EXPECT_EQ(s->ambientColor(), zero);
    EXPECT_EQ(s->diffuseColor(), zero);
    EXPECT_EQ(s->specularColor(), zero);
    // GL's own defaults differ: light 0 starts at position (0, 0, 1, 0) with white diffuse and
    // specular colours, so zeros there show that the pass really sent them.
    pass(s);
    // Filled with 9 so that a query that writes nothing does not look like a zero result.
    GLfloat v[4] = {9, 9, 9, 9};
    for (GLenum p : {GL_POSITION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR})
    {
        SCOPED_TRACE(p);
        ::glGetLightfv(GL_LIGHT0, p, v);
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[1], 0.0f);
        EXPECT_EQ(v[2], 0.0f);
        EXPECT_EQ(v[3], 0.0f);
    }
    ::glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
}

TEST_F(ShaderGlTest, ParametersReachGl)
{
    lang::Ptr<EGL_Shader_Default> s = make("diff-plain");
    // The numbers in LIGHTP3 and LIGHTC7 do not select a GL light: both values are read back from
    // GL_LIGHT0 below.
    s->setVector(Shader::PARAM_LIGHTP3, math::float4(1, 2, 3, 0));
    s->setVector(Shader::PARAM_LIGHTC7, math::float4(0.5f, 0.25f, 1, 1));
    s->setVector("AMBIENTC", math::float4(0.125f, 0, 0, 1));
    s->setVector("DIFFUSEC", math::float4(0, 1, 0, 1));
    // An unknown name has to be accepted quietly, leaving the values read back below as they were
    // set.
    s->setVector("UNKNOWN", math::float4(7, 7, 7, 7));
    s->setFloat(Shader::PARAM_TIME, 5.0f);
    s->setFloat("LINE_WIDTH", 3.0f);
    s->setFloat("ALPHA_FACTOR", 0.5f);
    pass(s);
    GLfloat v[4];
    ::glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    ::glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_EQ(v[1], 0.25f);
    ::glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    EXPECT_EQ(v[0], 0.125f);
    ::glGetFloatv(GL_CURRENT_COLOR, v);
    // The diffuse colour arrives as the current colour; with GL_COLOR_MATERIAL enabled, GL takes
    // the material from it.
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 1.0f);
    ::glGetFloatv(GL_LINE_WIDTH, v);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_TRUE(::glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(::glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(::glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(::glIsEnabled(GL_CULL_FACE));
    // "diff-plain" has the factors GL_ONE and GL_ZERO, which equal no blending, so blending stays
    // off even with ALPHA_FACTOR at 0.5.
    EXPECT_FALSE(::glIsEnabled(GL_BLEND));

    // Matrices go to the device.
    const math::float4x4 m(2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    s->setMatrix(Shader::PARAM_WORLDTM, m);
    // No pass runs between setMatrix() and these checks. The constructor takes the matrix row by
    // row: its fourth argument, 1, is element (0, 3).
    EXPECT_EQ(device->worldMatrix()(0, 3), 1.0f);
    s->setMatrix(Shader::PARAM_VIEWTM, m);
    EXPECT_EQ(device->viewMatrix()(0, 0), 2.0f);
    s->setMatrix(Shader::PARAM_PROJTM, m);
    EXPECT_EQ(device->projectionTransform()(1, 1), 2.0f);
}

// Only state changes reach GL, pass after pass.
TEST_F(ShaderGlTest, PassesSendOnlyChanges)
{
    // The pass of before only sets up the state; count is how many calls of function with these
    // args the pass of shader then makes.
    struct Case
    {
        const char* before;
        const char* shader;
        const char* function;
        std::vector<double> args;
        int count;
    };
    // From "sprite-alphaplain" to "sprite-alpha" blending stays on, so only the new factors are
    // sent: one glBlendFunc and no glEnable. The current colour is the exception in the table:
    // "sprite" after "sprite" sends glColor4f again.
    const Case cases[] =
    {
        {"sprite-alphaplain", "sprite-plain", "glDisable", {GL_BLEND}, 1},
        {"sprite-plain", "sprite-plain", "glDisable", {GL_BLEND}, 0},
        {"sprite-plain", "sprite-plain", "glBlendFunc", {GL_ONE, GL_ZERO}, 0},
        {"sprite-alphaplain", "sprite-alpha", "glBlendFunc", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, 1},
        {"sprite-alphaplain", "sprite-alpha", "glEnable", {GL_BLEND}, 0},
        {"sprite", "unlit-plain", "glEnable", {GL_DEPTH_TEST}, 1},
        {"sprite", "unlit-plain", "glEnable", {GL_CULL_FACE}, 1},
        {"sprite", "unlit-plain", "glDepthMask", {GL_TRUE}, 1},
        {"sprite", "sprite", "glDisable", {GL_DITHER}, 0},
        {"sprite", "sprite", "glColor4f", {1, 1, 1, 1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.shader << ": " << c.function);
        // A new device for each row, so that state left by the row before cannot hide or add a
        // call.
        makeDevice(64, 64);
        lang::Ptr<Shader> before = device->createShader(c.before, 0);
        lang::Ptr<Shader> shader = device->createShader(c.shader, 0);
        pass(before);
        // Must stay between the two passes, or the calls made for before would be counted as well.
        recorder.clear();
        pass(shader);
        EXPECT_EQ(recorder.count(c.function, c.args), c.count) << recorder.dump();
    }

    // The first pass of a new device turns GL's dithering off.
    makeDevice(64, 64);
    // GL starts with dithering enabled, so the first pass has one glDisable to send. In the table
    // above the pass of before has already sent it, hence the 0 there.
    lang::Ptr<Shader> first = device->createShader("sprite", 0);
    pass(first);
    EXPECT_EQ(recorder.count("glDisable", {GL_DITHER}), 1);
    EXPECT_FALSE(::glIsEnabled(GL_DITHER));
}

TEST_F(ShaderGlTest, TexturesBoundOnlyWithTheTextureBit)
{
    lang::Ptr<gr::Texture> t0 = device->createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    lang::Ptr<gr::Texture> t1 = device->createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    struct Case
    {
        const char* shader;
        bool unit0;
        bool unit1;
    };
    // 0x4000 is the only bit in the flags of "unlit-tex", and "sprite" has it too. The flags of
    // "diff-tex-alpha", 0xB000, lack it, so that shader binds nothing despite its name.
    const Case cases[] =
    {
        {"unlit-tex", true, true},
        {"diff-tex-alpha", false, false},   // no texture bit
        {"unlit-plain", false, false},
        {"sprite", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shader);
        lang::Ptr<Shader> s = device->createShader(c.shader, 0);
        // Both textures are set on each shader, whether or not it uses them, so an unbound unit is
        // the shader's doing and not the result of a texture that was never set.
        s->setTexture("BASEMAP", t0);
        s->setTexture(Shader::toParamType("NONE"), t0);   // ignored
        s->setTexture("BASEMAP1", t1);
        pass(s);
        const auto name = [](gr::Texture* t) {return static_cast<GLint>(static_cast<gr::EGL_Texture*>(t)->textureName());};
        // 0 is GL's name for no texture. The device is the same for all rows, so a shader without
        // the bit must also unbind what the row before left bound.
        EXPECT_EQ(binding(GL_TEXTURE0), c.unit0 ? name(t0) : 0);
        EXPECT_EQ(binding(GL_TEXTURE1), c.unit1 ? name(t1) : 0);
        ::glActiveTexture(GL_TEXTURE0);
        // GL_TEXTURE_2D is enabled per unit, so the unit has to be made active before asking.
        EXPECT_EQ(::glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.unit0);
        ::glActiveTexture(GL_TEXTURE1);
        // These direct GL calls end on unit 1, the one the mirror holds, so both still agree when
        // the pass of the next row starts.
        EXPECT_EQ(::glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.unit1);
        // The pass leaves unit 1 active (GL and mirror agree).
        EXPECT_EQ(EGL_State::sm_current.activeTexture, static_cast<unsigned>(GL_TEXTURE1));
    }
}

TEST_F(ShaderGlTest, CameraPositionOnlyWithASortMode)
{
    lang::Ptr<Shader> s = device->createShader("unlit-plain", 0);
    // cameraPosition() returns a reference, which lets the test put the device into a known state
    // first.
    device->cameraPosition() = math::float4(0, 0, 0, 0);
    s->setVector(Shader::PARAM_CAMERAP, math::float4(1, 2, 3, 1));
    // "unlit-plain" starts with SORT_NONE, so the device keeps its old position. Order matters:
    // the sort mode has to be set before the vector for the position to get through.
    EXPECT_EQ(device->cameraPosition(), math::float4(0, 0, 0, 0));
    s->setSort(Shader::SORT_BACKTOFRONT);
    s->setVector(Shader::PARAM_CAMERAP, math::float4(1, 2, 3, 1));
    EXPECT_EQ(device->cameraPosition(), math::float4(1, 2, 3, 1));
}

// "BASEMAP1" masks the alpha of "BASEMAP": colour from the first texture,
// alpha multiplied by the second's.
TEST_F(ShaderGlTest, TwoTexturePass)
{
    lang::Ptr<gr::Texture> colour = device->createTexture(2, 1, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    lang::Ptr<gr::Texture> mask = device->createTexture(2, 1, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    // The mask's first texel has alpha 0xFF and its second 0x80, so one pixel comes out opaque and
    // the other blended.
    const std::vector<unsigned char> c = argbBytes({0xFFFF0000, 0xFF00FF00});
    const std::vector<unsigned char> m = argbBytes({0xFFFFFFFF, 0x80FFFFFF});
    // The first 8 is the length of a row in bytes: 2 pixels of 4 bytes.
    colour->blt(0, 0, c.data(), 8, 0, 2, 1, gr::SurfaceFormat::A8R8G8B8, nullptr, gr::SurfaceFormat());
    mask->blt(0, 0, m.data(), 8, 0, 2, 1, gr::SurfaceFormat::A8R8G8B8, nullptr, gr::SurfaceFormat());

    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    format.addTextureCoordinate(gr::VertexFormat::V2_32);
    format.addTextureCoordinate(gr::VertexFormat::V2_32);
    lang::Ptr<gr::Primitive> prim =
        device->createPrimitive(gr::Primitive::TRI_LIST, format, 6, 0, gr::Context::USAGE_CLIENT_ARRAYS);
    // Pixels (0, 0) and (1, 0) of the 64 x 64 screen, in clip space.
    const float x0 = -1.0f, x1 = -0.9375f, y0 = 1.0f, y1 = 0.96875f;
    // Clip space is 2 units wide for 64 pixels, so a pixel is 0.03125: x1 = -1 + 2 * 0.03125 =
    // -0.9375 and y1 = 1 - 0.03125 = 0.96875. The two triangles share the diagonal from (x1, y0)
    // to (x0, y1).
    const float pos[6][3] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x0, y1, 0}, {x1, y0, 0}, {x1, y1, 0}};
    // The pixel centres fall on u = 0.25 and 0.75, the centres of the two texels, so even linear
    // filtering does not mix the colours.
    const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    {
        // The extra block ends the lock before the primitive is drawn.
        gr::ContextObject::Lock lock(prim, gr::ContextObject::LOCK_WRITE);
        prim->setVertexData(gr::VertexFormat::DT_POSITION, 0, pos, gr::VertexFormat::V3_32, 6);
        prim->setVertexData(gr::VertexFormat::DT_TEX0, 0, uv, gr::VertexFormat::V2_32, 6);
        // Both coordinate sets get the same values, so each colour texel meets the mask texel at
        // the same place.
        prim->setVertexData(gr::VertexFormat::DT_TEX1, 0, uv, gr::VertexFormat::V2_32, 6);
    }

    clearScreen(0xFF0000FF);
    lang::Ptr<Shader> shader = device->createShader("sprite-straightalpha", 0);
    shader->setTexture("BASEMAP", colour);
    shader->setTexture("BASEMAP1", mask);
    device->setOrthographicProjection();
    prim->setShader(shader);
    // The loop of pass() is written out here because render() has to come between beginPass() and
    // endPass().
    const int passes = shader->begin();
    // The positions are already final, so the world and view matrices must not move them.
    shader->setMatrix(Shader::PARAM_WORLDTM, math::float4x4(1.0f));
    shader->setMatrix(Shader::PARAM_VIEWTM, math::float4x4(1.0f));
    for (int i = 0; i < passes; ++i)
    {
        shader->beginPass(i);
        prim->render();
        shader->endPass();
    }
    shader->end();

    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    // Green at alpha 128/255 over blue, straight alpha.
    EXPECT_TRUE(near(pixel(1, 0), 0xBF00807F, 1)) << std::hex << pixel(1, 0);
    // Just outside the quad, where the clear colour has to remain.
    EXPECT_EQ(pixel(2, 0), 0xFF0000FFu);
}

} // namespace
