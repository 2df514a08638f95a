// CPU time to mix one second of 44.1 kHz 16-bit stereo (176,400 bytes) in
// pulls of the Java track's size (65,536 bytes), with eight plays (one per
// track): in-memory PCM clips, and streamed MP3 clips decoded while mixing
// (one clip per play, and one clip shared by all eight, whose plays seek
// the shared decoder on every read). The floor is memcpy of the same
// 176,400 bytes. The time per iteration is the CPU time per second of
// audio, so time / 1 s is the share of one core.
//
// The MP3 is made at start by Debian's sox and lame (a 2 s tone).
#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "io/ByteArrayInputStream.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int SECOND_BYTES = 44100 * 4;
const int PULL_BYTES = 65536;
const audio::AudioConfiguration OUTPUT(2, 16, 44100);

std::vector<unsigned char> tonePcm()
{
    std::vector<unsigned char> pcm(SECOND_BYTES);
    for (int i = 0; i < SECOND_BYTES / 2; ++i)
    {
        const int s = static_cast<int>(20000.0 * std::sin(i * 0.031));
        pcm[2 * i] = static_cast<unsigned char>(s & 0xff);
        pcm[2 * i + 1] = static_cast<unsigned char>((s >> 8) & 0xff);
    }
    return pcm;
}

const std::vector<unsigned char>& mp3File()
{
    static std::vector<unsigned char> file;
    if (file.empty())
    {
        char folder[] = "/tmp/orbalune-bench-audio-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        const std::string wav = std::string(folder) + "/tone.wav";
        const std::string mp3 = std::string(folder) + "/tone.mp3";
        const std::string make = "sox -D -n -r 44100 -b 16 -c 2 '" + wav + "' synth 2 sine 440 sine 1250 vol 0.7" +
                                 " && lame --quiet -b 128 '" + wav + "' '" + mp3 + "'";
        if (std::system(make.c_str()) != 0)
            std::abort();
        std::ifstream in(mp3, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(wav.c_str());
        std::remove(mp3.c_str());
        rmdir(folder);
    }
    return file;
}

lang::Ptr<audio::AudioClip> streamedMp3()
{
    const std::vector<unsigned char>& file = mp3File();
    return new audio::AudioClip(nullptr,
                                new io::ByteArrayInputStream(file.data(), static_cast<int>(file.size())),
                                io::FILEFORMAT_MP3);
}

void mixOneSecond(audio::AudioMixer& mixer, std::vector<unsigned char>& buffer)
{
    for (int done = 0; done < SECOND_BYTES; done += PULL_BYTES)
    {
        const int n = SECOND_BYTES - done < PULL_BYTES ? SECOND_BYTES - done : PULL_BYTES;
        mixer.mixUnlimited16(OUTPUT, buffer.data(), n, 1.0f);
    }
    benchmark::DoNotOptimize(buffer.data());
}

void run(benchmark::State& state, const std::vector<lang::Ptr<audio::AudioClip> >& clips)
{
    audio::AudioMixer mixer;
    mixer.start();
    for (int track = 0; track < 8; ++track)
        mixer.playClip(clips[static_cast<size_t>(track) % clips.size()], 0.5f, true, track);
    std::vector<unsigned char> buffer(PULL_BYTES);
    for (auto _ : state)
        mixOneSecond(mixer, buffer);
    state.SetBytesProcessed(state.iterations() * SECOND_BYTES);
}

void BM_Memcpy176400Floor(benchmark::State& state)
{
    std::vector<unsigned char> from = tonePcm();
    std::vector<unsigned char> to(SECOND_BYTES);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), SECOND_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SECOND_BYTES);
}
BENCHMARK(BM_Memcpy176400Floor);

void BM_MixOneSecond8PcmPlays(benchmark::State& state)
{
    const std::vector<unsigned char> pcm = tonePcm();
    std::vector<lang::Ptr<audio::AudioClip> > clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(new audio::AudioClip(nullptr, pcm.data(), static_cast<int>(pcm.size()), OUTPUT));
    run(state, clips);
}
BENCHMARK(BM_MixOneSecond8PcmPlays)->Unit(benchmark::kMicrosecond);

void BM_MixOneSecond8StreamedMp3Plays(benchmark::State& state)
{
    std::vector<lang::Ptr<audio::AudioClip> > clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(streamedMp3());
    run(state, clips);
}
BENCHMARK(BM_MixOneSecond8StreamedMp3Plays)->Unit(benchmark::kMillisecond);

void BM_MixOneSecond8PlaysOfOneStreamedMp3(benchmark::State& state)
{
    run(state, {streamedMp3()});
}
BENCHMARK(BM_MixOneSecond8PlaysOfOneStreamedMp3)->Unit(benchmark::kMillisecond);

} // namespace
