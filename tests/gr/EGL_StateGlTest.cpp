/*
 * Checks a mirror of fixed-function GL state on a live context. Tests change state through the
 * static setters of EGL_State, then look at the fields of sm_current, at the GL calls the recorder
 * noted and, in some tests, at what the driver itself reports. The mirror is static and outlives a
 * test, so the fixture resets it before each one. Tests clear the recorder again midway when just
 * the calls that follow matter, because its counts add up.
 */
#include "gr/EGL_GL.h"
#include "gr/EGL_State.h"

#include "support/GlFixture.h"

#include <gtest/gtest.h>

namespace
{

/** The mirror on a fresh GL context, with the recorder emptied. */
class EGL_StateGlTest :
    public GlFixture
{
protected:
    // Values left by an earlier test would make setters drop calls that the next test expects. The
    // recorder is cleared last, so that a GL call made during the reset is not counted.
    EGL_StateGlTest()
    {
        EGL_State::reset();
        recorder.clear();
    }
};

// Walks m column by column, so element (r, c) lands at index c * 4 + r: m(0, 3) comes out at index
// 12 and m(1, 0) at index 1. The values are doubles so that the result compares directly with the
// recorder's argument lists.
std::vector<double> s_transposed(const math::float4x4& m)
{
    std::vector<double> out;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
            out.push_back(m(r, c));
    }
    return out;
}

// The presets claim to be GL's initial state: ask the driver itself.
TEST_F(EGL_StateGlTest, CapabilityPresetsMatchTheDriversInitialState)
{
    const unsigned caps[] =
    {
        GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_POINT_SIZE_ARRAY_OES,
        GL_NORMALIZE, GL_RESCALE_NORMAL, GL_CLIP_PLANE0, GL_CLIP_PLANE0 + 5, GL_FOG, GL_LIGHTING,
        GL_COLOR_MATERIAL, GL_LIGHT0, GL_POINT_SMOOTH, GL_POINT_SPRITE_OES, GL_LINE_SMOOTH, GL_CULL_FACE,
        GL_POLYGON_OFFSET_FILL, GL_MULTISAMPLE, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE,
        GL_SAMPLE_COVERAGE, GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST,
        GL_BLEND, GL_COLOR_LOGIC_OP, GL_DITHER,
    };
    EGL_State& s = EGL_State::sm_current;
    for (unsigned cap : caps)
    {
        // Names the capability in a failure, which would otherwise show just two differing
        // booleans.
        SCOPED_TRACE(cap);
        EXPECT_EQ(s.isEnabled(cap), ::glIsEnabled(cap) == GL_TRUE);
    }
    // GL starts with dither and multisample on, unlike the rest of the list. Stating them outright
    // catches a mirror and a driver that agree on off.
    EXPECT_TRUE(s.isEnabled(GL_DITHER));
    EXPECT_TRUE(s.isEnabled(GL_MULTISAMPLE));
    // GL_TEXTURE_2D + unit is a key of the mirror, one for each texture unit, and not a capability
    // that GL knows, so the driver is not asked here.
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_FALSE(s.isEnabled(GL_TEXTURE_2D + unit));
    // Pins the size of the preset table: a capability added to or taken from it needs a new number
    // here.
    EXPECT_EQ(s.capabilities.size(), 42);

    // Each query below writes one value into value[0]. GL delivers it signed while the mirror
    // keeps its enums unsigned, hence the casts.
    GLint value[4] = {};
    ::glGetIntegerv(GL_FRONT_FACE, value);
    EXPECT_EQ(static_cast<unsigned>(value[0]), s.frontFace);
    ::glGetIntegerv(GL_ACTIVE_TEXTURE, value);
    EXPECT_EQ(static_cast<unsigned>(value[0]), s.activeTexture);
    ::glGetIntegerv(GL_BLEND_SRC, value);
    EXPECT_EQ(static_cast<unsigned>(value[0]), s.blendSource);
    ::glGetIntegerv(GL_BLEND_DST, value);
    EXPECT_EQ(static_cast<unsigned>(value[0]), s.blendDestination);
    ::glGetIntegerv(GL_MATRIX_MODE, value);
    EXPECT_EQ(static_cast<unsigned>(value[0]), s.matrixMode);
    GLboolean mask = GL_FALSE;
    ::glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask == GL_TRUE, s.depthMask);
    // No component of the initial clear colour is -1, so a query that wrote nothing would fail the
    // comparison.
    GLfloat f[4] = {-1, -1, -1, -1};
    ::glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f[i], s.clearColor[i]);
    ::glGetFloatv(GL_LINE_WIDTH, f);
    EXPECT_EQ(f[0], s.lineWidth);
    // Viewport and scissor are not compared with the driver, whose initial values follow the size
    // of the surface. Edges of -10000 and 10000 differ from an ordinary rectangle, so the first
    // real one set after a reset reaches GL.
    EXPECT_EQ(s.viewport, gr::Rect(-10000, -10000, 10000, 10000));
    EXPECT_EQ(s.scissor, gr::Rect(-10000, -10000, 10000, 10000));
    // 0 is not a GL comparison function, so whichever function is set first differs from the
    // preset and is passed on.
    EXPECT_EQ(s.depthFunc, 0u);
}

// The mirror starts with dither on, so the first switch-off is a change and the second a repeat. A
// preset of off would swallow the first call too and leave GL dithering.
TEST_F(EGL_StateGlTest, FirstDitherChangeReachesGL)
{
    EGL_State::setEnabled(GL_DITHER, false);
    EGL_State::setEnabled(GL_DITHER, false);
    EXPECT_EQ(recorder.count("glDisable", {GL_DITHER}), 1) << recorder.dump();
    EXPECT_EQ(::glIsEnabled(GL_DITHER), GL_FALSE);
}

// One row per kind of mirrored state: setting the same value twice reaches
// GL once, a different value reaches it again.
struct RedundancyCase
{
    const char* name;
    // The GL function that setA has to reach. setB may reach another one, as glDisable in the
    // capability row, so after setB just the total is checked.
    const char* call;
    // Has to set something other than the preset, or its first call would be dropped: the depth
    // mask starts true, so the row sets false.
    void (*setA)();
    // Has to differ from setA but may return to the preset: the line width goes from 3 back to 1,
    // which is a change because the mirror holds 3 by then.
    void (*setB)();
};

// The colours stand at namespace scope because the lambdas in the table convert to plain function
// pointers and so cannot capture locals.
const float s_red[4] = {1, 0, 0, 1};
const float s_green[4] = {0, 1, 0, 1};

// Several rows change just the last argument between A and B, as the viewport from 64, 64 to 64,
// 32 and the scissor from 3, 4 to 3, 5. A comparison that left out that argument would drop the B
// call and fail.
const RedundancyCase s_redundancyCases[] =
{
    {"capability", "glEnable", [] { EGL_State::setEnabled(GL_BLEND, true); },
     [] { EGL_State::setEnabled(GL_BLEND, false); }},
    {"active texture", "glActiveTexture", [] { EGL_State::activeTextureUnit(GL_TEXTURE1); },
     [] { EGL_State::activeTextureUnit(GL_TEXTURE0); }},
    {"client active texture", "glClientActiveTexture", [] { EGL_State::clientActiveTextureUnit(GL_TEXTURE2); },
     [] { EGL_State::clientActiveTextureUnit(GL_TEXTURE0); }},
    {"blend", "glBlendFunc", [] { EGL_State::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); },
     [] { EGL_State::blendFunc(GL_SRC_ALPHA, GL_ONE); }},
    {"depth func", "glDepthFunc", [] { EGL_State::setDepthFunc(GL_LEQUAL); },
     [] { EGL_State::setDepthFunc(GL_LESS); }},
    {"depth mask", "glDepthMask", [] { EGL_State::setDepthMask(false); },
     [] { EGL_State::setDepthMask(true); }},
    {"front face", "glFrontFace", [] { EGL_State::setFrontFace(GL_CW); },
     [] { EGL_State::setFrontFace(GL_CCW); }},
    {"line width", "glLineWidth", [] { EGL_State::setLineWidth(3.0f); },
     [] { EGL_State::setLineWidth(1.0f); }},
    {"clear colour", "glClearColor", [] { EGL_State::setClearColor(s_red); },
     [] { EGL_State::setClearColor(s_green); }},
    {"viewport", "glViewport", [] { EGL_State::setViewport(0, 0, 64, 64); },
     [] { EGL_State::setViewport(0, 0, 64, 32); }},
    {"scissor", "glScissor", [] { EGL_State::setScissor(1, 2, 3, 4); },
     [] { EGL_State::setScissor(1, 2, 3, 5); }},
    {"client array", "glEnableClientState", [] { EGL_State::setClientState(GL_VERTEX_ARRAY, true); },
     [] { EGL_State::setClientState(GL_VERTEX_ARRAY, false); }},
    {"texture", "glBindTexture", [] { EGL_State::bindTexture(5); }, [] { EGL_State::bindTexture(6); }},
    {"array buffer", "glBindBuffer", [] { EGL_State::bindBuffer(GL_ARRAY_BUFFER, 7); },
     [] { EGL_State::bindBuffer(GL_ARRAY_BUFFER, 8); }},
};

// Each row starts from the presets, so the order of the rows does not matter. The recorder is not
// cleared between A and B: two A calls give a total of 1, two B calls raise it to 2.
TEST_F(EGL_StateGlTest, UnchangedStateIsDropped)
{
    for (const RedundancyCase& c : s_redundancyCases)
    {
        SCOPED_TRACE(c.name);
        EGL_State::reset();
        recorder.clear();
        c.setA();
        c.setA();
        // The total also catches an extra GL call of another kind, which the count by name would
        // miss.
        EXPECT_EQ(recorder.total(), 1) << recorder.dump();
        EXPECT_EQ(recorder.count(c.call), 1) << recorder.dump();
        c.setB();
        c.setB();
        EXPECT_EQ(recorder.total(), 2) << recorder.dump();
    }
}

// The mirror stores edges, so x 10 with width 30 gives 40 and y 20 with height 40 gives 60. GL
// still has to receive position and size, which the driver's answer confirms.
TEST_F(EGL_StateGlTest, ViewportIsMirroredAsEdges)
{
    EGL_State::setViewport(10, 20, 30, 40);
    EXPECT_EQ(EGL_State::sm_current.viewport, gr::Rect(10, 20, 40, 60));
    GLint v[4] = {};
    ::glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 30);
    EXPECT_EQ(v[3], 40);
}

TEST_F(EGL_StateGlTest, ProjectionLoadsOnceAndSwitchesModeOnlyWhenNeeded)
{
    math::float4x4 p(1.0f);
    // Two elements off the diagonal make the matrix asymmetric, so passing it on without
    // transposing would give a different argument list.
    p(0, 3) = 0.25f;
    p(1, 0) = 2.0f;
    EGL_State::requestMatrixMode(GL_PROJECTION);
    EGL_State::loadMatrixf(p.data());
    EGL_State::loadMatrixf(p.data());
    EXPECT_EQ(recorder.count("glLoadMatrixf"), 1);
    EXPECT_EQ(recorder.count("glMatrixMode", {GL_PROJECTION}), 1);
    // GL receives the transpose (column-major)
    ASSERT_EQ(recorder.calls("glLoadMatrixf").size(), 1u);
    EXPECT_EQ(recorder.calls("glLoadMatrixf")[0].args, s_transposed(p));

    // a different projection while GL is in projection mode: no mode switch
    recorder.clear();
    // Differs from p, so the load is not taken for a repeat.
    math::float4x4 q(2.0f);
    EGL_State::loadMatrixf(q.data());
    EXPECT_EQ(recorder.count("glLoadMatrixf"), 1);
    EXPECT_EQ(recorder.count("glMatrixMode"), 0);

    // model-view is cached apart: the identity is already there
    recorder.clear();
    EGL_State::requestMatrixMode(GL_MODELVIEW);
    EGL_State::loadMatrixf(EGL_State::IDENTITY.data());
    // requestMatrixMode just notes the wanted mode. The identity equals what reset() left in the
    // model-view slot, so the load is dropped and the mode switch with it.
    EXPECT_EQ(recorder.total(), 0) << recorder.dump();
    EGL_State::loadMatrixf(q.data());
    // GL was still in projection mode; the noted mode is passed on now that a matrix really has to
    // be loaded.
    EXPECT_EQ(recorder.count("glMatrixMode", {GL_MODELVIEW}), 1);
    EXPECT_EQ(recorder.count("glLoadMatrixf"), 1);
}

TEST_F(EGL_StateGlTest, TextureMatrixOfUnit3GoesToSlot5)
{
    math::float4x4 t(1.0f);
    t(0, 3) = 0.5f;
    // The slot depends on the requested mode and the active unit together, so both have to be set
    // before the load. Unit 3 gives slot 3 + 2 = 5.
    EGL_State::activeTextureUnit(GL_TEXTURE3);
    EGL_State::requestMatrixMode(GL_TEXTURE);
    EGL_State::loadMatrixf(t.data());
    EXPECT_TRUE(EGL_State::sm_current.matrices[5] == t);
    // The other slots still hold the identity from reset(), which shows that the load wrote a
    // single slot.
    for (int slot = 0; slot < EGL_State::MATRIX_COUNT; ++slot)
    {
        if (slot != 5)
        {
            EXPECT_TRUE(EGL_State::sm_current.matrices[slot] == EGL_State::IDENTITY) << slot;
        }
    }
    // the same matrix on unit 0 is another slot, so it is loaded
    recorder.clear();
    // The requested mode is still GL_TEXTURE, so changing the unit is enough to select another
    // slot.
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    EGL_State::loadMatrixf(t.data());
    EXPECT_EQ(recorder.count("glLoadMatrixf"), 1);
}

TEST_F(EGL_StateGlTest, BindBufferIgnoresOtherTargets)
{
    EGL_State::bindBuffer(GL_ARRAY_BUFFER, 7);
    EGL_State::bindBuffer(GL_ARRAY_BUFFER, 7);
    // The element array target has a cached binding of its own, so the same name 7 is a change
    // there.
    EGL_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 7);
    // Not a buffer target: the call has to stop at the mirror, and the total of 2 below shows that
    // it does.
    EGL_State::bindBuffer(GL_TEXTURE_2D, 9);
    EXPECT_EQ(recorder.count("glBindBuffer", {GL_ARRAY_BUFFER, 7}), 1);
    EXPECT_EQ(recorder.count("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, 7}), 1);
    EXPECT_EQ(recorder.count("glBindBuffer"), 2);
}

TEST_F(EGL_StateGlTest, TexturingIsMirroredPerUnitButCalledOnTexture2D)
{
    EGL_State::activeTextureUnit(GL_TEXTURE1);
    EGL_State::setEnabled(GL_TEXTURE_2D, true);
    // The mirror keeps the flag under the key of unit 1, while GL receives plain GL_TEXTURE_2D,
    // which it applies to its active unit.
    EXPECT_TRUE(EGL_State::sm_current.isEnabled(GL_TEXTURE_2D + 1));
    EXPECT_FALSE(EGL_State::sm_current.isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(recorder.count("glEnable", {GL_TEXTURE_2D}), 1);
    // unit 0 is still off: enabling it there is a new call
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    EGL_State::setEnabled(GL_TEXTURE_2D, true);
    EXPECT_EQ(recorder.count("glEnable", {GL_TEXTURE_2D}), 2);
    ::glActiveTexture(GL_TEXTURE1);
    // The direct glActiveTexture goes round the mirror so that GL answers for unit 1. The one
    // after it puts GL back on unit 0, which the mirror still takes for active.
    EXPECT_EQ(::glIsEnabled(GL_TEXTURE_2D), GL_TRUE);
    ::glActiveTexture(GL_TEXTURE0);
}

TEST_F(EGL_StateGlTest, ClientArraysFollowTheClientActiveUnit)
{
    EGL_State::clientActiveTextureUnit(GL_TEXTURE1);
    EGL_State::setClientState(GL_TEXTURE_COORD_ARRAY, true);
    // The flag is indexed by the client active unit, which GL keeps apart from the active texture
    // unit.
    EXPECT_TRUE(EGL_State::sm_current.texCoordArray[1]);
    EXPECT_FALSE(EGL_State::sm_current.texCoordArray[0]);
    EGL_State::clientActiveTextureUnit(GL_TEXTURE0);
    EGL_State::setClientState(GL_TEXTURE_COORD_ARRAY, true);
    // One call for each unit, with the same argument. A single flag shared by the units would have
    // dropped the second.
    EXPECT_EQ(recorder.count("glEnableClientState", {GL_TEXTURE_COORD_ARRAY}), 2);
    // arrays the mirror does not know are left alone
    recorder.clear();
    EGL_State::setClientState(GL_TEXTURE_2D, true);
    EXPECT_EQ(recorder.total(), 0);
}

TEST_F(EGL_StateGlTest, ReleaseRestoresThePresets)
{
    // GL keeps blending on, the mirror forgets it: the next enable reaches GL
    EGL_State::setEnabled(GL_BLEND, true);
    EGL_State::setEnabled(GL_DITHER, false);
    EGL_State::bindTexture(3);
    EGL_State::setViewport(0, 0, 5, 5);
    EGL_State::release();
    // The enable at the start was recorded as well; without clearing, the count below would be 2.
    recorder.clear();
    EGL_State::setEnabled(GL_BLEND, true);
    EXPECT_EQ(recorder.count("glEnable", {GL_BLEND}), 1);

    EGL_State& s = EGL_State::sm_current;
    // Dither, the bound texture and the viewport were changed before release(), so these values
    // can only come from the presets.
    EXPECT_TRUE(s.isEnabled(GL_DITHER));
    EXPECT_EQ(s.boundTexture[0], 0u);
    EXPECT_EQ(s.viewport, gr::Rect(-10000, -10000, 10000, 10000));
    EXPECT_TRUE(EGL_State::sm_defaults.isEnabled(GL_MULTISAMPLE));
}

TEST_F(EGL_StateGlTest, DeletingATextureForgetsItOnEveryUnit)
{
    GLuint names[2] = {};
    ::glGenTextures(2, names);
    // Units 0 and 2 share one name and unit 3 has the other, so the deletion has to clear two
    // bindings and keep the third.
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    EGL_State::bindTexture(names[0]);
    EGL_State::activeTextureUnit(GL_TEXTURE2);
    EGL_State::bindTexture(names[0]);
    EGL_State::activeTextureUnit(GL_TEXTURE3);
    EGL_State::bindTexture(names[1]);

    // deleteTextures writes 0 over the names it is given. Passing a copy keeps names[0] for the
    // glIsTexture check below.
    unsigned deleted[1] = {names[0]};
    EGL_State::deleteTextures(1, deleted);
    EXPECT_EQ(deleted[0], 0u);
    EGL_State& s = EGL_State::sm_current;
    EXPECT_EQ(s.boundTexture[0], 0u);
    EXPECT_EQ(s.boundTexture[2], 0u);
    EXPECT_EQ(s.boundTexture[3], names[1]);
    EXPECT_EQ(::glIsTexture(names[0]), GL_FALSE);

    // GL hands the name out again: binding it must reach GL
    GLuint again = 0;
    ::glGenTextures(1, &again);
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    // Had unit 0 kept the old name, the mirror would take this bind for a repeat and drop it,
    // leaving the new texture unbound.
    recorder.clear();
    EGL_State::bindTexture(again);
    EXPECT_EQ(recorder.count("glBindTexture"), 1);
    ::glDeleteTextures(1, &again);
    // Still bound on unit 3 in the mirror, so it is deleted through EGL_State, which forgets the
    // binding too.
    unsigned rest[1] = {names[1]};
    EGL_State::deleteTextures(1, rest);
}

TEST_F(EGL_StateGlTest, DeletingABufferForgetsItsBindings)
{
    GLuint names[2] = {};
    ::glGenBuffers(2, names);
    // One buffer on both targets: a single deletion has to clear both fields of the mirror.
    EGL_State::bindBuffer(GL_ARRAY_BUFFER, names[0]);
    EGL_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[0]);
    EGL_State::deleteBuffers(2, names);
    EXPECT_EQ(names[0], 0u);
    EXPECT_EQ(names[1], 0u);
    EXPECT_EQ(EGL_State::sm_current.arrayBuffer, 0u);
    EXPECT_EQ(EGL_State::sm_current.elementArrayBuffer, 0u);
    // Both names go to GL in one call, although names[1] was never bound.
    EXPECT_EQ(recorder.count("glDeleteBuffers"), 1);
}

} // namespace
