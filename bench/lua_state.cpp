// The cost of the scripting bridge's common paths: the lenient table
// accessors the game calls hundreds of times a frame, a protected native
// call into a script, a failing call, and compiling a small chunk.
#include <benchmark/benchmark.h>

#include <cstring>

#include "io/IOException.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"

// Times one bridge operation per iteration, against a Lua state whose tables or script functions
// are prepared before the timed loop. Calls follow Lua's stack order: the function is pushed from
// the globals, then its arguments, and the call states how many values go in and come out.
static void BM_TableGetNumber(benchmark::State& state)
{
    lua::LuaState lua;
    lua::LuaTable t(&lua);
    t.setNumber("volume", 0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.getNumber("volume"));
}
BENCHMARK(BM_TableGetNumber);

static void BM_TableSetNumber(benchmark::State& state)
{
    lua::LuaState lua;
    lua::LuaTable t(&lua);
    // Growing v changes the stored number on each pass until 16777216, where adding 1 to a float
    // no longer changes it.
    float v = 0;
    for (auto _ : state)
        t.setNumber("x", v += 1.0f);
}
BENCHMARK(BM_TableSetNumber);

static void BM_TableGetString(benchmark::State& state)
{
    lua::LuaState lua;
    lua::LuaTable t(&lua);
    t.setString("name", "a level name");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.getString("name"));
}
BENCHMARK(BM_TableGetString);

static void BM_CallScriptFunction(benchmark::State& state)
{
    lua::LuaState lua;
    const char* code = "function f(a, b) return a + b end";
    lua.compile(code, static_cast<int>(std::strlen(code)), "bench", nullptr);
    for (auto _ : state)
    {
        lua.globals()->pushMember("f");
        lua.pushNumber(1);
        lua.pushNumber(2);
        lua.call(2, 1);
        benchmark::DoNotOptimize(lua.toNumber(-1));
        // Takes the single result, 3, off again so that each pass starts with the same stack
        // depth.
        lua.pop(1);
    }
}
BENCHMARK(BM_CallScriptFunction);

static int throwIO(lua_State* L)
{
    // The return type is written out because the lambda has no return statement and would
    // otherwise be deduced to return void.
    return lua::LuaState::invokeNative(L, []() -> int
    {
        lang::throwError(io::IOException(lang::Format("Failed to open {0}", "x")));
    });
}

static void BM_FailingCall(benchmark::State& state)
{
    lua::LuaState lua;
    lua.pushCFunction(throwIO);
    // Pops the function and binds it to the name that f looks up when it runs, so this must come
    // before the first call.
    lua_setglobal(lua.getState(), "throwIO");
    const char* code = "function f() throwIO() end";
    lua.compile(code, static_cast<int>(std::strlen(code)), "bench", nullptr);
    for (auto _ : state)
    {
        try
        {
            lua.globals()->pushMember("f");
            lua.call(0, 0);
        }
        catch (const io::IOException&)
        {
        }
    }
}
BENCHMARK(BM_FailingCall);

static void BM_CompileSmallChunk(benchmark::State& state)
{
    lua::LuaState lua;
    lua::LuaTable env(&lua);
    const char* code = "volume = 0.5\nmusic = true\nname = 'player'\nscores = {10, 20, 30}\n";
    int size = static_cast<int>(std::strlen(code));
    for (auto _ : state)
        lua.compile(code, size, "settings", &env);
}
BENCHMARK(BM_CompileSmallChunk);
