// Cameras over the real device: culling against the frustum, drawing by
// priorities, the frame's field of view, pipeline setups, and quads drawn
// through Camera::render read back from the pbuffer.
#include "SceneTestSupport.h"

#include "gr/DeviceGlFixture.h"

#include "gr/Primitive.h"
#include "gr_formats/VertexFormat.h"
#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/PipeSetup.h"
#include "hgr/Visual.h"
#include "lang/Exception.h"
#include "math/float2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using hgr::Camera;
using hgr::Node;
using hgr::Visual;
using hgrtest::DrawCall;
using hgrtest::PriorityShader;
using hgrtest::RecordingVisual;

namespace
{

/** A flat quad x0 ... x1, y0 ... y1 at z 0 of its own space, drawn in one colour with a device shader. */
class QuadVisual :
    public Visual
{
public:
    // Two triangles share the diagonal from (x0, y0) to (x1, y1). The bounds are set here because
    // computeBound does nothing. The radius is the length of the whole diagonal, about 2.8 for a
    // quad of 2.5 by 1.25.
    QuadVisual(gr::Context* device, const char* shaderName, const math::float4& colour, float x0, float y0, float x1,
               float y1) :
        m_shader(device->createShader(shaderName, 0)),
        m_colour(colour)
    {
        m_corners[0] = math::float4(x0, y0, 0.0f, 1.0f);
        m_corners[1] = math::float4(x1, y0, 0.0f, 1.0f);
        m_corners[2] = math::float4(x1, y1, 0.0f, 1.0f);
        m_corners[3] = math::float4(x0, y0, 0.0f, 1.0f);
        m_corners[4] = math::float4(x1, y1, 0.0f, 1.0f);
        m_corners[5] = math::float4(x0, y1, 0.0f, 1.0f);
        setBoundBox(math::float3(x0, y0, 0.0f), math::float3(x1, y1, 0.0f));
        setBoundRadius(std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)));
    }

    void render(gr::Context* device, Camera* camera, int priority) override
    {
        // Camera::render offers a visible visual at each priority it draws, whatever the visual's
        // own shader, so a visual has to skip the passes that are not its own.
        if (priority != m_shader->priority())
            return;
        gr::VertexFormat format;
        format.addPosition(gr::VertexFormat::V3_32);
        lang::Ptr<gr::Primitive> prim = device->createPrimitive(gr::Primitive::TRI_LIST, format, 6, 0,
                                                                gr::Context::USAGE_CLIENT_ARRAYS);
        {
            // The surrounding block ends the lock before the primitive is drawn.
            gr::ContextObject::Lock lock(prim, gr::ContextObject::LOCK_WRITE);
            prim->setVertexPositions(0, m_corners, 6);
        }
        m_shader->setVector("DIFFUSEC", m_colour);
        // The index belongs to the transforms the camera cached for the current frame, so this
        // method has to run after that caching, as it does within Camera::render.
        m_shader->setMatrix(gr::Shader::PARAM_WORLDTM,
                            math::float4x4(camera->cachedWorldTransforms()[transformIndex()]));
        m_shader->setMatrix(gr::Shader::PARAM_VIEWTM, math::float4x4(camera->cachedViewTransform()));
        prim->setShader(m_shader);
        const int passes = m_shader->begin();
        for (int i = 0; i < passes; ++i)
        {
            m_shader->beginPass(i);
            prim->render();
            m_shader->endPass();
        }
        m_shader->end();
    }

    void getShaders(lang::Array<gr::Shader*>& out) override { out.add(m_shader); }
    void computeBound() override {}

private:
    lang::Ptr<gr::Shader> m_shader;
    math::float4 m_colour;
    math::float4 m_corners[6];
};

/** A visual whose drawing fails. */
class ThrowingVisual :
    public RecordingVisual
{
public:
    explicit ThrowingVisual(gr::Shader* shader) :
        RecordingVisual("thrower", shader, nullptr)
    {
    }

    void render(gr::Context*, Camera*, int) override
    {
        throw std::runtime_error("drawing failed");
    }
};

/** A visual that asks the camera for the lights near it while it draws. */
class LightAskingVisual :
    public RecordingVisual
{
public:
    explicit LightAskingVisual(gr::Shader* shader) :
        RecordingVisual("asker", shader, nullptr)
    {
    }

    void render(gr::Context*, Camera* camera, int) override
    {
        // The camera has lights to give while it is drawing; the same call gives none after the
        // frame.
        lightsSeen = camera->getLightsSortedByDistance(math::float3()).size();
    }

    // -1 tells a visual that was not drawn from one that saw no lights.
    int lightsSeen = -1;
};

std::vector<std::string> names(const lang::Array<Visual*>& visuals)
{
    std::vector<std::string> out;
    for (int i = 0; i < visuals.size(); ++i)
        out.push_back(visuals[i]->name().c_str());
    return out;
}

// Holds a small scene: a root with one camera at the origin looking along +z. Tests link visuals
// below the root and then either cull, which fills nodes and returns the visible names in order,
// or render, after which log holds the draw calls.
class CameraGlTest :
    public DeviceGlFixture
{
protected:
    CameraGlTest() :
        root(new Node()),
        camera(new Camera()),
        shader(new PriorityShader(0))
    {
        root->setName("root");
        camera->setName("camera");
        camera->linkTo(root);
    }

    /** A recording visual with a bound box of half size r around its origin at p. */
    RecordingVisual* add(const char* name, const math::float3& p, float r = 0.5f, gr::Shader* s = nullptr)
    {
        // The raw pointer returned relies on the link to root to keep the visual alive, since the
        // local Ptr ends with the method.
        lang::Ptr<RecordingVisual> v = new RecordingVisual(name, s != nullptr ? s : shader.ptr(), &log);
        v->setPosition(p);
        v->setBoundBox(math::float3(-r, -r, -r), math::float3(r, r, r));
        v->setBoundRadius(r);
        v->linkTo(root);
        return v;
    }

    /** Gathers and caches the scene, then culls it. */
    std::vector<std::string> cull()
    {
        // The order matters: cacheTransforms works on the nodes gathered here, and cullVisuals
        // needs the cached transforms. Repeating these steps on each call lets a test move the
        // camera in between.
        hgr::PipeSetup::getNodes(camera, nodes);
        camera->cacheTransforms(device, nodes);
        lang::Array<Visual*> visible;
        camera->cullVisuals(nodes, visible);
        return names(visible);
    }

    lang::Ptr<Node> root;
    lang::Ptr<Camera> camera;
    lang::Ptr<gr::Shader> shader;
    std::vector<DrawCall> log;
    lang::Array<Node*> nodes;
};

} // namespace

TEST_F(CameraGlTest, CullKeepsVisualsInsideTheFrustumNearestFirst)
{
    struct Case
    {
        const char* name;
        math::float3 position;
        bool visible;
        // Number of the plane that rejected the visual: left 0, right 1, front 2, back 3, top 4,
        // bottom 5. Visuals that pass also show 0, so 0 alone does not mean a rejection by the
        // left plane.
        int planeCache;
    };
    const Case cases[] = {
        {"far", math::float3(0.0f, 0.0f, 50.0f), true, 0},
        {"near", math::float3(0.0f, 0.0f, 5.0f), true, 0},
        {"straddling the left plane", math::float3(-15.0f, 0.0f, 20.0f), true, 0},
        {"beyond the back plane", math::float3(0.0f, 0.0f, 20000.0f), false, 3},
        {"nearer than the front plane", math::float3(0.0f, 0.0f, -0.5f), false, 2},
        {"left", math::float3(-100.0f, 0.0f, 5.0f), false, 0},
        {"right", math::float3(100.0f, 0.0f, 5.0f), false, 1},
        {"above", math::float3(0.0f, 100.0f, 5.0f), false, 4},
        {"below", math::float3(0.0f, -100.0f, 5.0f), false, 5},
    };
    std::vector<RecordingVisual*> visuals;
    for (const Case& c : cases)
        visuals.push_back(add(c.name, c.position));
    RecordingVisual* disabled = add("disabled", math::float3(0.0f, 0.0f, 6.0f));
    disabled->setEnabled(false);
    // A box in world space is tested as it stands.
    RecordingVisual* world = add("world box", math::float3(0.0f, 0.0f, 500.0f));
    // The position is at z 500 but the box lies around z 10: culling tests the box, while sorting
    // goes by the position.
    world->setBoundBoxWorld(math::float3(-1.0f, -1.0f, 9.0f), math::float3(1.0f, 1.0f, 11.0f));
    // An unbounded visual behind the camera still passes.
    RecordingVisual* unbounded = add("unbounded", math::float3(3.0f, 0.0f, -50.0f));
    unbounded->setBoundRadius(Visual::MAX_BOUND);

    // The order follows depth along the camera's z axis and not distance: -50, 5, 20, 50, 500. By
    // distance, the unbounded visual at (3, 0, -50) would come after the one at z 50.
    EXPECT_EQ(cull(), std::vector<std::string>({"unbounded", "near", "straddling the left plane", "far",
                                                "world box"}));
    // Nine from the table plus the world box and the unbounded one; the disabled visual is not
    // counted.
    EXPECT_EQ(camera->statistics().visualsConsidered, 11);
    EXPECT_EQ(camera->statistics().visualsVisible, 5);
    for (size_t i = 0; i < visuals.size(); ++i)
        EXPECT_EQ(visuals[i]->planeCache(), cases[i].planeCache) << cases[i].name;

    // A turned and moved camera sees what lies along its own z axis.
    camera->setTransform(math::float3x4(math::float3x3(math::float3(0.0f, 1.0f, 0.0f), 1.5707964f),
                                        math::float3(0.0f, 0.0f, 5.0f)));
    // The quarter turn about y points the camera along +x. From (0, 0, 5) the visual at (100, 0,
    // 5) is straight ahead at depth 100, and the unbounded one is at depth 3, so it comes first.
    EXPECT_EQ(cull(), std::vector<std::string>({"unbounded", "right"}));

    // An orthographic camera keeps every enabled visual.
    camera->setOrthographicProjection();
    EXPECT_EQ(cull().size(), 11u);
    EXPECT_EQ(camera->statistics().visualsConsidered, 11);
    EXPECT_EQ(camera->statistics().visualsVisible, 11);
}

TEST_F(CameraGlTest, PrioritiesDrawHighestFirstOddOnesFarthestFirst)
{
    lang::Ptr<gr::Shader> p5 = new PriorityShader(5);
    lang::Ptr<gr::Shader> p2 = new PriorityShader(2);
    lang::Ptr<gr::Shader> m3 = new PriorityShader(-3);
    // Priority -200 is gathered like the others, and so counts in the sizes below, but no draw
    // calls are made at it.
    lang::Ptr<gr::Shader> m200 = new PriorityShader(-200);
    add("near", math::float3(0.0f, 0.0f, 5.0f), 1.0f, p5);
    add("mid", math::float3(0.0f, 0.0f, 10.0f), 1.0f, p2);
    add("far", math::float3(0.0f, 0.0f, 20.0f), 1.0f, m3);
    add("farther", math::float3(0.0f, 0.0f, 30.0f), 1.0f, m200);
    camera->render(device);
    EXPECT_EQ(camera->priorities().size(), 4);
    EXPECT_EQ(camera->shaders().size(), 4);
    // The four visuals are each called at 5, 2 and -3, whatever the priority of their own shader.
    // 5 and -3 are odd and go farthest first. In C++ -3 % 2 is -1, so a check for odd numbers that
    // compares with 1 would miss it.
    const std::vector<DrawCall> expected = {
        {"farther", 5}, {"far", 5}, {"mid", 5}, {"near", 5},
        {"near", 2}, {"mid", 2}, {"far", 2}, {"farther", 2},
        {"farther", -3}, {"far", -3}, {"mid", -3}, {"near", -3},
    };
    EXPECT_EQ(log, expected);

    // Visuals sharing a shader give one shader and one priority; a visual
    // without a shader gives none.
    lang::Array<Visual*> visuals;
    lang::Ptr<RecordingVisual> a = new RecordingVisual("a", p2, nullptr);
    lang::Ptr<RecordingVisual> b = new RecordingVisual("b", p2, nullptr);
    lang::Ptr<RecordingVisual> none = new RecordingVisual("none", nullptr, nullptr);
    visuals.add(a);
    visuals.add(none);
    visuals.add(b);
    lang::Array<gr::Shader*> shaders;
    lang::Array<int> priorities;
    hgr::PipeSetup::getShaders(visuals, shaders);
    hgr::PipeSetup::getPriorities(shaders, priorities);
    ASSERT_EQ(shaders.size(), 1);
    EXPECT_EQ(shaders[0], p2.ptr());
    ASSERT_EQ(priorities.size(), 1);
    EXPECT_EQ(priorities[0], 2);
}

TEST_F(CameraGlTest, FrameFovAndMirroringAreRestoredOnEveryWayOut)
{
    // The frame's fov is scaled and biased; afterwards the stored one is back.
    device->setFovScaleBias(math::float2(0.5f, 0.25f));
    // During the frame the fov is 1.0 * 0.5 + 0.25 = 0.75.
    camera->setHorizontalFov(1.0f);
    lang::Ptr<Visual> asker = new LightAskingVisual(shader);
    // MAX_BOUND keeps the visual from being culled, so it is drawn wherever the camera looks.
    asker->setBoundRadius(Visual::MAX_BOUND);
    asker->linkTo(root);
    lang::Ptr<hgr::Light> light = new hgr::Light();
    light->linkTo(root);
    camera->render(device);
    EXPECT_EQ(static_cast<LightAskingVisual*>(asker.ptr())->lightsSeen, 1);
    EXPECT_EQ(camera->getLightsSortedByDistance(math::float3()).size(), 0) << "outside drawing";
    EXPECT_EQ(camera->horizontalFov(), 1.0f);
    // Whether the stored fov is horizontal or vertical must come back too, not just its value.
    EXPECT_FALSE(camera->viewFrustum().isVerticalFov());

    // On platform 4 the x axis is mirrored for the frame, also when a visual throws.
    lang::Ptr<gr::Context> n3d = new hgrtest::PlatformDevice(width(), height(), gr::Context::PLATFORM_N3D);
    camera->setVerticalFov(0.8f);
    const math::float3x4 before = camera->transform();
    lang::Ptr<Visual> thrower = new ThrowingVisual(shader);
    thrower->setBoundRadius(Visual::MAX_BOUND);
    thrower->linkTo(root);
    EXPECT_THROW(camera->render(n3d), std::runtime_error);
    EXPECT_EQ(camera->transform(), before);
    EXPECT_EQ(camera->verticalFov(), 0.8f);
    EXPECT_TRUE(camera->viewFrustum().isVerticalFov());
    // With the thrower still linked the next frame would throw again; the second render covers the
    // normal way out.
    thrower->unlink();
    camera->render(n3d);
    EXPECT_EQ(camera->transform(), before);
}

TEST_F(CameraGlTest, PipeSetupPreparesWithoutDrawing)
{
    add("near", math::float3(0.0f, 0.0f, 5.0f));
    add("behind", math::float3(0.0f, 0.0f, -5.0f));
    lang::Ptr<hgr::Light> light = new hgr::Light();
    light->linkTo(root);
    lang::Ptr<hgr::PipeSetup> pipe = new hgr::PipeSetup(device);
    EXPECT_FALSE(pipe->valid());
    EXPECT_EQ(pipe->context(), device.ptr());
    pipe->setup(camera);
    EXPECT_TRUE(log.empty()) << "nothing drawn";
    EXPECT_EQ(names(pipe->visuals()), std::vector<std::string>({"near"}));
    // Root, camera, two visuals and the light: nodes holds the whole scene, while visuals holds
    // what passed the culling.
    EXPECT_EQ(pipe->nodes().size(), 5);
    EXPECT_EQ(pipe->lightSorter().count(), 1);
    EXPECT_EQ(pipe->shaders().size(), 1);
    EXPECT_TRUE(pipe->valid());
    pipe->setTechnique("glow");
    EXPECT_EQ(static_cast<PriorityShader*>(shader.ptr())->technique, "glow");
    // A change of this device counter after setup is enough to make the pipe invalid again.
    device->statistics().reserved0 = 3;
    EXPECT_FALSE(pipe->valid());
}

TEST_F(CameraGlTest, QuadCoversThePixelsOfItsFovAspectAndFovScaleBias)
{
    // This size gives an aspect of 2, so a view 10 units wide is 5 units high.
    makeDevice(64, 32);
    // The frame's fov becomes 2 atan(0.5): at depth 10 the view is 10 wide and 5 high.
    const float pi = 3.14159265f;
    // pi / 2 * 0.5 + 2 atan(0.5) - pi / 4 leaves 2 atan(0.5), at which half the view's width is
    // half the depth.
    device->setFovScaleBias(math::float2(0.5f, 2.0f * std::atan(0.5f) - pi / 4.0f));
    camera->setHorizontalFov(pi / 2.0f);
    lang::Ptr<QuadVisual> quad =
        new QuadVisual(device, "sprite-plain", math::float4(1.0f, 0.0f, 0.0f, 1.0f), 0.0f, 0.0f, 2.5f, 1.25f);
    quad->setPosition(math::float3(0.0f, 0.0f, 10.0f));
    quad->linkTo(root);
    clearScreen(0xFF000000);
    camera->render(device);
    // 64 pixels over 10 units make 6.4 per unit. The quad starts at the screen centre, (32, 16),
    // and is 2.5 * 6.4 = 16 pixels wide and 1.25 * 6.4 = 8 high. y points up, so it covers rows 8
    // to 15; right and bottom are one past the last pixel.
    int left, top, right, bottom;
    findColour(0xFFFF0000, &left, &top, &right, &bottom);
    EXPECT_EQ(left, 32);
    EXPECT_EQ(right, 48);
    EXPECT_EQ(top, 8);
    EXPECT_EQ(bottom, 16);
    EXPECT_EQ(countColour(0xFFFF0000), 16 * 8);
}

TEST_F(CameraGlTest, WithoutDepthTestTheFartherQuadEndsOnTop)
{
    // At 90 degrees half the view's width equals the depth. The near quad therefore covers a
    // quarter of the width, 16 pixels of 64, and the far one half of it, 32 pixels.
    camera->setHorizontalFov(3.14159265f / 2.0f);
    lang::Ptr<QuadVisual> nearQuad =
        new QuadVisual(device, "sprite-plain", math::float4(0.0f, 1.0f, 0.0f, 1.0f), -1.0f, -1.0f, 1.0f, 1.0f);
    nearQuad->setPosition(math::float3(0.0f, 0.0f, 4.0f));
    nearQuad->linkTo(root);
    lang::Ptr<QuadVisual> farQuad =
        new QuadVisual(device, "sprite-plain", math::float4(0.0f, 0.0f, 1.0f, 1.0f), -4.0f, -4.0f, 4.0f, 4.0f);
    farQuad->setPosition(math::float3(0.0f, 0.0f, 8.0f));
    farQuad->linkTo(root);
    clearScreen(0xFF000000);
    camera->render(device);
    EXPECT_EQ(pixel(32, 32), 0xFF0000FFu) << "priority 0 draws nearest first, so the farther one covers it";
    EXPECT_EQ(countColour(0xFF00FF00), 0);
    EXPECT_EQ(countColour(0xFF0000FF), 32 * 32);
}

TEST_F(CameraGlTest, TransformIndicesReachPastSixteenBits)
{
    // More nodes than a 16-bit index can count, then a visual below one of the last.
    std::vector<lang::Ptr<Node>> filler;
    // A signed 16-bit index ends at 32767; 33000 would wrap to -32536.
    for (int i = 0; i < 33000; ++i)
    {
        filler.push_back(new Node());
        filler.back()->linkTo(root);
    }
    lang::Ptr<Node> holder = new Node();
    holder->setPosition(math::float3(0.0f, 0.0f, 10.0f));
    holder->linkTo(filler.front());
    lang::Ptr<RecordingVisual> v = new RecordingVisual("deep", shader, &log);
    v->setBoundBox(math::float3(-0.5f, -0.5f, -0.5f), math::float3(0.5f, 0.5f, 0.5f));
    v->setBoundRadius(0.5f);
    v->linkTo(holder);
    EXPECT_EQ(cull(), std::vector<std::string>({"deep"}));
    // Confirms that the visual does land past the limit. If the order in which nodes are gathered
    // changes, the holder may need another parent for this to hold.
    EXPECT_GT(v->transformIndex(), 32767);
    // A shortened index would pick the wrong transform. The right one carries the holder's z of
    // 10, as the visual has no position of its own.
    EXPECT_EQ(camera->cachedWorldTransforms()[v->transformIndex()].translation(),
              math::float3(0.0f, 0.0f, 10.0f));
}
