// One frame of a level drawn by "drawGameNative" (GameLua::drawGame) with
// N objects (N = 100, 1,000, 10,000: half static, half moving, each turned
// by its own angle, sprites from one sheet), beside the floor: the same
// quads with the same render states (rotation and pivot) drawn straight
// through the device's 2D batch from a plain array. A second pair has a
// quarter of the static objects masked over two base images (the masked
// batch), the floor drawing those as plain quads. Mesa's software GL in an
// EGL pbuffer; the frame's batches are flushed (present), rasterising is
// not waited for. Counters: CPU ns per object, draw calls per frame.
#include "framework/App.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/ResourceSource.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_TextureFile.h"
#include "gr/RenderState2D.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "lang/throwError.h"
#include "lua/LuaState.h"
#include "orbalune/GameLua.h"
#include "orbalune/ResourcePort.h"

#include "Packer.h"
#include "Png.h"
#include "support/FolderResourceSource.h"
#include "support/GlFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Both the GL context and the device get this size, and placementOf spreads the objects over it
// with a modulo by W - 20 and H - 20, so both values must stay above 20.
const int W = 480;
const int H = 320;
// The index into this array is Placement::sprite. The same names go into the sheet description,
// the level script and the floor's sprite lookup, so the three stay in step.
const char* const SPRITES[4] = {"A", "B", "C", "D"};

class BenchApp :
    public framework::App
{
public:
    BenchApp() : framework::App(nullptr) {}
    void update(float, gr::Context*, int) override {}
};

// A sheet of four 16 x 16 sprites (or one 64 x 64 base picture) packed by the content packer from
// sources in folder/src into folder (the packer writes the picture beside its output, under its name).
bool packSheet(const std::string& folder, const std::string& name, bool base)
{
    const std::string sources = folder + "/src";
    std::error_code error;
    std::filesystem::create_directories(sources, error);
    const int w = base ? 64 : 64;
    const int h = base ? 64 : 16;
    packer::Picture picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::uint8_t* px = picture.at(x, y);
            // x stays below 64, so x * 4 reaches at most 252 and fits a byte; the same holds for
            // y.
            px[0] = static_cast<std::uint8_t>(x * 4);
            px[1] = static_cast<std::uint8_t>(y * 4);
            px[2] = static_cast<std::uint8_t>(base ? 200 : 100);
            px[3] = 255;
        }
    const packer::Bytes png = packer::encodePng(picture);
    // The temporary stream closes at the end of the statement, so the picture is complete on disk
    // before the packer runs. The description below is written the same way.
    std::ofstream(sources + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // For the object sheet, i = 2 gives the line "sprite C 32 0 16 16 8 8": the third 16-pixel
    // cell of the row. A base sheet gets one sprite over the whole picture.
    std::ostringstream desc;
    desc << "image " << name << ".png\n";
    if (base)
        desc << "sprite " << name << "_ALL 0 0 64 64 0 0\n";
    else
        for (int i = 0; i < 4; ++i)
            desc << "sprite " << SPRITES[i] << " " << 16 * i << " 0 16 16 8 8\n";
    std::ofstream(sources + "/" + name + ".desc") << desc.str();
    std::ostringstream err;
    return packer::runPacker({"sheet", sources + "/" + name + ".desc", folder + "/" + name + ".spr"}, err) == 0;
}

// Object i: on screen, in physics units (20 pixels each), with its own angle.
struct Placement
{
    float x, y, angle;
    bool moving;
    bool masked;
    int sprite;
};

// Depends on nothing but its arguments, so the native run and the floor get identical objects.
// With masks, i = 8 gives pixel (306, 134), stored as (15.3, 6.7), angle 0.008, static, masked,
// sprite A.
Placement placementOf(int i, bool withMasks)
{
    Placement p;
    // 37 shares no factor with 460, nor 53 with 300, so x repeats after 460 objects, y after 300
    // and the pair only after 6,900. Positions run from 10 to 469 across and 10 to 309 down.
    p.x = static_cast<float>(10 + (i * 37) % (W - 20)) / 20.0f;
    p.y = static_cast<float>(10 + (i * 53) % (H - 20)) / 20.0f;
    p.angle = 0.001f * static_cast<float>(i % 1000);
    p.moving = i % 2 == 1;
    // Static objects have even i, and every fourth of them is masked, which means i = 0, 8, 16 and
    // so on. All of these use sprite A.
    p.masked = withMasks && !p.moving && (i / 2) % 4 == 0;
    p.sprite = i % 4;
    return p;
}

// Owns everything one run needs, from the temporary folder to the scripted host. It must be
// declared after the GlContext, so that it is destroyed first and releases the device while the
// context still exists.
struct Level
{
    std::string folder;
    lang::Ptr<gr::Context> device;
    BenchApp app;
    lang::Ptr<lua::LuaState> lua;
    lang::Ptr<orbalune::ResourcePort> resources;
    // The registry is handed a bare pointer to this, so it has to live as long as the registry
    // reads from it. The destructor releases the resources before this member goes.
    std::unique_ptr<testsupport::FolderResourceSource> source;
    lang::Ptr<orbalune::GameLua> host;
    std::vector<Placement> placements;

    // Builds the level in dependency order: folder, device, Lua state, resources, packed sheets,
    // host, then the script. After a false return the caller must not draw, but the destructor
    // still cleans up what was made.
    bool make(benchmark::State& state, int n, bool withMasks)
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array. The folder
        // member is set only on success, which tells the destructor whether there is anything to
        // remove.
        char name[] = "/tmp/orbalune-bench-XXXXXX";
        if (mkdtemp(name) == nullptr)
            return false;
        folder = name;
        io::AppDataOutputStream::setRootPath(name);
        device = gr::EGL_createContext(W, H, gr::Context::ORIENTATION_0);
        lua = new lua::LuaState();
        resources = orbalune::ResourcePort::create(lua, device);
        source.reset(new testsupport::FolderResourceSource(folder, device));
        game::Resources* registry = resources->getResources();
        if (registry == nullptr || !packSheet(folder, "objects", false) || !packSheet(folder, "base1", true) ||
            !packSheet(folder, "base2", true))
        {
            state.SkipWithError("no resources");
            return false;
        }
        registry->setSource(source.get());
        registry->createSpriteSheet("objects.spr", false);
        registry->createSpriteSheet("base1.spr", false);
        registry->createSpriteSheet("base2.spr", false);
        host = new orbalune::GameLua(&app, resources, lua, device);
        std::string script = "objects.world = {} objects.joints = {}\n"
                             "function removeBlocks() end function update() end function calculatePlaytime() end\n";
        char line[256];
        for (int i = 0; i < n; ++i)
        {
            const Placement p = placementOf(i, withMasks);
            placements.push_back(p);
            // For i = 1 this writes createBox('o1', 'B', 2.35, 3.15, 0.8, 0.8, 1, 0, 0, true,
            // false, 1). At 20 pixels per unit, 0.8 is the 16 pixels of a sprite.
            std::snprintf(line, sizeof(line), "createBox('o%d', '%s', %g, %g, 0.8, 0.8, %d, 0, 0, true, false, 1)\n",
                          i, SPRITES[p.sprite], static_cast<double>(p.x), static_cast<double>(p.y),
                          p.moving ? 1 : 0);
            script += line;
            if (p.masked)
            {
                // Masked objects alternate between the bases: o0 takes base1, o8 takes base2, o16
                // base1 again.
                std::snprintf(line, sizeof(line), "setTexture('o%d', '%s')\n", i, (i / 8) % 2 == 0 ? "base1" : "base2");
                script += line;
            }
        }
        lua->compile(script.data(), static_cast<int>(script.size()), "level", host.ptr());
        // The objects are looked up by the names the script gave them, so this has to follow the
        // compile. The angle is written straight into the render data from the same placement the
        // floor reads.
        for (int i = 0; i < n; ++i)
        {
            orbalune::GameLua::RenderObjectData* o = host->getObject(lang::Format("o{0}", i).format());
            o->drawAngle = placements[static_cast<size_t>(i)].angle;
        }
        return true;
    }

    ~Level()
    {
        // The host goes first, then the things it was built from, with the device last.
        host = nullptr;
        resources = nullptr;
        lua = nullptr;
        device = nullptr;
        // The root path is set through a static call and would outlive this level, so it must stop
        // naming the folder before the folder is deleted.
        io::AppDataOutputStream::setRootPath("");
        if (!folder.empty())
        {
            const std::string clean = "rm -rf " + folder;
            if (std::system(clean.c_str()) != 0)
                std::fprintf(stderr, "could not remove %s\n", folder.c_str());
        }
    }
};

// Counts the calling thread only: time spent waiting, or used by other threads, is left out. Only
// the difference of two readings is meaningful.
double threadCpuNanos()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Turns totals into averages, so the device statistics must have been reset when the frame count
// started. For example, 100,000,000 ns over 50 frames of 1,000 objects gives 2,000 ns per object.
// Zero frames count as one to avoid dividing by zero.
void report(benchmark::State& state, gr::Context* device, int n, long frames, double cpuNanos)
{
    const gr::Context::Statistics& s = device->statistics();
    const double f = static_cast<double>(frames > 0 ? frames : 1);
    state.counters["draw_calls"] = static_cast<double>(s.texturedBatches + s.drawCalls) / f;
    state.counters["cpu_ns_per_object"] = cpuNanos / (f * static_cast<double>(n));
}

void drawGameNative(benchmark::State& state, bool withMasks)
{
    const int n = static_cast<int>(state.range(0));
    GlContext context(W, H);
    Level level;
    if (!level.make(state, n, withMasks))
        return;
    gr::Context* device = level.device;
    // One frame is drawn and presented before the reset, so first-use work stays out of both the
    // time and the draw counts.
    level.host->drawGame();
    device->present();
    device->statistics().reset();
    long frames = 0;
    const double start = threadCpuNanos();
    for (auto _ : state)
    {
        device->clear(0xFF000000u, true, true, false);
        level.host->drawGame();
        device->present();
        ++frames;
    }
    report(state, device, n, frames, threadCpuNanos() - start);
}

// The floor: the same sprites, positions, rotations and pivots through the 2D batch.
void straightBatch(benchmark::State& state, bool withMasks)
{
    // Builds the same level, script included, but uses only its device, sprites and placements.
    // The mask flag therefore changes nothing in what is drawn here.
    const int n = static_cast<int>(state.range(0));
    GlContext context(W, H);
    Level level;
    if (!level.make(state, n, withMasks))
        return;
    gr::Context* device = level.device;
    game::Resources* registry = level.resources->getResources();
    // Looked up once before the clock starts, so the loop pays only for indexing.
    std::vector<game::Sprite*> sprites;
    for (int i = 0; i < 4; ++i)
        sprites.push_back(registry->getSprite(SPRITES[i]));
    const game::Anchor pivot(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
    device->statistics().reset();
    long frames = 0;
    const double start = threadCpuNanos();
    for (auto _ : state)
    {
        device->clear(0xFF000000u, true, true, false);
        gr::RenderState2D& rs = device->getRenderState2D();
        // Translation and scale are the same for all objects, so they are set once per frame; the
        // inner loop changes only rotation and pivot.
        rs.tx = 0.0f;
        rs.ty = 0.0f;
        rs.sx = 1.0f;
        rs.sy = 1.0f;
        for (const Placement& p : level.placements)
        {
            game::Sprite* sprite = sprites[static_cast<size_t>(p.sprite)];
            const double a = p.angle;
            // The angle and its matrix are separate fields and must be updated together. An angle
            // of 0.5 gives m00 = m11 = 0.878, m01 = 0.479 and m10 = -0.479.
            rs.rotation = p.angle;
            rs.m00 = static_cast<float>(std::cos(a));
            rs.m11 = rs.m00;
            rs.m01 = static_cast<float>(std::sin(a));
            rs.m10 = -rs.m01;
            rs.px = static_cast<float>(sprite->getPivotX());
            rs.py = static_cast<float>(sprite->getPivotY());
            // Converts physics units back to pixels, so x = 15.3 is drawn at 306.
            sprite->draw(device, p.x * 20.0f, p.y * 20.0f, pivot);
        }
        device->present();
        ++frames;
    }
    report(state, device, n, frames, threadCpuNanos() - start);
}

// These wrappers fix the mask flag, leaving functions that take only the state, as BENCHMARK
// expects.
void drawGamePlain(benchmark::State& state) {drawGameNative(state, false);}
void drawGameMasked(benchmark::State& state) {drawGameNative(state, true);}
void floorPlain(benchmark::State& state) {straightBatch(state, false);}
void floorMasked(benchmark::State& state) {straightBatch(state, true);}

} // namespace

// Each Arg value arrives as state.range(0), the number of objects. Every floor is registered just
// before the native run it is compared with.
BENCHMARK(floorPlain)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawGamePlain)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(floorMasked)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawGameMasked)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
