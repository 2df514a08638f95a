// Matrix products, transforms, inverses, half-float conversion and the
// random samplers of the math layer.
#include "math/Domain.h"
#include "math/RandomUtil.h"
#include "math/float3x4.h"
#include "math/float4x4.h"
#include "math/half.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace math;

// Times the math layer one operation at a time: matrix products and inverses, point transforms,
// half-float conversion and random sampling. Operands, buffers and domains are built before the
// timed loop, so only the operation itself is measured. DoNotOptimize keeps the compiler from
// dropping results that nothing reads, and the array cases report elements rather than passes as
// items.
static float4x4 projection()
{
    float4x4 p;
    p.setPerspectiveProjection(1.0f, 0.5f, 100.0f, 1.5f);
    return p;
}

static void BM_Float4x4Product(benchmark::State& state)
{
    float4x4 a = projection();
    float4x4 b(float3x3(float3(1, 2, 3), 0.5f), float3(1, 2, 3));
    for (auto _ : state)
    {
        // The operands never change, so without these two lines the compiler could compute the
        // product once and move it out of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        float4x4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Float4x4Product);

static void BM_Float3x4Product(benchmark::State& state)
{
    float3x4 a(float3x3(float3(1, 0, 1), 0.3f), float3(4, 5, 6));
    float3x4 b(float3x3(float3(0, 1, 1), 1.2f), float3(-1, 2, 0), float3(2, 2, 2));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        float3x4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Float3x4Product);

static void BM_Float4x4Inverse(benchmark::State& state)
{
    // The product is formed outside the loop, so the timing covers the inverse alone.
    float4x4 a = projection() * float4x4(float3x3(float3(1, 2, 3), 0.5f), float3(1, 2, 3));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        float4x4 c = a.inverse();
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Float4x4Inverse);

static void BM_Float3x4Inverse(benchmark::State& state)
{
    float3x4 a(float3x3(float3(1, 0, 1), 0.3f), float3(4, 5, 6), float3(1, 2, 3));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        float3x4 c = a.inverse();
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Float3x4Inverse);

// A vertex array through a 4x4 transform: the graphics' per-vertex path.
static void BM_Float4x4TransformPoints(benchmark::State& state)
{
    float4x4 m = projection();
    std::vector<float4> in(1024, float4(1, 2, 3, 1));
    std::vector<float4> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            m.transform(in[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    // Each pass transforms 1024 points, so the reported rate is points per second, not passes per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_Float4x4TransformPoints);

static void BM_FloatToHalf(benchmark::State& state)
{
    std::vector<float> in(1024);
    // The inputs run from -189.44 at i = 0 through 0 at i = 512 to 189.07 at i = 1023. They all
    // fit a half's range of 65504, and the smallest nonzero magnitude, 0.37, is still a normal
    // half, so overflow and subnormal results are not part of this timing.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (static_cast<float>(i) - 512.0f) * 0.37f;
    std::vector<unsigned short> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = floatToHalf(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_FloatToHalf);

static void BM_HalfToFloat(benchmark::State& state)
{
    std::vector<float> out(65536);
    for (auto _ : state)
    {
        // Covers all 65536 bit patterns, including subnormals, infinities and NaNs. The counter is
        // wider than 16 bits because an unsigned short would wrap from 65535 to 0 and the loop
        // would not end.
        for (unsigned h = 0; h < 65536; ++h)
            out[h] = halfToFloat(static_cast<unsigned short>(h));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_HalfToFloat);

static void BM_Random(benchmark::State& state)
{
    // A fixed seed makes the C library's drand48 sequence the same in every run.
    srand48(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(RandomUtil::random());
}
BENCHMARK(BM_Random);

static void BM_PointInSphere(benchmark::State& state)
{
    srand48(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(RandomUtil::getPointInSphere(2.0f, 1.0f));
}
BENCHMARK(BM_PointInSphere);

// The 3D disk builds its plane's basis on every sample.
static void BM_DomainDisk(benchmark::State& state)
{
    srand48(1);
    Domain d;
    d.setDisk(float3(1, 2, 3), float3(0, 1, 1), 2.0f, 1.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.getRandomFloat3());
}
BENCHMARK(BM_DomainDisk);

static void BM_DomainTriangle2D(benchmark::State& state)
{
    srand48(1);
    Domain d;
    // A right triangle with legs 4 and 3, set once so that the loop times only the sampling.
    d.setTriangle2D(float2(0, 0), float2(4, 0), float2(0, 3));
    for (auto _ : state)
        benchmark::DoNotOptimize(d.getRandomFloat2());
}
BENCHMARK(BM_DomainTriangle2D);
