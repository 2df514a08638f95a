// The frame step of the script host (GameLua::update at 1/30 s, one physics
// step a frame, empty "removeBlocks" and "update") with N dynamic boxes
// falling into a walled pit, beside the floor: bare Box2D stepping the same
// scene (Step(1/30, 10, 10) and ClearForces). The host's scene also has an
// empty "blockCollision" and the score table that every first touch of two
// boxes reads. Each run builds the scene
// afresh and times 600 frames one by one; the counters give the mean and
// median frame time in microseconds and the awake bodies and contacts at
// the end.
//
// The scene is at the game's scale (lengths ten times a 0.25 m original,
// since the engine's slop and skin are ten times Box2D's defaults): boxes
// 2.5 x 2.5 in rows of 40, a pit 150 wide and 100 deep with walls 5 thick,
// gravity 200, largest translation 20, density 1, friction 0.6.
#include "box2d/box2d.h"
#include "framework/App.h"
#include "gr/EGL_Context.h"
#include "io/AppDataOutputStream.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "orbalune/GameLua.h"
#include "orbalune/ResourcePort.h"

#include "support/GlFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const int FRAMES = 600;
const float STEP = 1.0f / 30.0f;
const float BOX = 2.5f;
const int PER_ROW = 40;
const float PIT_WIDTH = 150.0f;
const float PIT_DEPTH = 100.0f;
const float WALL = 5.0f;
const float GRAVITY = 200.0f;
const float MAX_TRANSLATION = 20.0f;
const float FRICTION = 0.6f;

struct Box
{
    float x, y;
};

/** Box i of the pile: rows of 40 from the floor up, 3.5 apart across and 3 apart upwards. */
Box boxAt(int i)
{
    Box b;
    b.x = 5.0f + 3.5f * static_cast<float>(i % PER_ROW) + BOX * 0.5f;
    b.y = PIT_DEPTH - BOX * 0.5f - 0.5f - 3.0f * static_cast<float>(i / PER_ROW);
    return b;
}

/** Centre and size of the two walls and the floor (y points down). */
struct Wall
{
    float x, y, w, h;
};
const Wall WALLS[] = {
    {-WALL * 0.5f, PIT_DEPTH * 0.5f, WALL, PIT_DEPTH},
    {PIT_WIDTH + WALL * 0.5f, PIT_DEPTH * 0.5f, WALL, PIT_DEPTH},
    {PIT_WIDTH * 0.5f, PIT_DEPTH + WALL * 0.5f, PIT_WIDTH + 2.0f * WALL, WALL},
};

int contactsTouching(b2World& world)
{
    int n = 0;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        n += c->IsTouching() ? 1 : 0;
    return n;
}

int awakeBodies(b2World& world)
{
    int n = 0;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        n += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1 : 0;
    return n;
}

/** Frame times in microseconds: mean and median into the counters. */
void report(benchmark::State& state, std::vector<double>& micros, b2World& world)
{
    double sum = 0;
    for (double m : micros)
        sum += m;
    std::sort(micros.begin(), micros.end());
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["awake"] = awakeBodies(world);
    state.counters["contacts"] = contactsTouching(world);
}

template <class F>
double timed(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

void bareBox2D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        b2_maxTranslation = MAX_TRANSLATION;
        b2_maxTranslationSquared = MAX_TRANSLATION * MAX_TRANSLATION;
        b2World world(b2Vec2(0.0f, GRAVITY));
        world.SetAllowSleeping(true);
        for (const Wall& w : WALLS)
        {
            b2BodyDef def;
            def.position.Set(w.x, w.y);
            def.angularDamping = 1.0f;
            b2PolygonShape shape;
            shape.SetAsBox(w.w * 0.5f, w.h * 0.5f);
            world.CreateBody(&def)->CreateFixture(&shape, 0.0f)->SetFriction(FRICTION);
        }
        for (int i = 0; i < n; ++i)
        {
            const Box b = boxAt(i);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(b.x, b.y);
            def.angularDamping = 1.0f;
            b2PolygonShape shape;
            shape.SetAsBox(BOX * 0.5f, BOX * 0.5f);
            world.CreateBody(&def)->CreateFixture(&shape, 1.0f)->SetFriction(FRICTION);
        }
        std::vector<double> micros;
        micros.reserve(FRAMES);
        for (int f = 0; f < FRAMES; ++f)
            micros.push_back(timed([&] {
                world.Step(STEP, 10, 10);
                world.ClearForces();
            }));
        report(state, micros, world);
    }
}

class BenchApp :
    public framework::App
{
public:
    BenchApp() : framework::App(nullptr) {}
    void update(float, gr::Context*, int) override {}
};

void hostFrameStep(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    char folder[] = "/tmp/orbalune-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    io::AppDataOutputStream::setRootPath(folder);
    GlContext context(64, 64);
    for (auto _ : state)
    {
        lang::Ptr<gr::Context> device = gr::EGL_createContext(64, 64, gr::Context::ORIENTATION_0);
        BenchApp app;
        lang::Ptr<lua::LuaState> lua = new lua::LuaState();
        lang::Ptr<orbalune::ResourcePort> resources = orbalune::ResourcePort::create(lua, device);
        lang::Ptr<orbalune::GameLua> host = new orbalune::GameLua(&app, resources, lua, device);

        char setup[1024];
        std::snprintf(setup, sizeof(setup),
                      "objects.world = {} objects.joints = {}\n"
                      "function removeBlocks() end function update() end function calculatePlaytime() end\n"
                      // Every first touch of two boxes calls the block callback and reads the score.
                      "function blockCollision() end scoreTable = {blocks = {score = 0}}\n"
                      "setWorldGravity(0, %g) setMaxTranslation(%g) setPhysicsEnabled(true)\n",
                      static_cast<double>(GRAVITY), static_cast<double>(MAX_TRANSLATION));
        std::string script = setup;
        int wall = 0;
        for (const Wall& w : WALLS)
        {
            std::snprintf(setup, sizeof(setup), "createBox('wall%d', '', %g, %g, %g, %g, 0, %g, 0, true, false, 1)\n",
                          wall++, static_cast<double>(w.x), static_cast<double>(w.y), static_cast<double>(w.w),
                          static_cast<double>(w.h), static_cast<double>(FRICTION));
            script += setup;
        }
        for (int i = 0; i < n; ++i)
        {
            const Box b = boxAt(i);
            std::snprintf(setup, sizeof(setup), "createBox('box%d', '', %g, %g, %g, %g, 1, %g, 0, true, false, 2)\n", i,
                          static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(BOX),
                          static_cast<double>(BOX), static_cast<double>(FRICTION));
            script += setup;
        }
        try
        {
            lua->compile(script.data(), static_cast<int>(script.size()), "scene", host.ptr());
            std::vector<double> micros;
            micros.reserve(FRAMES);
            for (int f = 0; f < FRAMES; ++f)
                micros.push_back(timed([&] { host->update(STEP); }));
            report(state, micros, *host->world());
        }
        catch (const lang::Exception& e)
        {
            state.SkipWithError(e.getMessage().format().c_str());
        }
        host = nullptr;
    }
    io::AppDataOutputStream::setRootPath("");
    std::string clean = std::string("rm -rf ") + folder;
    if (std::system(clean.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder);
}

} // namespace

BENCHMARK(bareBox2D)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(hostFrameStep)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
