// The cost of the script bridge: a bound method with three arguments called
// from a script loop, beside the same loop calling a plain native function,
// and a table of 1,000 entries written as text and read back.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace
{

const int CALLS_PER_RUN = 10000;

class Target :
    public lua::LuaObject
{
public:
    explicit Target(lua::LuaState* state) :
        lua::LuaObject(state),
        m_sum(0)
    {
        registerMethod("add", this, &Target::add);
    }

    void add(float a, float b, float c)
    {
        m_sum += a + b + c;
    }

    float sum() const                           {return m_sum;}

private:
    float m_sum;
};

float s_plainSum = 0;

// The same work as Target::add, reading the arguments with the interpreter's own calls.
int plainAdd(lua_State* state)
{
    s_plainSum += static_cast<float>(lua_tonumber(state, 1) + lua_tonumber(state, 2) + lua_tonumber(state, 3));
    return 0;
}

void compile(lua::LuaState& state, const std::string& code)
{
    state.compile(code.c_str(), static_cast<int>(code.size()), "bench", nullptr);
}

void runLoop(lua::LuaState& state)
{
    state.globals()->pushMember("loop");
    state.pushNumber(static_cast<float>(CALLS_PER_RUN));
    state.call(1, 0);
}

void BM_BoundMethodThreeArguments(benchmark::State& st)
{
    lua::LuaState state;
    Target target(&state);
    state.globals()->setTable("obj", target);
    compile(state, "function loop(n) local add = obj.add for i = 1, n do add(i, 2, 3) end end");
    for (auto _ : st)
        runLoop(state);
    benchmark::DoNotOptimize(target.sum());
    st.SetItemsProcessed(st.iterations() * CALLS_PER_RUN);
}
BENCHMARK(BM_BoundMethodThreeArguments);

void BM_PlainCFunctionThreeArguments(benchmark::State& st)
{
    lua::LuaState state;
    state.pushString("plainAdd");
    state.pushCFunction(plainAdd);
    state.setTable(LUA_GLOBALSINDEX);
    compile(state, "function loop(n) local add = plainAdd for i = 1, n do add(i, 2, 3) end end");
    for (auto _ : st)
        runLoop(state);
    benchmark::DoNotOptimize(s_plainSum);
    st.SetItemsProcessed(st.iterations() * CALLS_PER_RUN);
}
BENCHMARK(BM_PlainCFunctionThreeArguments);

// A saved table of 1,000 entries: names with numbers, strings, booleans and
// small nested records, like the game's settings and high scores.
void fillTable(lua::LuaState& state, lua::LuaTable& table)
{
    compile(state,
            "function fill(t)\n"
            "    for i = 1, 250 do\n"
            "        t['n' .. i] = i * 0.37\n"
            "        t['s' .. i] = 'text \"' .. i .. '\"\\n'\n"
            "        t['b' .. i] = i % 2 == 0\n"
            "        t['r' .. i] = {score = i * 10, name = 'player' .. i, stars = {1, 2, 3}}\n"
            "    end\n"
            "end");
    state.globals()->pushMember("fill");
    lua::LuaState::pushTable(state.getState(), &table);
    state.call(1, 0);
}

void BM_WriteTable1000(benchmark::State& st)
{
    lua::LuaState state;
    lua::LuaTable table(&state);
    fillTable(state, table);
    io::ByteArrayOutputStream out(1 << 16);
    for (auto _ : st)
    {
        out.reset();
        table.write(&out, 0, false);
    }
    st.SetBytesProcessed(st.iterations() * out.size());
}
BENCHMARK(BM_WriteTable1000);

void BM_ReadTable1000(benchmark::State& st)
{
    lua::LuaState state;
    lua::LuaTable table(&state);
    fillTable(state, table);
    io::ByteArrayOutputStream out(1 << 16);
    table.write(&out, 0, false);
    for (auto _ : st)
    {
        io::ByteArrayInputStream in(out.array().data(), out.size());
        lua::LuaTable back(&state);
        back.read(&in);
    }
    st.SetBytesProcessed(st.iterations() * out.size());
}
BENCHMARK(BM_ReadTable1000);

} // namespace
