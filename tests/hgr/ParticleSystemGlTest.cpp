// Particle systems over the real device: loading through a resource
// manager, the platform switch of render, and the quads renderGLES2 writes
// and draws, read back as vertices and as pixels of the pbuffer.
#include "ParticleTestSupport.h"
#include "SceneTestSupport.h"

#include "gr/DeviceGlFixture.h"

#include "gr/EGL_Shader_Default.h"
#include "gr/Primitive.h"
#include "gr/Texture.h"
#include "gr_formats/SurfaceFormat.h"
#include "hgr/Camera.h"
#include "hgr/ParticleSystem.h"
#include "hgr/PipeSetup.h"
#include "hgr/ResourceManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using hgr::Camera;
using hgr::ParticleSystem;
using hgrtest::descriptionText;
using hgrtest::Keys;

namespace
{

const float PI = 3.14159265f;

/** Shaders from the device, textures made by the test, by name. */
class TestResources :
    public hgr::ResourceManager
{
public:
    // The device is kept as a plain pointer, so it must outlive this object.
    explicit TestResources(gr::Context* device) :
        m_device(device)
    {
    }

    // Records the name exactly as the loader built it, path prefix included, then has the real
    // device make the shader, so the systems here draw with working shaders.
    gr::Shader* getShader(const lang::String& name, int flags) override
    {
        shaderNames.push_back(name.c_str());
        return m_device->createShader(name, flags);
    }

    // Hands out the same texture for any name. A test changes what sprites show by replacing the
    // texture field before it loads a system.
    gr::Texture* getTexture(const lang::String& name) override
    {
        textureNames.push_back(name.c_str());
        return texture;
    }

    gr::CubeTexture* getCubeTexture(const lang::String&) override { return nullptr; }

    ParticleSystem* getParticleSystem(const lang::String&, const lang::String&, const lang::String&) override
    {
        return nullptr;
    }

    // Must be set before a load, since getTexture returns whatever is here at that moment.
    lang::Ptr<gr::Texture> texture;
    std::vector<std::string> shaderNames;
    std::vector<std::string> textureNames;

private:
    gr::Context* m_device;
};

// Holds the scene the tests share: a camera with a 90 degree field of view and resources that
// serve a white texture. A test loads a system with system(), has prepareCamera() cache the
// transforms, renders, then reads back pixels, or vertices from the system's primitive.
class ParticleSystemGlTest :
    public DeviceGlFixture
{
protected:
    // The base class has already made the device when this body runs; resetScene needs it for the
    // resources and the white texture.
    ParticleSystemGlTest()
    {
        resetScene();
    }

    // Replaces the camera and the resources, so a roll, a texture or recorded names from an
    // earlier loop pass do not carry over.
    void resetScene()
    {
        camera = new Camera();
        // Ninety degrees keeps the arithmetic simple: at depth 8 the view is 16 units wide.
        camera->setHorizontalFov(PI / 2.0f);
        resources = new TestResources(device);
        // Opaque white, so an untinted sprite gives pure white pixels, which drawWhite can count.
        resources->texture = texture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    }

    /** A width x height "A8R8G8B8" texture of the colours colour(x, y). */
    template <class F>
    lang::Ptr<gr::Texture> texture(int w, int h, F colour)
    {
        // Filled row by row from y = 0 without padding, which is why the blt below passes a pitch
        // of w * 4 bytes.
        std::vector<std::uint32_t> argb;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
                argb.push_back(colour(x, y));
        }
        lang::Ptr<gr::Texture> t = device->createTexture(w, h, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
        const std::vector<unsigned char> bytes = argbBytes(argb);
        t->blt(0, 0, bytes.data(), w * 4, 0, w, h, gr::SurfaceFormat::A8R8G8B8, nullptr, gr::SurfaceFormat());
        return t;
    }

    /** A system loaded from the text with the test's resources, updated once by dt. */
    lang::Ptr<ParticleSystem> system(const Keys& changes, float dt = 1.0f / 512.0f,
                                      gr::Context* on = nullptr)
    {
        gr::Context* d = on != nullptr ? on : device.ptr();
        TestResources* r = resources;
        // Another device needs its own resources object, because getShader creates shaders on the
        // device the object was built with. The texture is shared with the main resources.
        if (on != nullptr)
        {
            r = new TestResources(on);
            r->texture = resources->texture;
            // Keeps the new object alive after this method returns; r is just a plain pointer to
            // it.
            keep.push_back(r);
        }
        lang::Ptr<ParticleSystem> s = new ParticleSystem(new ParticleSystem::Description());
        s->load(d, hgrtest::textStream(descriptionText(changes)).get(), "effects/fx.prt", r, "", "");
        // This first step counts towards the system's time and particle ages, so tests that add up
        // steps must include it.
        s->update(dt);
        return s;
    }

    /** Caches the camera's transforms on the device (it sets the projection). */
    void prepareCamera(gr::Context* on = nullptr)
    {
        // The renderers work from the transforms cached here, so this has to run after the camera
        // is changed and before a render call.
        lang::Array<hgr::Node*> nodes;
        hgr::PipeSetup::getNodes(camera, nodes);
        camera->cacheTransforms(on != nullptr ? on : device.ptr(), nodes);
    }

    /** Clears the screen, draws the system with renderGLES2 and counts its white pixels. */
    int drawWhite(ParticleSystem* s)
    {
        clearScreen(0xFF000000);
        prepareCamera();
        s->renderGLES2(device, camera);
        // Counts exact matches, so a tinted or half transparent sprite is not included in the
        // result.
        return countColour(0xFFFFFFFFu);
    }

    // Reads the primitive the last render call filled, so the system must have been rendered
    // first. The result is empty if no particle was written.
    std::vector<math::float4> vertices(ParticleSystem* s, gr::VertexFormat::DataType type)
    {
        gr::Primitive* p = s->primitive();
        std::vector<math::float4> out(static_cast<size_t>(p->vertexRangeEnd()));
        // Skips the read for an empty range, where out has no storage to write into.
        if (!out.empty())
            p->getVertexData(type, 0, out.data(), static_cast<int>(out.size()));
        return out;
    }

    // Reads the packed 32-bit values straight from the vertex memory, so they can be compared bit
    // for bit. Like vertices(), it needs an earlier render call.
    std::vector<std::uint32_t> colours(ParticleSystem* s)
    {
        gr::Primitive* p = s->primitive();
        unsigned char* data = nullptr;
        int stride = 0;
        p->getVertexDataPtr(gr::VertexFormat::DT_DIFFUSE, &data, &stride);
        std::vector<std::uint32_t> out;
        for (int i = 0; i < p->vertexRangeEnd(); ++i)
        {
            std::uint32_t c = 0;
            // The stride is in bytes, and memcpy avoids relying on the alignment of the vertex
            // data.
            std::memcpy(&c, data + i * stride, 4);
            out.push_back(c);
        }
        return out;
    }

    lang::Ptr<Camera> camera;
    lang::Ptr<TestResources> resources;
    // Resources made by system() for other devices, held until the fixture is destroyed.
    std::vector<lang::Ptr<TestResources>> keep;
};

// One sprite straight ahead of the unrotated camera. Start and end size are equal, so its size
// does not depend on its age.
const Keys AHEAD = {{"particleStartPosition", "POINT 0 0 8"}, {"particleStartSize", "CONSTANT 4"},
                    {"particleEndSize", "CONSTANT 4"}};

// The extra keys go after those of AHEAD. Some cases repeat particleStartPosition and count on the
// later entry winning.
Keys ahead(const Keys& more)
{
    Keys all = AHEAD;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

} // namespace

TEST_F(ParticleSystemGlTest, LoadingGetsTextureAndShaderAndBindsTheBaseMap)
{
    lang::Ptr<ParticleSystem> s = new ParticleSystem(new ParticleSystem::Description());
    s->load(device, hgrtest::textStream(descriptionText({{"textureName", "fire.tga"}})).get(), "effects/fx.prt",
            resources, "", "shaders");
    EXPECT_EQ(s->name(), "effects/fx.prt");
    // The texture name gets the directory of effects/fx.prt in front, while the shader name gets
    // the shader path passed as the last argument.
    EXPECT_EQ(resources->textureNames, std::vector<std::string>({"effects/fire.tga"}));
    EXPECT_EQ(resources->shaderNames, std::vector<std::string>({"shaders/sprite-alpha"}));
    ASSERT_NE(s->description()->shader, nullptr);
    EXPECT_EQ(s->description()->texture, resources->texture.ptr());
    // The base texture can be queried on the concrete shader class, hence the cast.
    const gr::EGL_Shader_Default* shader = dynamic_cast<gr::EGL_Shader_Default*>(s->description()->shader.ptr());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->baseTexture(), resources->texture.ptr());
    lang::Array<gr::Shader*> shaders;
    s->getShaders(shaders);
    EXPECT_EQ(shaders.size(), 1);

    // A description that fails its check loads nothing.
    lang::Ptr<TestResources> fresh = new TestResources(device);
    lang::Ptr<ParticleSystem> bad = new ParticleSystem(new ParticleSystem::Description());
    EXPECT_THROW(bad->load(device, hgrtest::textStream(descriptionText({{"textureFrames", "3"}})).get(),
                           "fx.prt", fresh, "", ""),
                 io::IOException);
    // The check must come before any request to the resource manager, so not even a texture name
    // has been recorded.
    EXPECT_TRUE(fresh->textureNames.empty());
    EXPECT_EQ(bad->description()->shader, nullptr);
    // Emptied so that the size below shows what the second system adds by itself.
    shaders.clear();
    bad->getShaders(shaders);
    EXPECT_EQ(shaders.size(), 0);
}

TEST_F(ParticleSystemGlTest, RenderOnThisDeviceOnlyReports)
{
    lang::Ptr<ParticleSystem> s = system(AHEAD);
    prepareCamera();
    // A colour no sprite here has, so a single drawn pixel would lower the count checked below.
    clearScreen(0xFF102030);
    recorder.clear();
    {
        testsupport::DebugLines sink({""});
        s->render(device, camera, 1);
        EXPECT_TRUE(sink.lines().empty()) << "another priority draws nothing";
        s->render(device, camera, 0);
        ASSERT_EQ(sink.lines().size(), 1u);
        EXPECT_EQ(sink.lines()[0],
                  "Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
        // Without a shader (a description never loaded) nothing is drawn or said.
        lang::Ptr<ParticleSystem> unloaded = new ParticleSystem(hgrtest::readDescription(descriptionText()));
        unloaded->update(0.5f);
        unloaded->render(device, camera, 0);
        // Still the one line from the loaded system, so the call without a shader added none.
        EXPECT_EQ(sink.lines().size(), 1u);
    }
    EXPECT_EQ(drawCalls(), 0);
    EXPECT_EQ(countColour(0xFF102030), width() * height());
    // Even the call that merely reports resets the time since the last draw. The next test relies
    // on this to mark a system as drawn.
    EXPECT_EQ(s->timeSinceDrawn(), 0.0f);

    // On a device of platform 5 the same call draws through renderGLES2.
    lang::Ptr<gr::Context> gles2 = new hgrtest::PlatformDevice(width(), height(), gr::Context::PLATFORM_GLES2);
    // Loaded on the second device so that its shader belongs to the device that draws it.
    lang::Ptr<ParticleSystem> s5 = system(AHEAD, 1.0f / 512.0f, gles2);
    gles2->clear(0xFF000000, true, true, false);
    prepareCamera(gles2);
    s5->render(gles2, camera, 0);
    EXPECT_EQ(countColour(0xFFFFFFFFu), 16 * 16);
}

TEST_F(ParticleSystemGlTest, UndrawnSystemStopsAfterASecondUnlessAlwaysUpdated)
{
    for (const char* always : {"false", "true"})
    {
        lang::Ptr<ParticleSystem> s = system(ahead({{"particleUpdateAlways", always}}), 0.5f);
        prepareCamera();
        s->render(device, camera, 0);
        for (int i = 0; i < 4; ++i)
            s->update(0.5f);
        // The first update and three of the four that follow age the particle to 4 * 0.5 = 2.0;
        // the last one finds the system undrawn for too long and leaves it alone. With
        // particleUpdateAlways all five count, giving 2.5. The system's own time reaches 2.5
        // either way. Steps of 0.5 are exact in binary, so plain equality works.
        const float expected = std::string(always) == "true" ? 2.5f : 2.0f;
        EXPECT_EQ(s->emissions()[0].particles[0].age, expected) << always;
        EXPECT_EQ(s->time(), 2.5f);
        // Drawn again, it resumes.
        s->render(device, camera, 0);
        s->update(0.5f);
        EXPECT_EQ(s->emissions()[0].particles[0].age, expected + 0.5f) << always;
    }
}

TEST_F(ParticleSystemGlTest, QuadsLandWhereTheProjectionPutsThem)
{
    struct Case
    {
        const char* what;
        Keys changes;
        float roll;
        // Right and bottom lie one past the last white pixel: in the first case 39 is white and 40
        // is black.
        int left, top, right, bottom;
        // A count of -1 means it is not checked, as slanted edges make the exact number depend on
        // rasterization.
        int count;
        std::vector<std::pair<int, int>> white;
        std::vector<std::pair<int, int>> black;
    };
    // A sprite of size 4 at depth 8 with a fov of 90 degrees spans a
    // quarter of the 64-pixel view.
    const Case cases[] = {
        {"axis-aligned", {}, 0.0f, 24, 24, 40, 40, 256, {{24, 24}, {39, 39}}, {{23, 32}, {40, 32}}},
        {"turned by 45 degrees",
         {{"particleSpriteRotation", "CONSTANT 45"}},
         0.0f, 21, 21, 43, 43, -1, {{32, 21}, {21, 32}, {32, 32}}, {{25, 25}, {38, 38}}},
        {"stretched along the velocity",
         {{"particleSpriteElasticity", "CONSTANT 0.5"}, {"particleStartVelocity", "POINT 8 0 0"}},
         0.0f, 16, 24, 48, 40, 512, {{16, 24}, {47, 39}}, {{15, 32}, {48, 32}}},
        {"CAMERAUP under a rolled camera stays square on the screen",
         {}, PI / 4.0f, 24, 24, 40, 40, 256, {{24, 24}}, {}},
        {"WORLDUP under a rolled camera stands up in the world",
         {{"textureView", "WORLDUP"}}, PI / 4.0f, 21, 21, 43, 43, -1, {{32, 21}}, {{25, 25}}},
    };
    for (const Case& c : cases)
    {
        resetScene();
        camera->setRotation(math::float3x3(math::float3(0.0f, 0.0f, 1.0f), c.roll));
        // The default step of 1/512 second keeps a moving sprite centred: at speed 8 it travels at
        // most 1/64 unit, a sixteenth of a pixel.
        lang::Ptr<ParticleSystem> s = system(ahead(c.changes));
        const int count = drawWhite(s);
        if (c.count >= 0)
        {
            EXPECT_EQ(count, c.count) << c.what;
        }
        int left, top, right, bottom;
        findColour(0xFFFFFFFFu, &left, &top, &right, &bottom);
        EXPECT_NEAR(left, c.left, 1) << c.what;
        EXPECT_NEAR(top, c.top, 1) << c.what;
        EXPECT_NEAR(right, c.right, 1) << c.what;
        EXPECT_NEAR(bottom, c.bottom, 1) << c.what;
        for (const auto& p : c.white)
            EXPECT_EQ(pixel(p.first, p.second), 0xFFFFFFFFu) << c.what << " at " << p.first << "," << p.second;
        for (const auto& p : c.black)
            EXPECT_EQ(pixel(p.first, p.second), 0xFF000000u) << c.what << " at " << p.first << "," << p.second;
    }
}

// A square turned by 45 degrees looks the same in either direction, so the pixel box above cannot
// tell which way it turned. This test compares the direction of a quad's left edge instead.
TEST_F(ParticleSystemGlTest, WorldUpFollowsTheWorldsYAxisOnTheScreen)
{
    for (float roll : {PI / 6.0f, -PI / 3.0f})
    {
        resetScene();
        camera->setRotation(math::float3x3(math::float3(0.0f, 0.0f, 1.0f), roll));
        lang::Ptr<ParticleSystem> s = system(ahead({{"textureView", "WORLDUP"}}));
        drawWhite(s);
        const std::vector<math::float4> v = vertices(s, gr::VertexFormat::DT_POSITION);
        ASSERT_EQ(v.size(), 6u);
        // From the bottom-left corner to the top-left one: world up as the camera sees it.
        const math::float3 up = camera->cachedViewTransform().rotate(math::float3(0.0f, 1.0f, 0.0f));
        const float dx = v[0].x - v[5].x;
        const float dy = v[0].y - v[5].y;
        // A zero cross product means the edge is parallel to the up direction; the positive dot
        // product below rules out an upside-down sprite.
        EXPECT_NEAR(dx * up.y - dy * up.x, 0.0f, 1e-5f) << roll;
        EXPECT_GT(dx * up.x + dy * up.y, 0.0f) << roll;
    }
}

TEST_F(ParticleSystemGlTest, FrameShowsItsQuarterOfTheTexture)
{
    // A 2 x 2 texture: red, green on its top row; blue, white below. The
    // middle of each sprite samples the middle of its texel.
    resources->texture = texture(2, 2, [](int x, int y) -> std::uint32_t {
        if (y < 1)
            return x < 1 ? 0xFFFF0000u : 0xFF00FF00u;
        return x < 1 ? 0xFF0000FFu : 0xFFFFFFFFu;
    });
    for (int steps = 1; steps <= 4; ++steps)
    {
        lang::Ptr<ParticleSystem> s = system(ahead({{"textureFrames", "4"}, {"textureFrameRate", "8"}}), 0.125f);
        for (int i = 1; i < steps; ++i)
            s->update(0.125f);
        drawWhite(s);
        // Listed by frame number. One step of 0.125 at 8 frames a second reaches frame 1, green;
        // the fourth step wraps round to frame 0, red.
        const std::uint32_t quarter[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        // The tolerance allows for a little blending with neighbouring texels, which are very
        // close in a 2 x 2 texture.
        EXPECT_TRUE(near(pixel(32, 32), quarter[steps % 4], 16)) << steps << ": " << std::hex << pixel(32, 32);
    }

    // An 8 x 8 texture of the same quarters is pure inside each sprite.
    resources->texture = texture(8, 8, [](int x, int y) -> std::uint32_t {
        if (y < 4)
            return x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
        return x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu;
    });
    const struct
    {
        int steps;
        std::uint32_t colour;
    } cases[] = {{1, 0xFF00FF00u}, {2, 0xFF0000FFu}, {3, 0xFFFFFFFFu}, {4, 0xFFFF0000u}};
    for (const auto& c : cases)
    {
        // LOOP at 8 frames a second, stepped by an eighth: one frame a step.
        lang::Ptr<ParticleSystem> s = system(ahead({{"textureFrames", "4"}, {"textureFrameRate", "8"}}), 0.125f);
        for (int i = 1; i < c.steps; ++i)
            s->update(0.125f);
        drawWhite(s);
        EXPECT_EQ(pixel(32, 32), c.colour) << c.steps;
        // A texel covers 4 pixels here, so linear filtering mixes quarters within about 2 pixels
        // of a border. This pixel and the next one sit more than 3 pixels inside the sprite's
        // edges.
        EXPECT_EQ(pixel(27, 27), c.colour) << c.steps;
        EXPECT_EQ(pixel(36, 36), c.colour) << c.steps;
        const std::vector<math::float4> uv = vertices(s, gr::VertexFormat::DT_TEX0);
        ASSERT_EQ(uv.size(), 6u);
        const float u = (c.steps % 4) % 2 * 0.5f;
        // The integer division picks the row before scaling: frame 3 gives 3 / 2 = 1 and v = 0.5,
        // and its column 3 % 2 = 1 gives u = 0.5.
        const float v = (c.steps % 4) / 2 * 0.5f;
        // Two triangles that share the diagonal from top left to bottom right, so those corners
        // appear twice.
        const float expected[6][2] = {{u, v}, {u + 0.5f, v}, {u + 0.5f, v + 0.5f},
                                      {u, v}, {u + 0.5f, v + 0.5f}, {u, v + 0.5f}};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(uv[i].x, expected[i][0]) << c.steps << " vertex " << i;
            EXPECT_EQ(uv[i].y, expected[i][1]) << c.steps << " vertex " << i;
        }
    }
}

TEST_F(ParticleSystemGlTest, VerticesCarryPackedColoursAndSkipWhatIsNearerThanTheFrontPlane)
{
    // Start and end values are equal, so age does not affect the colour. Channels are cut off, not
    // rounded: 0.25 * 255 = 63.75 becomes 3F and 0.5 * 255 = 127.5 becomes 7F, with alpha in the
    // top byte. Out of range values clamp first, so 2 gives FF and -1 gives 00.
    const struct
    {
        const char* what;
        Keys changes;
        int vertices;
        std::uint32_t colour;
    } cases[] = {
        {"colour and alpha packed", {{"particleStartColor", "POINT 1 0.5 0"}, {"particleStartAlpha", "CONSTANT 0.25"},
                                     {"particleEndColor", "POINT 1 0.5 0"}, {"particleEndAlpha", "CONSTANT 0.25"}},
         6, 0x3FFF7F00u},
        {"channels clamped", {{"particleStartColor", "POINT 2 -1 0.5"}, {"particleStartAlpha", "CONSTANT 3"},
                              {"particleEndColor", "POINT 2 -1 0.5"}, {"particleEndAlpha", "CONSTANT 3"}},
         6, 0xFFFF007Fu},
        {"nearer than the front plane", {{"particleStartPosition", "POINT 0 0 0.99"}}, 0, 0},
        {"just beyond the front plane", {{"particleStartPosition", "POINT 0 0 1.001"}}, 6, 0xFFFFFFFFu},
        {"behind the camera", {{"particleStartPosition", "POINT 0 0 -8"}}, 0, 0},
    };
    for (const auto& c : cases)
    {
        lang::Ptr<ParticleSystem> s = system(ahead(c.changes));
        // Cleared for each case, so drawCalls() below counts this draw alone.
        recorder.clear();
        drawWhite(s);
        // The primitive exists even when all particles were skipped; its range is then empty and
        // no draw call is made.
        ASSERT_NE(s->primitive(), nullptr) << c.what;
        EXPECT_EQ(s->primitive()->vertexRangeBegin(), 0) << c.what;
        EXPECT_EQ(s->primitive()->vertexRangeEnd(), c.vertices) << c.what;
        EXPECT_EQ(drawCalls(), c.vertices > 0 ? 1 : 0) << c.what;
        for (std::uint32_t colour : colours(s))
            EXPECT_EQ(colour, c.colour) << c.what;
        for (const math::float4& p : vertices(s, gr::VertexFormat::DT_POSITION))
            EXPECT_EQ(p.w, 1.0f) << c.what;
    }

    // Three live particles, one of them too near: twelve vertices.
    lang::Ptr<ParticleSystem> s = system({{"emissionMaxParticles", "3"},
                                          {"particleStartPosition", "LINE 0 0 -1 0 0 9"}});
    // The expected number is counted from the particles' own positions, as LINE spreads them
    // between z = -1 and z = 9. The camera is not rotated, so z can be compared with the front
    // plane distance directly.
    const int drawn = [&] {
        int n = 0;
        for (int i = 0; i < s->emissions()[0].particles.size(); ++i)
            n += s->emissions()[0].particles[i].position.z >= 1.00001f ? 1 : 0;
        return n;
    }();
    drawWhite(s);
    EXPECT_EQ(s->primitive()->vertexRangeEnd(), 6 * drawn);
}

TEST_F(ParticleSystemGlTest, OtherPlatformRenderersWriteTheirOwnFormats)
{
    lang::Ptr<ParticleSystem> s = system(ahead({{"emissionMaxParticles", "2"},
                                                {"particleStartPosition", "POINT 0 0 8"}}),
                                         1.0f / 256.0f);
    ASSERT_EQ(s->particles(), 2);
    prepareCamera();
    s->renderGLES2(device, camera);
    // Copied before the next renderer runs, because each one leaves the primitive with its own
    // vertex format.
    const std::vector<math::float4> projected = vertices(s, gr::VertexFormat::DT_POSITION);
    s->renderDX(device, camera);
    EXPECT_EQ(s->primitive()->vertexFormat().getDataFormat(gr::VertexFormat::DT_POSITIONT), gr::VertexFormat::V4_32);
    EXPECT_EQ(vertices(s, gr::VertexFormat::DT_POSITIONT), projected);

    s->renderN3D(device, camera);
    // Fetched again after renderN3D, not reused from an earlier renderer.
    gr::Primitive* p = s->primitive();
    EXPECT_EQ(p->vertexFormat().getDataFormat(gr::VertexFormat::DT_POSITION), gr::VertexFormat::V3_16);
    // This renderer shares corners through indices: two particles take 2 * 4 vertices and 2 * 6
    // indices, where renderGLES2 writes six vertices a particle.
    EXPECT_EQ(p->vertexRangeEnd(), 8);
    EXPECT_EQ(p->indexRangeEnd(), 12);
    std::vector<int> indices(12);
    p->getIndices(0, indices.data(), 12);
    // Each quad is split along the diagonal from its first to its third corner, and the second
    // quad's indices start at 4.
    EXPECT_EQ(indices, std::vector<int>({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}
