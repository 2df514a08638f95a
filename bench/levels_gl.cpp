// Loading a level of N objects as the game does it: "loadLevelFile" finds
// it in the download cache (decrypted, unpacked, checked as level text),
// "loadLevel" clears the world and reads it into "loadedObjects", and the
// scripts create one body per object. Beside it the floor: reading the
// plain text from a file and parsing it alone. And the level text read by
// the data-only reader beside the interpreter running it (LuaTable::read).
// The host draws nothing here; its device is an EGL pbuffer on Mesa.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "gr/EGL_Context.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaTableReader.h"
#include "orbalune/GameLua.h"
#include "orbalune/LevelTestSupport.h"
#include "support/GlFixture.h"

namespace
{

// A level of n objects in the writer's form.
std::string levelText(int n)
{
    lua::LuaState lua;
    lua::LuaTable level(&lua);
    level.setString("theme", "forest");
    level.setNumber("worldGravity", 20.0f);
    lua::LuaTable counts(&lua);
    counts.setNumber("birds", 3.0f);
    level.setTable("counts", counts);
    lua::LuaTable world(&lua);
    for (int i = 0; i < n; ++i)
    {
        const std::string name = "block" + std::to_string(i);
        lua::LuaTable object(&lua);
        object.setNumber("angle", static_cast<float>(i % 8) * 0.785398f);
        object.setNumber("x", static_cast<float>(i % 100) * 1.25f);
        object.setNumber("y", static_cast<float>(i / 100) * 0.75f);
        object.setString("name", name.c_str());
        object.setString("definition", i % 3 == 0 ? "wood_4x1" : "stone_2x2");
        object.setNumber("strength", 100.0f);
        world.setTable(name.c_str(), object);
    }
    level.setTable("world", world);
    lang::Array<unsigned char> bytes;
    {
        io::ByteArrayOutputStream out(&bytes);
        level.write(&out, 0, false);
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.size()));
}

const char* const BUILD_SCRIPT =
    "function buildLevel()\n"
    "  objects.world = {}\n"
    "  objects.joints = {}\n"
    "  local count = 0\n"
    "  for name, o in _G.pairs(loadedObjects.world) do\n"
    "    createBox(name, o.definition, o.x, o.y, 1, 0.5, o.angle, 1, 0.4, false, false, 0)\n"
    "    count = count + 1\n"
    "  end\n"
    "  built = count\n"
    "end\n";

void BM_LoadLevel(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    gametest::TestKeys keys;
    testsupport::TempDir dir;
    GlContext gl(64, 48);
    lang::Ptr<gr::Context> device = gr::EGL_createContext(64, 48, gr::Context::ORIENTATION_0);
    {
        leveltest::HostParts parts(device, dir.file("appdata"), dir.file("data"));
        archivetools::writeFile(dir.file("appdata/bench.lua"), leveltest::sealLevel(dir, levelText(n)));
        parts.run(BUILD_SCRIPT);
        try
        {
            for (auto _ : state)
            {
                parts.run("loadLevelFile('levels/bench', 'bench')\nloadLevel('')\nbuildLevel()");
                // As in the game, the world steps before the next level comes
                // (which also empties the physics library's list of moved
                // bodies, whose removal is linear in its length); not counted.
                state.PauseTiming();
                parts.host->world()->Step(1.0f / 60.0f, 1, 1);
                state.ResumeTiming();
            }
        }
        catch (const lang::Exception& e)
        {
            state.SkipWithError(e.getMessage().format().c_str());
            return;
        }
        if (parts.host->getNumber("built") != static_cast<float>(n))
            state.SkipWithError("the level did not load");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReadAndParseFloor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    testsupport::TempDir dir;
    const std::string path = dir.file("level.lua");
    archivetools::writeFile(path, levelText(n));
    std::string text;
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        text.resize(static_cast<size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        const size_t got = std::fread(&text[0], 1, text.size(), file);
        std::fclose(file);
        lua::LuaTableReader::check(text.data(), static_cast<int>(got), "level");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReaderBuildsTheTable(benchmark::State& state)
{
    const std::string text = levelText(static_cast<int>(state.range(0)));
    lua::LuaState lua;
    for (auto _ : state)
    {
        lua::LuaTable table(&lua);
        lua::LuaTableReader::read(table, text.data(), static_cast<int>(text.size()), "level");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_InterpreterRunsTheText(benchmark::State& state)
{
    const std::string text = levelText(static_cast<int>(state.range(0)));
    lua::LuaState lua;
    for (auto _ : state)
    {
        lua::LuaTable table(&lua);
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        table.read(&in);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_LoadLevel)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParseFloor)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderBuildsTheTable)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterRunsTheText)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
