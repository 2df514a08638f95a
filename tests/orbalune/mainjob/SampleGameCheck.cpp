// Checks what a run of the finished sample game left behind:
//   - "highscores.lua" is sealed under the save key and holds the record of
//     every level played: load status 1 (shipped), a shot, broken blocks, a
//     score above 0 and the frames of the first break and of the landing;
//   - every frame is opaque, as a screen shows it;
//   - in each level, the level's last frame shows fewer block pixels than
//     its first; its first frame shows the ball on its post, the theme's
//     hills and far clouds in the sky, the stone texture inside the slabs'
//     masks, the title, the score and the hint on the bare sky (no box
//     behind them) and the hint wrapped into lines no wider than its width; a frame
//     after its first break and the ball's landing (within the particles'
//     life of both) shows the break's sparks and chips and the landing's
//     dust, which its first frame does not;
//   - "settings.lua" is sealed under the save key (no plain text) and opens
//     to a table with the volume;
//   - the recorded sound is a WAV file that is not silent, silent before the
//     first break and landing, with each level's break (noise) and landing (a
//     low tone) sounding at their frames;
//   - with a second run's frames given, every frame is byte for byte the same.
//
//   orbalune_sample_check DATA_DIR LEVELS FRAMES_DIR FIRST,AFTER,LAST[,FIRST,AFTER,LAST...] [OTHER_FRAMES_DIR]
//   orbalune_sample_check --show SEALED   (prints a saved table's text)
#include <algorithm>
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

/** The colours the sample draws with (0xRRGGBB) and the places it puts things on its 480 x 320 screen. */
const std::uint32_t SKY = 0x96c8eb;
const std::uint32_t WOOD = 0xb07030;
const std::uint32_t BALL = 0xf08020;
const std::uint32_t HILLS = 0x6aa850;
const std::uint32_t FAR_CLOUDS = 0xe4eef8;
const std::uint32_t SPARK = 0xffe040;
const std::uint32_t CHIP = 0xc08040;
const std::uint32_t DUST = 0xe8dcc0;
// How long the particles live, in frames: wood chips 1.4 s, dust 0.8 s.
const int CHIP_FRAMES = 42;
const int DUST_FRAMES = 24;
// Where the ball rests on its post at the start of a level, and the ground line's screen row.
const int BALL_X = 80;
const int BALL_Y = 232;
const int GROUND_ROW = 280;
// The title's box (its first letters), the score's (right-aligned, its last letters and
// digits) and the hint's box, whose width its wrapped lines must not pass.
const int TITLE_BOX[4] = {8, 8, 60, 24};
const int SCORE_BOX[4] = {430, 8, 472, 24};
const int HINT_BOX[4] = {8, 28, 228, 84};
// The sound: samples per second, and what counts as loud.
const int RATE = 22050;
const int LOUD = 1000;

struct Box
{
    int x0, y0, x1, y1; // x1, y1 exclusive
};

bool near(std::uint32_t argb, std::uint32_t rgb, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
    {
        if (std::abs(static_cast<int>((argb >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

template <class Pred> int countIn(const Picture& p, const Box& box, Pred pred)
{
    int n = 0;
    for (int y = std::max(0, box.y0); y < std::min(p.height, box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(p.width, box.x1); ++x)
            if (pred(p.pixels[static_cast<size_t>(y) * p.width + x]))
                ++n;
    return n;
}

Box whole(const Picture& p)
{
    return Box{0, 0, p.width, p.height};
}

int colourIn(const Picture& p, const Box& box, std::uint32_t rgb, int tolerance)
{
    return countIn(p, box, [&](std::uint32_t c) { return near(c, rgb, tolerance); });
}

/** Pixels of the blocks' wood (the inner colour of the block sprite). */
int blockPixels(const Picture& p)
{
    return colourIn(p, whole(p), WOOD, 6);
}

/** The stone texture: grey with a touch of blue, as the data build draws it. */
bool isStone(std::uint32_t c)
{
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    return r >= 90 && r <= 175 && std::abs(r - g) <= 4 && b - r >= 2 && b - r <= 14;
}

/** The font's glyphs: dark blue ink (antialiased edges included). */
bool isInk(std::uint32_t c)
{
    const int r = (c >> 16) & 0xff, b = c & 0xff;
    return r < 110 && b - r > 40;
}

std::string framePath(const std::string& dir, int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    return dir + "/" + name;
}

std::string at(int frame)
{
    return " (frame " + std::to_string(frame) + ")";
}

/** Rows of the box that hold ink, as runs [first, last] with the widest ink span of each run. */
struct TextLine
{
    int first, last, left, right;
};

std::vector<TextLine> inkLines(const Picture& p, const Box& box)
{
    std::vector<TextLine> lines;
    bool open = false;
    for (int y = box.y0; y < box.y1; ++y)
    {
        int left = box.x1, right = -1;
        for (int x = box.x0; x < box.x1; ++x)
            if (isInk(p.pixels[static_cast<size_t>(y) * p.width + x]))
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right < 0)
        {
            open = false;
            continue;
        }
        if (!open)
            lines.push_back(TextLine{y, y, left, right});
        TextLine& line = lines.back();
        line.last = y;
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        open = true;
    }
    return lines;
}

/** A level's first frame: the ball on its post, the theme, the stone slabs and the texts on the bare sky. */
void checkLevelStart(const Picture& p, int frame, const std::string& level)
{
    const int ball = colourIn(p, Box{BALL_X - 10, BALL_Y - 10, BALL_X + 10, BALL_Y + 10}, BALL, 8);
    check(ball >= 80, level + ": the ball on its post, " + std::to_string(ball) + " ball pixels" + at(frame));
    const Box sky{0, 0, p.width, GROUND_ROW};
    const int hills = colourIn(p, sky, HILLS, 4);
    const int clouds = colourIn(p, sky, FAR_CLOUDS, 4);
    check(hills >= 3000 && clouds >= 1000, level + ": the theme's hills (" + std::to_string(hills) +
                                               " pixels) and far clouds (" + std::to_string(clouds) +
                                               ") in the sky" + at(frame));
    const int stone = countIn(p, whole(p), isStone);
    check(stone >= 300, level + ": stone texture in the slabs' masks, " + std::to_string(stone) + " pixels" + at(frame));
    for (const auto& text :
         {std::make_pair("title", TITLE_BOX), std::make_pair("score", SCORE_BOX), std::make_pair("hint", HINT_BOX)})
    {
        const Box box{text.second[0], text.second[1], text.second[2], text.second[3]};
        const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
        const int bare = colourIn(p, box, SKY, 0);
        const int ink = countIn(p, box, isInk);
        check(ink > 0 && bare * 2 >= area, level + ": the " + text.first + " on the bare sky, " + std::to_string(bare) +
                                               " of " + std::to_string(area) + " pixels sky, " + std::to_string(ink) +
                                               " ink" + at(frame));
    }
    // The hint's rows, looked at to the middle of the screen.
    const std::vector<TextLine> lines = inkLines(p, Box{HINT_BOX[0], HINT_BOX[1], p.width / 2 + 60, HINT_BOX[3]});
    bool inside = !lines.empty();
    for (const TextLine& line : lines)
        inside = inside && line.right < HINT_BOX[2];
    check(lines.size() >= 2 && inside, level + ": the hint wrapped, " + std::to_string(lines.size()) +
                                           " lines within its width" + at(frame));
}

int breakPixels(const Picture& p)
{
    return colourIn(p, whole(p), SPARK, 8) + colourIn(p, whole(p), CHIP, 8);
}

int dustPixels(const Picture& p)
{
    return colourIn(p, whole(p), DUST, 8);
}

/** A level's particles: none in its first frame; in a frame after its break and landing, theirs. */
void checkParticles(const Picture& first, int firstFrame, const Picture& after, int afterFrame, float event,
                    int life, int (*pixels)(const Picture&), const std::string& what)
{
    const int before = pixels(first);
    const int seen = pixels(after);
    check(event >= 0 && afterFrame >= event && afterFrame < event + life && before == 0 && seen >= 20,
          what + " at frame " + std::to_string(static_cast<int>(event)) + ": " + std::to_string(seen) +
              " pixels at frame " + std::to_string(afterFrame) + ", " + std::to_string(before) + " at frame " +
              std::to_string(firstFrame));
}

void checkFrames(const std::string& dir, const std::vector<int>& bounds, const std::vector<float>& breaks,
                 const std::vector<float>& landings)
{
    for (size_t i = 0; i + 2 < bounds.size(); i += 3)
    {
        const size_t n = i / 3;
        const std::string level = "level " + std::to_string(n + 1);
        const Picture first = readPng(framePath(dir, bounds[i]));
        const Picture after = readPng(framePath(dir, bounds[i + 1]));
        const Picture last = readPng(framePath(dir, bounds[i + 2]));
        const int a = blockPixels(first);
        const int b = blockPixels(last);
        check(a > 0 && b < a, level + ": fewer block pixels at its end (" + std::to_string(a) + " at frame " +
                                  std::to_string(bounds[i]) + ", " + std::to_string(b) + " at frame " +
                                  std::to_string(bounds[i + 2]) + ")");
        checkLevelStart(first, bounds[i], level);
        checkParticles(first, bounds[i], after, bounds[i + 1], n < breaks.size() ? breaks[n] : -1.0f, CHIP_FRAMES,
                       breakPixels, level + ": sparks and chips after its first break");
        checkParticles(first, bounds[i], after, bounds[i + 1], n < landings.size() ? landings[n] : -1.0f,
                       DUST_FRAMES, dustPixels, level + ": dust after the ball's landing");
    }
}

void checkOpaque(const std::string& dir)
{
    int frames = 0;
    int seeThrough = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        const Picture p = readPng(entry.path().string());
        ++frames;
        if (p.pixels.empty() || countIn(p, whole(p), [](std::uint32_t c) { return (c >> 24) != 0xff; }) > 0)
        {
            ++seeThrough;
            std::printf("not opaque: %s\n", entry.path().filename().string().c_str());
        }
    }
    check(frames > 0 && seeThrough == 0, "every frame is opaque (" + std::to_string(frames) + " frames)");
}

struct Sound
{
    std::vector<int> samples;
};

/** The 16-bit samples after the 44-byte header. */
Sound readSound(const std::string& wav)
{
    Sound s;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        s.samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) |
                                                      (static_cast<unsigned char>(wav[i + 1]) << 8)));
    return s;
}

/** The first loud sample in frames [from, to) of the play, or -1. */
long firstLoud(const Sound& s, double from, double to)
{
    const long a = std::max(0L, static_cast<long>(from * RATE / 30));
    const long b = std::min(static_cast<long>(s.samples.size()), static_cast<long>(to * RATE / 30));
    for (long i = a; i < b; ++i)
        if (std::abs(s.samples[static_cast<size_t>(i)]) > LOUD)
            return i;
    return -1;
}

/** Zero crossings per second over 0.05 s from a sample on: noise crosses thousands of times, the thump hundreds. */
int crossingsPerSecond(const Sound& s, long from)
{
    const long n = RATE / 20;
    int crossings = 0;
    for (long i = from + 1; i < from + n && i < static_cast<long>(s.samples.size()); ++i)
        if ((s.samples[static_cast<size_t>(i - 1)] < 0) != (s.samples[static_cast<size_t>(i)] < 0))
            ++crossings;
    return crossings * 20;
}

/**
 * Each level's break and landing sound at their frames: the sound plays in real time beside the
 * frames, so it starts from a few frames before the event to a pull (0.19 s) and some later.
 */
void checkSoundEvents(const Sound& s, const std::vector<float>& breaks, const std::vector<float>& landings)
{
    if (breaks.empty() || landings.empty())
        return;
    const double firstEvent = std::min(breaks[0], landings[0]);
    const long early = firstLoud(s, 0, firstEvent - 3);
    check(early < 0, "the sound is silent before the first break and landing" +
                         (early < 0 ? std::string() : ", loud at sample " + std::to_string(early)));
    for (size_t level = 0; level < breaks.size() && level < landings.size(); ++level)
    {
        const std::string name = "level " + std::to_string(level + 1);
        const struct
        {
            const char* what;
            float frame;
            float other;
            bool noise;
        } events[] = {{"break", breaks[level], landings[level], true}, {"landing", landings[level], breaks[level], false}};
        for (const auto& e : events)
        {
            const long start = firstLoud(s, e.frame - 3, e.frame + 24);
            std::string found = start < 0 ? std::string("nothing") : "sound from sample " + std::to_string(start);
            bool ok = start >= 0;
            // Where the other event sounds less than 0.5 s apart (both sounds last 0.2 s, and a pull
            // may shift one against the other) the two may mix: then only the onset counts.
            if (ok && std::abs(e.frame - e.other) > 16)
            {
                const int rate = crossingsPerSecond(s, start);
                ok = e.noise ? rate > 3000 : rate < 1500;
                found += ", " + std::to_string(rate) + " zero crossings a second";
            }
            check(ok, name + ": the " + e.what + " sound at frame " + std::to_string(static_cast<int>(e.frame)) +
                          " (" + found + ")");
        }
    }
}

/** The record's check; the frames of each level's first break and landing (-1 where there is none) go to breaks and landings. */
void checkRecord(const std::string& dataDir, int levels, std::vector<float>& breaks, std::vector<float>& landings)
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
        breaks.push_back(entry.isNumber("breakFrame") ? entry.getNumber("breakFrame") : -1.0f);
        landings.push_back(entry.isNumber("landFrame") ? entry.getNumber("landFrame") : -1.0f);
        check(breaks.back() >= 0 && landings.back() >= 0, name + ": the frames of its first break (" +
                                                              std::to_string(static_cast<int>(breaks.back())) +
                                                              ") and of the landing (" +
                                                              std::to_string(static_cast<int>(landings.back())) + ")");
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

void checkSound(const std::string& path, const std::vector<float>& breaks, const std::vector<float>& landings)
{
    const std::string wav = readFile(path);
    check(wav.size() > 44 && wav.compare(0, 4, "RIFF") == 0 && wav.compare(8, 4, "WAVE") == 0,
          path + " is a WAV file");
    const Sound sound = readSound(wav);
    long loud = 0;
    for (int sample : sound.samples)
    {
        if (sample > LOUD || sample < -LOUD)
            ++loud;
    }
    check(loud > 1000, "the sound is not silent (" + std::to_string(loud) + " loud samples)");
    checkSoundEvents(sound, breaks, landings);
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
            std::fprintf(stderr, "usage: %s DATA_DIR LEVELS FRAMES_DIR FIRST,AFTER,LAST[,...] [OTHER_FRAMES_DIR]\n"
                                 "       %s --show SEALED\n", argv[0], argv[0]);
            return 2;
        }
        const std::string data = argv[1];
        std::vector<float> breaks;
        std::vector<float> landings;
        checkRecord(data, std::atoi(argv[2]), breaks, landings);
        checkOpaque(argv[3]);
        checkFrames(argv[3], numbers(argv[4]), breaks, landings);
        checkSettings(data);
        checkSound(data + "/audio-output.wav", breaks, landings);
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
