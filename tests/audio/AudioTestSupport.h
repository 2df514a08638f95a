#ifndef TESTS_AUDIO_AUDIOTESTSUPPORT_H
#define TESTS_AUDIO_AUDIOTESTSUPPORT_H

// Sounds for the audio tests, made at test time by Debian's sox and lame,
// and small helpers over the mixer and the clips.

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioConfiguration.h"
#include "audio/AudioMixer.h"
#include "lang/Ptr.h"
#include "support/TempDir.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace audiotest
{
    typedef std::vector<unsigned char> Bytes;

    inline Bytes readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    inline void writeFile(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }

    // Runs a command of the test's own making (fixed tools, temporary paths).
    inline void run(const std::string& command)
    {
        const std::string quiet = command + " 2>/dev/null";
        if (std::system(quiet.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }

    // A tone made by sox: "sox -n <format> <path> synth <seconds> sine 440 sine 1250 ...".
    inline std::string soxTone(const testsupport::TempDir& dir, const std::string& name, const std::string& format,
                               double seconds)
    {
        const std::string path = dir.file(name);
        char length[32];
        std::snprintf(length, sizeof(length), "%.4f", seconds);
        run("sox -D -n " + format + " '" + path + "' synth " + length + " sine 440 sine 1250 vol 0.7");
        return path;
    }

    // sox's raw conversion of a sound file (same encoding, no header).
    inline Bytes soxRaw(const testsupport::TempDir& dir, const std::string& path)
    {
        const std::string raw = dir.file("converted.raw");
        run("sox -D '" + path + "' -t raw '" + raw + "'");
        return readFile(raw);
    }

    // An MP3 made by lame from a sox tone.
    inline std::string lameMp3(const testsupport::TempDir& dir, const std::string& name, int rate, int channels,
                               double seconds)
    {
        const std::string wav = soxTone(dir, name + ".wav",
                                        "-r " + std::to_string(rate) + " -b 16 -c " + std::to_string(channels), seconds);
        const std::string mp3 = dir.file(name);
        run("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'");
        return mp3;
    }

    // 16-bit little-endian bytes of samples.
    inline Bytes pcm16(const std::vector<int>& samples)
    {
        Bytes out;
        for (int s : samples)
        {
            out.push_back(static_cast<unsigned char>(s & 0xff));
            out.push_back(static_cast<unsigned char>((s >> 8) & 0xff));
        }
        return out;
    }

    inline std::vector<int> samples16(const Bytes& bytes)
    {
        std::vector<int> out;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
        return out;
    }

    // An in-memory raw clip of the bytes.
    inline lang::Ptr<audio::AudioClip> rawClip(const Bytes& bytes, int channels, int bits, int rate = 22050)
    {
        return new audio::AudioClip(nullptr, bytes.data(), static_cast<int>(bytes.size()),
                                    audio::AudioConfiguration(channels, bits, rate));
    }

    // One 16-bit pull of bytes bytes from the mixer.
    inline Bytes pull16(audio::AudioMixer& mixer, const audio::AudioConfiguration& config, int bytes,
                        float master = 1.0f)
    {
        Bytes out(static_cast<size_t>(bytes), 0xEE);
        mixer.mixUnlimited16(config, out.data(), bytes, master);
        return out;
    }

    // Every byte a clip gives through one cursor, in pulls of size bytes (at most limit pulls).
    inline Bytes drain(audio::AudioClip& clip, int size, int limit = 100000)
    {
        lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
        Bytes out;
        Bytes piece(static_cast<size_t>(size));
        for (int i = 0; i < limit; ++i)
        {
            const int n = clip.getData(piece.data(), size, cursor);
            if (n <= 0)
                break;
            out.insert(out.end(), piece.begin(), piece.begin() + n);
        }
        return out;
    }
}

#endif // TESTS_AUDIO_AUDIOTESTSUPPORT_H
