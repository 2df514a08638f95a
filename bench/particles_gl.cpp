// CPU time per live particle of one frame of a particle system in steady
// state: update(1/60 s) plus renderGLES2 (the quads built, projected and
// written into the device's vertex buffer), at 1,000, 10,000 and 100,000
// particles. The draw call itself is left out: the shader asks for no
// pass, so nothing reaches glDrawArrays. Beside it the floor: a plain loop
// over a flat array doing the same motion arithmetic and writing the same
// six projected vertices a particle.
#include "gr/EGL_Context.h"
#include "gr/Shader.h"
#include "hgr/Camera.h"
#include "hgr/ParticleSystem.h"
#include "hgr/PipeSetup.h"
#include "io/ByteArrayInputStream.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include "hgr/SceneTestSupport.h"
#include "support/GlFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Measures a particle system's frame against a hand-written loop, both over the same particle
// count and the same Stage. The system's side turns a text description into a Description, runs
// untimed updates until the population is full, then times update and render together. The floor
// fills a flat array and times a motion pass followed by a pass that writes the vertices. Both
// report ns_per_particle by the same formula, so the two figures can be divided directly.
const float DT = 1.0f / 60.0f;
// The particle count is split evenly over this many emissions, so it should be a multiple of ten.
// A count of 1005 would ask for 100 per emission, 1000 in all, and the warm-up loop would still
// wait for 1005.
const int EMISSIONS = 10;

std::string description(int perEmission)
{
    return "systemMaxEmissions = " + std::to_string(EMISSIONS) +
           "\nsystemLimitKill = NONE\nsystemRate = CONSTANT 100000\nsystemStopTime = CONSTANT -1\n"
           "systemLifeTime = CONSTANT -1\nemissionMaxParticles = " +
           std::to_string(perEmission) +
           "\nemissionLimitKill = NONE\nemissionRate = CONSTANT 100000000\nemissionStopTime = CONSTANT 0.5\n"
           "emissionLifeTime = CONSTANT -1\nemissionPosition = POINT 0 0 0\n"
           "particleLifeTime = CONSTANT -1\nparticleStartVelocity = SPHERE 0 0 0 0 0.01\n"
           "particleStartPosition = BOX -5 -5 10 5 5 20\nparticleStartSize = RANGE 0.1 0.3\n"
           "particleEndSize = CONSTANT 0.2\nparticleStartAlpha = CONSTANT 1\nparticleEndAlpha = CONSTANT 0.5\n"
           "particleStartColor = POINT 1 0.5 0.25\nparticleEndColor = POINT 0.25 0.5 1\n"
           "particleSpriteElasticity = CONSTANT 0\nparticleSpriteRotation = RANGE 0 360\n"
           "particleSpriteStartRotationSpeed = RANGE -30 30\nparticleSpriteEndRotationSpeed = CONSTANT 0\n"
           "gravity = 0\nwind = 0 0 0\ntextureFrameRate = 0\ntextureFrames = 4\ntextureAnimation = LOOP\n"
           "textureView = CAMERAUP\nparticleUpdateAlways = true\ntextureName = none\nshaderName = none\n";
}

/** A GL context, a device and a camera at rest with a 90-degree fov. */
struct Stage
{
    // Members are built in this order and destroyed in reverse, so the GL context exists before
    // the device is created and outlives it.
    GlContext gl{64, 64};
    lang::Ptr<gr::Context> device = gr::EGL_createContext(64, 64, gr::Context::ORIENTATION_0);
    lang::Ptr<hgr::Camera> camera = new hgr::Camera();

    Stage()
    {
        camera->setHorizontalFov(1.5707964f);
        lang::Array<hgr::Node*> nodes;
        hgr::PipeSetup::getNodes(camera, nodes);
        // The camera does not move, so its transforms are cached once. BM_FlatArrayFloor reads
        // cachedViewTransform and depends on this having run.
        camera->cacheTransforms(device, nodes);
    }
};

void BM_ParticleSystemFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Stage stage;
    srand48(1);
    lang::Ptr<hgr::ParticleSystem::Description> d = new hgr::ParticleSystem::Description();
    const std::string text = description(count / EMISSIONS);
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    d->read(&in);
    d->check("bench");
    // No pass: the quads are built and written, nothing is drawn.
    d->shader = new hgrtest::PriorityShader(0, 0);
    lang::Ptr<hgr::ParticleSystem> system = new hgr::ParticleSystem(d);
    // Fills the system to its full count before timing starts, so the timed frames do not include
    // the growth.
    while (system->particles() < count)
        system->update(DT);
    // One untimed render keeps any first-use work out of the measured frames.
    system->renderGLES2(stage.device, stage.camera);
    for (auto _ : state)
    {
        system->update(DT);
        system->renderGLES2(stage.device, stage.camera);
        benchmark::ClobberMemory();
    }
    // The rate is count * 1e-9 * iterations / seconds, and kInvert turns it into nanoseconds per
    // particle. For example, 1000 particles at 50 us a frame give 1e-6 / 5e-5 = 0.02, inverted to
    // 50 ns.
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.counters["drawn_vertices"] = system->primitive()->vertexRangeEnd();
}

/** The floor's particle: the fields the motion arithmetic reads and writes. */
struct FlatParticle
{
    float age, rotation, size, sizeSpeed, rotationSpeed, rotationAcceleration;
    float r, g, b, a, dr, dg, db, da;
    math::float3 velocity, position;
    float u, v;
};

struct FlatVertex
{
    math::float4 position;
    std::uint32_t colour;
    float u, v;
};

// Maps 0..1 to 0..255, dropping the fraction: 0.5 gives 127.5 and then 127. Values outside the
// range are clamped before the cast, because converting a negative or too large float to unsigned
// is undefined.
unsigned byteOf(float x)
{
    const float v = x * 255.0f;
    return v <= 0.0f ? 0u : (v >= 255.0f ? 255u : static_cast<unsigned>(v));
}

void BM_FlatArrayFloor(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Stage stage;
    srand48(1);
    std::vector<FlatParticle> particles(static_cast<size_t>(count));
    for (FlatParticle& p : particles)
    {
        // Zeroes the fields not set below. With the size and colour rates at 0 the arithmetic
        // still runs, but a particle looks the same however many iterations the benchmark chooses.
        p = FlatParticle();
        p.size = 0.2f;
        p.rotation = static_cast<float>(drand48() * 6.28);
        p.rotationSpeed = static_cast<float>(drand48() - 0.5);
        p.r = 1.0f;
        p.a = 1.0f;
        // The same box as particleStartPosition in the description: x and y from -5 to 5, z from
        // 10 to 20.
        p.position = math::float3(static_cast<float>(drand48() * 10 - 5), static_cast<float>(drand48() * 10 - 5),
                                  static_cast<float>(10 + drand48() * 10));
    }
    std::vector<FlatVertex> vertices(static_cast<size_t>(count) * 6);
    const math::float3x4 view = stage.camera->cachedViewTransform();
    const math::float4x4 projection = stage.device->projectionTransform();
    // Each quad spans half the texture both ways, one cell of a 2 x 2 grid.
    const float s = 0.5f;
    for (auto _ : state)
    {
        // The box starts inside out, so the first particle replaces both ends.
        math::float3 boxMin(1e10f, 1e10f, 1e10f);
        math::float3 boxMax(-1e10f, -1e10f, -1e10f);
        for (FlatParticle& p : particles)
        {
            p.age += DT;
            // Uses the rotation speed from before this step, since the speed itself is advanced
            // two lines later.
            p.rotation += DT * p.rotationSpeed;
            p.size += DT * p.sizeSpeed;
            p.rotationSpeed += DT * p.rotationAcceleration;
            p.r += DT * p.dr;
            p.g += DT * p.dg;
            p.b += DT * p.db;
            p.a += DT * p.da;
            p.position += p.velocity * DT;
            for (int k = 0; k < 3; ++k)
            {
                // The margin is the whole size, which covers the quad at any rotation: for size
                // 0.2 a corner lies 0.1 * sqrt(2), about 0.141, from the centre.
                boxMin[k] = std::fmin(boxMin[k], p.position[k] - p.size);
                boxMax[k] = std::fmax(boxMax[k], p.position[k] + p.size);
            }
        }
        int written = 0;
        for (const FlatParticle& p : particles)
        {
            const math::float3 c = view.transform(p.position);
            // Tests the centre's view depth before the divide by h.w below. A skipped particle
            // does not advance written, so the vertices stay packed.
            if (c.z < 1.00001f)
                continue;
            const float hs = 0.5f * p.size;
            const float cs = std::cos(p.rotation) * hs;
            const float sn = std::sin(p.rotation) * hs;
            // The two half-axes are perpendicular and hs long at any angle. At rotation 0 and size
            // 0.2 they are (0.1, 0) and (0, 0.1).
            const math::float3 right(cs, -sn, 0.0f);
            const math::float3 up(sn, cs, 0.0f);
            const math::float3 corners[4] = {c - right + up, c + right + up, c + right - up, c - right - up};
            math::float4 projected[4];
            for (int k = 0; k < 4; ++k)
            {
                const math::float4 h = projection.transform(math::float4(corners[k], 1.0f));
                const float inv = 1.0f / h.w;
                projected[k] = math::float4(h.x * inv, h.y * inv, h.z * inv, 1.0f);
            }
            // Alpha is the top byte, then red, green and blue, so opaque red packs to 0xFFFF0000.
            const std::uint32_t colour = (byteOf(p.a) << 24) | (byteOf(p.r) << 16) | (byteOf(p.g) << 8) | byteOf(p.b);
            // Two triangles share the diagonal from corner 0 to corner 2. The rows of uv follow
            // this same order, so the two tables must change together.
            const int order[6] = {0, 1, 2, 0, 2, 3};
            const float uv[6][2] = {{p.u, p.v}, {p.u + s, p.v}, {p.u + s, p.v + s},
                                    {p.u, p.v}, {p.u + s, p.v + s}, {p.u, p.v + s}};
            for (int k = 0; k < 6; ++k)
            {
                FlatVertex& out = vertices[static_cast<size_t>(written + k)];
                out.position = projected[order[k]];
                out.colour = colour;
                out.u = uv[k][0];
                out.v = uv[k][1];
            }
            written += 6;
        }
        // Nothing reads the vertices or the box, so these calls and the clobber keep the compiler
        // from removing the writes.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(boxMin);
        benchmark::DoNotOptimize(boxMax);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ParticleSystemFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatArrayFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
