// AES-256-CBC through lang::AESUtil, the way the game decrypts its scripts,
// levels and saves: a new object per buffer, padding included.

#include "io/AESUtil.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

// Times AES encryption and decryption of random buffers of 1 KiB and 1 MiB under a 32-byte key.
// Both benchmarks take key and data from a generator with fixed seeds, so each run works on the
// same bytes. The output array lives outside the timed loop and is handed to every pass again,
// while the cipher object is made inside it and counts towards the time.
lang::Array<unsigned char> randomBytes(int n, unsigned int seed)
{
    std::mt19937 rng(seed);
    lang::Array<unsigned char> out(n);
    for (int i = 0; i < n; ++i)
        out[i] = (unsigned char)rng();
    return out;
}

void BM_Encrypt(benchmark::State& state)
{
    const int size = (int)state.range(0);
    const lang::Array<unsigned char> key = randomBytes(32, 1);
    const lang::Array<unsigned char> plain = randomBytes(size, 2);
    lang::Array<unsigned char> cipher;
    for (auto _ : state)
    {
        lang::AESUtil util(lang::AESUtil::KEYLENGTH_256);
        util.encrypt(key, plain, cipher);
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}

void BM_Decrypt(benchmark::State& state)
{
    const int size = (int)state.range(0);
    const lang::Array<unsigned char> key = randomBytes(32, 1);
    lang::Array<unsigned char> cipher;
    // Encrypted once before timing, with the key and key length the loop uses to decrypt.
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(key, randomBytes(size, 2), cipher);
    lang::Array<unsigned char> plain;
    for (auto _ : state)
    {
        lang::AESUtil util(lang::AESUtil::KEYLENGTH_256);
        util.decrypt(key, cipher, plain);
        benchmark::DoNotOptimize(plain.data());
    }
    // The rate counts plaintext bytes, without the padding.
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}

} // namespace

BENCHMARK(BM_Encrypt)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_Decrypt)->Arg(1024)->Arg(1 << 20);
