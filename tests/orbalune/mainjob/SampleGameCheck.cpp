// Checks what a run of the finished sample game left behind:
//   - "highscores.lua" is sealed under the save key and holds the record of
//     every level played: load status 1 (shipped), a shot, broken blocks and
//     a score above 0;
//   - in each level, the level's last frame shows fewer block pixels than
//     its first;
//   - "settings.lua" is sealed under the save key (no plain text) and opens
//     to a table with the volume;
//   - the recorded sound is a WAV file that is not silent;
//   - with a second run's frames given, every frame is byte for byte the same.
//
//   orbalune_sample_check DATA_DIR LEVELS FRAMES_DIR FIRST,LAST[,FIRST,LAST...] [OTHER_FRAMES_DIR]
//   orbalune_sample_check --show SEALED   (prints a saved table's text)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gr_formats/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/AESUtil.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/Secrets.h"
#include "lang/Exception.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace
{

int s_failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        ++s_failures;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** The saved table's text, or "" when it does not decrypt under the save key. */
std::string unseal(const std::string& stored)
{
    if (stored.empty() || stored.size() % 16 != 0)
        return std::string();
    lang::Array<unsigned char> sealed(static_cast<int>(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i)
        sealed[static_cast<int>(i)] = static_cast<unsigned char>(stored[i]);
    lang::Array<unsigned char> plain;
    if (!lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(io::Secrets::saveKey(), sealed, plain))
        return std::string();
    return std::string(plain.data(), plain.data() + plain.size());
}

/** A sealed saved table read into table; false (checked) when it is not one. */
bool readSaved(const std::string& path, const char* plainWord, lua::LuaState& lua, lua::LuaTable& table)
{
    const std::string stored = readFile(path);
    check(!stored.empty(), path + " exists");
    check(stored.find(plainWord) == std::string::npos, path + " is not readable as it stands");
    const std::string text = unseal(stored);
    check(!text.empty(), path + " decrypts under the save key");
    if (text.empty())
        return false;
    lua.compile(text.data(), static_cast<int>(text.size()), path.c_str(), &table);
    return true;
}

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

Picture readPng(const std::string& path)
{
    Picture p;
    const std::string bytes = readFile(path);
    if (bytes.empty())
        return p;
    io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    p.width = reader.surfaceWidth();
    p.height = reader.surfaceHeight();
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    reader.readSurface(p.pixels.data(), p.width * 4, p.width, p.height,
                       gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr, gr::SurfaceFormat());
    return p;
}

/** Pixels of the blocks' wood (the inner colour of the block sprite, 0xb07030). */
int blockPixels(const Picture& p)
{
    int n = 0;
    for (std::uint32_t c : p.pixels)
    {
        const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        if (std::abs(r - 0xb0) <= 6 && std::abs(g - 0x70) <= 6 && std::abs(b - 0x30) <= 6)
            ++n;
    }
    return n;
}

std::string framePath(const std::string& dir, int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    return dir + "/" + name;
}

void checkRecord(const std::string& dataDir, int levels)
{
    lua::LuaState lua;
    lua::LuaTable record(&lua);
    if (!readSaved(dataDir + "/highscores.lua", "blocksBroken", lua, record))
        return;
    const lua::LuaTable played = record.getTable("levels");
    check(record.getNumber("lastLevel") == static_cast<float>(levels),
          "the record ends with level " + std::to_string(levels));
    for (int level = 1; level <= levels; ++level)
    {
        const std::string name = "level " + std::to_string(level);
        if (!played.isTable(level))
        {
            check(false, name + " is in the record");
            continue;
        }
        const lua::LuaTable entry = played.getTable(level);
        check(entry.getNumber("level") == static_cast<float>(level), name + ": its number");
        check(entry.getNumber("loadStatus") == 1.0f, name + ": load status 1 (shipped)");
        check(entry.getNumber("shots") >= 1.0f, name + ": a shot");
        check(entry.getNumber("blocksBroken") >= 1.0f,
              name + ": blocks broken (" + std::to_string(entry.getNumber("blocksBroken")) + ")");
        check(entry.getNumber("score") > 0.0f, name + ": a score (" + std::to_string(entry.getNumber("score")) + ")");
    }
}

void checkSettings(const std::string& dataDir)
{
    lua::LuaState lua;
    lua::LuaTable settings(&lua);
    if (!readSaved(dataDir + "/settings.lua", "volume", lua, settings))
        return;
    check(settings.isNumber("volume") && settings.getNumber("volume") == 1.0f, "settings.volume is 1");
}

void checkSound(const std::string& path)
{
    const std::string wav = readFile(path);
    check(wav.size() > 44 && wav.compare(0, 4, "RIFF") == 0 && wav.compare(8, 4, "WAVE") == 0,
          path + " is a WAV file");
    // The samples after the 44-byte header: 16-bit little-endian.
    long loud = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
    {
        const int sample = static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) |
                                                     (static_cast<unsigned char>(wav[i + 1]) << 8));
        if (sample > 1000 || sample < -1000)
            ++loud;
    }
    check(loud > 1000, "the sound is not silent (" + std::to_string(loud) + " loud samples)");
}

void checkFrames(const std::string& dir, const std::vector<int>& bounds)
{
    for (size_t i = 0; i + 1 < bounds.size(); i += 2)
    {
        const Picture first = readPng(framePath(dir, bounds[i]));
        const Picture last = readPng(framePath(dir, bounds[i + 1]));
        const int a = blockPixels(first);
        const int b = blockPixels(last);
        check(a > 0 && b < a, "level " + std::to_string(i / 2 + 1) + ": fewer block pixels at its end (" +
                                  std::to_string(a) + " at frame " + std::to_string(bounds[i]) + ", " +
                                  std::to_string(b) + " at frame " + std::to_string(bounds[i + 1]) + ")");
    }
}

void checkSameFrames(const std::string& dir, const std::string& other)
{
    int compared = 0;
    bool same = true;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        const std::string name = entry.path().filename().string();
        ++compared;
        if (readFile(entry.path().string()) != readFile(other + "/" + name))
        {
            same = false;
            std::printf("differs: %s\n", name.c_str());
        }
    }
    check(compared > 0 && same, "the second run wrote the same " + std::to_string(compared) + " frames");
}

std::vector<int> numbers(const std::string& text)
{
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::atoi(item.c_str()));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 3 && std::string(argv[1]) == "--show")
        {
            std::printf("%s", unseal(readFile(argv[2])).c_str());
            return 0;
        }
        if (argc != 5 && argc != 6)
        {
            std::fprintf(stderr, "usage: %s DATA_DIR LEVELS FRAMES_DIR FIRST,LAST[,...] [OTHER_FRAMES_DIR]\n"
                                 "       %s --show SEALED\n", argv[0], argv[0]);
            return 2;
        }
        const std::string data = argv[1];
        checkRecord(data, std::atoi(argv[2]));
        checkFrames(argv[3], numbers(argv[4]));
        checkSettings(data);
        checkSound(data + "/audio-output.wav");
        if (argc == 6)
            checkSameFrames(argv[3], argv[5]);
    }
    catch (const lang::Exception& e)
    {
        check(false, std::string("no failure: ") + e.getMessage().format().c_str());
    }
    std::printf("%s\n", s_failures == 0 ? "sample game check passed" : "sample game check FAILED");
    return s_failures == 0 ? 0 : 1;
}
