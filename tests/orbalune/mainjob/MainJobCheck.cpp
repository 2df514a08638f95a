// Checks what the main job left behind: the last frame shows the sample's
// ball where the game logic draws it on the white background, with the
// title text in the top-left corner, and "settings.lua" in the application
// data folder is sealed under the save key and opens to table text.
//
//   orbalune_main_check FRAME.png WIDTH HEIGHT BALL_X BALL_Y SETTINGS.lua
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gr/SurfaceFormat.h"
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

// Reads a PNG frame and an encrypted Lua file named on the command line and prints one ok or
// FAILED line for each expectation. main runs checkFrame, then checkSettings; both report through
// check, which counts failures in s_failures, and main turns that count into the exit code. A
// failed expectation does not end the run: a check returns early only where its later steps need
// what failed.
int s_failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        ++s_failures;
}

// A file that cannot be opened gives an empty string, which callers take as missing. Binary mode
// keeps the PNG and cipher bytes untranslated.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(std::uint32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08x", static_cast<unsigned>(c));
    return buf;
}

// Compares the three low bytes and ignores alpha, so 0xfff08020 matches 0xf08020. The tolerance is
// inclusive: with 8, a channel of 0x80 accepts 0x78 to 0x88.
bool near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        // The casts to int let the difference go negative; an unsigned one would wrap.
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

void checkFrame(const std::string& path, int width, int height, int ballX, int ballY)
{
    const std::string bytes = readFile(path);
    check(!bytes.empty(), "the last frame " + path + " exists");
    if (bytes.empty())
        return;
    io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    check(reader.surfaceWidth() == width && reader.surfaceHeight() == height,
          "the frame is " + std::to_string(width) + "x" + std::to_string(height));
    // The buffer and row length below come from the arguments, so decoding goes on only when they
    // match the image.
    if (reader.surfaceWidth() != width || reader.surfaceHeight() != height)
        return;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    reader.readSurface(pixels.data(), width * 4, width, height, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8),
                       nullptr, gr::SurfaceFormat());
    // No bounds check: the ball's middle must lie at least 10 pixels from the left and bottom
    // edges and 24 from the right and top for the probes below.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };

    const std::uint32_t ball = 0xf08020;
    const std::uint32_t white = 0xffffff;
    check(near(at(ballX, ballY), ball, 8), "the ball's middle is orange (" + hex(at(ballX, ballY)) + ")");
    check(near(at(ballX + 10, ballY), ball, 8) && near(at(ballX - 10, ballY), ball, 8) &&
              near(at(ballX, ballY - 10), ball, 8) && near(at(ballX, ballY + 10), ball, 8),
          "the ball is a disc around its pivot");
    // Tolerance 0 demands pure white; with the probes above, the ball's edge must fall between 10
    // and 24 pixels to the right and upwards.
    check(near(at(ballX + 24, ballY), white, 0) && near(at(ballX, ballY - 24), white, 0),
          "the background beside the ball is white");
    check(near(at(width - 2, height - 2), white, 0), "the far corner is white");
    int title = 0;
    for (int y = 4; y < 40 && y < height; ++y)
        for (int x = 4; x < 120 && x < width; ++x)
            if (!near(at(x, y), white, 40))
                ++title;
    check(title > 20, "the title text is drawn in the top-left corner (" + std::to_string(title) + " pixels)");
}

void checkSettings(const std::string& path)
{
    const std::string stored = readFile(path);
    // Zero is also a multiple of 16, hence the separate test for an empty file.
    check(!stored.empty() && stored.size() % 16 == 0, path + " is whole cipher blocks");
    check(stored.find("launches") == std::string::npos && stored.find("volume") == std::string::npos,
          "settings.lua is not readable as it stands");
    lang::Array<unsigned char> sealed(static_cast<int>(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i)
        sealed[static_cast<int>(i)] = static_cast<unsigned char>(stored[i]);
    lang::Array<unsigned char> plain;
    const bool decrypted = lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(io::Secrets::saveKey(), sealed, plain);
    check(decrypted, "settings.lua decrypts with the save key");
    if (!decrypted)
        return;
    lua::LuaState lua;
    // Declared after lua, so it is destroyed before the state it was built on.
    lua::LuaTable settings(&lua);
    try
    {
        lua.compile(reinterpret_cast<const char*>(plain.data()), plain.size(), "settings.lua", &settings);
    }
    catch (const lang::Exception& e)
    {
        check(false, std::string("the text runs as table text: ") + e.getMessage().format().c_str());
        return;
    }
    check(settings.getNumber("launches") == 1.0f, "settings.launches is 1");
    check(settings.getNumber("volume") == 1.0f, "settings.volume is 1");
    check(settings.getNumber("playtime") > 4.0f, "settings.playtime counts the frames run");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
    {
        std::fprintf(stderr, "usage: %s FRAME.png WIDTH HEIGHT BALL_X BALL_Y SETTINGS.lua\n", argv[0]);
        return 2;
    }
    // One try spans both checks: an exception from the frame skips the settings, and the handler
    // counts it as a failure, so the exit code is 1.
    try
    {
        checkFrame(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        checkSettings(argv[6]);
    }
    catch (const lang::Exception& e)
    {
        check(false, std::string("no failure: ") + e.getMessage().format().c_str());
    }
    std::printf("%s\n", s_failures == 0 ? "main job check passed" : "main job check FAILED");
    return s_failures == 0 ? 0 : 1;
}
