// Throughput of the 16-bit Huffman coder over 1 MiB of values (524,288
// values) in three distributions: a smooth RGB565 texture, a geometric
// spread of a few symbols, and uniformly random values (all 65,536 symbols).
#include "lang/Array.h"
#include "lang/Huffman16.h"
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{

// Times lang::Huffman16 compressing and decompressing generated 16-bit values. The benchmark
// argument, 0 to 2, selects both the distribution in makeValues and the label in s_kindNames, so
// the two must keep the same order. The generator starts from a fixed state, so both directions
// and all runs see the same values.
const int s_valueCount = 1 << 19;

std::uint32_t nextRandom(std::uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after short
    // cycles, so the lowest eight are dropped, leaving 24 bits.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::vector<unsigned short> makeValues(int kind)
{
    std::vector<unsigned short> v(s_valueCount);
    std::uint32_t state = 12345;
    for (int i = 0; i < s_valueCount; ++i)
    {
        switch (kind)
        {
        case 0:
        {
            // Reads the index as a 1024 by 512 image. Red steps every 32 columns, green every 8
            // rows plus noise of 0 to 2, and blue stays 12. At x = 64, y = 16 without noise the
            // value is 4096 + 64 + 12 = 4172.
            const int x = i & 1023, y = i >> 10;
            const int red = (x >> 5) & 31;
            const int green = ((y >> 3) + static_cast<int>(nextRandom(state) % 3)) & 63;
            v[i] = static_cast<unsigned short>((red << 11) | (green << 5) | 12);
            break;
        }
        case 1:
        {
            // The forced bit 23 guarantees that the loop below ends, with k at most 23.
            std::uint32_t bits = nextRandom(state) | 0x800000u;
            int k = 0;
            while ((bits & 1u) == 0)
            {
                bits >>= 1;
                ++k;
            }
            // Counting trailing zeros makes each k about half as frequent as the one before. The
            // largest value, 23 * 977 = 22471, fits in 16 bits.
            v[i] = static_cast<unsigned short>(k * 977);
            break;
        }
        default:
            v[i] = static_cast<unsigned short>(nextRandom(state));
            break;
        }
    }
    return v;
}

const char* const s_kindNames[] = {"texture", "geometric", "uniform"};

void BM_Compress(benchmark::State& state)
{
    const std::vector<unsigned short> values = makeValues(static_cast<int>(state.range(0)));
    lang::Huffman16 h;
    lang::Array<unsigned char> out;
    for (auto _ : state)
    {
        h.compress(values.data(), s_valueCount, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s_valueCount * 2);
    state.SetLabel(s_kindNames[state.range(0)]);
    // Compressed size over input size, so below 1 means the data shrank.
    state.counters["ratio"] = static_cast<double>(out.size()) / (s_valueCount * 2.0);
}

void BM_Decompress(benchmark::State& state)
{
    const std::vector<unsigned short> values = makeValues(static_cast<int>(state.range(0)));
    lang::Array<unsigned char> stream;
    {
        lang::Huffman16 encoder;
        encoder.compress(values.data(), s_valueCount, &stream);
    }
    // A coder that has compressed nothing, so decoding relies on the stream alone.
    lang::Huffman16 h;
    std::vector<unsigned short> out(s_valueCount);
    for (auto _ : state)
    {
        h.decompress(stream.data(), stream.size(), out.data(), s_valueCount);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s_valueCount * 2);
    state.SetLabel(s_kindNames[state.range(0)]);
}

} // namespace

BENCHMARK(BM_Compress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
