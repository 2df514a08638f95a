// The interpreter's memory budget: whatever takes more memory than
// LuaState::MEMORY_BUDGET - one native call as well as a loop - fails with
// the interpreter's memory error, the interpreter never holds more, and it
// stays usable afterwards.
#include <gtest/gtest.h>

#include <string>

#include "LuaTestUtil.h"

using luatest::eval;
using luatest::luaMessage;
using luatest::run;

namespace
{
    const size_t BUDGET = lua::LuaState::MEMORY_BUDGET;

    // Scripts that would take far more than the budget.
    struct Greedy
    {
        const char* what;
        const char* code;
    };
    const Greedy GREEDY[] = {
        {"one string.rep of 128 MB", "return ('x'):rep(2^27)"},
        {"string.rep through the library table", "return string.rep('ab', 2^26)"},
        {"texts of table.concat held at once", "local s = ('x'):rep(2^20) local t = {} for i = 1, 20 do t[i] = s end "
                             "local u = {} for i = 1, 4 do u[i] = table.concat(t) end return #u"},
        {"a string doubled in a loop", "local s = ('x'):rep(16) for i = 1, 23 do s = s .. s end return #s"},
        {"a table grown in a loop", "local t = {} for i = 1, 2^24 do t[i] = i end return #t"},
        {"inside a coroutine", "return coroutine.wrap(function() return ('x'):rep(2^27) end)()"},
    };

    // Whether a chunk builds a text of the given size.
    bool buildsText(lua::LuaState& lua, int bytes)
    {
        const std::string n = std::to_string(bytes);
        return eval(lua, "return #(('z'):rep(" + n + ")) == " + n) == "true";
    }
}

TEST(LuaMemoryBudgetTest, ScriptsThatTakeTooMuchFailWithTheMemoryError)
{
    for (const Greedy& c : GREEDY)
    {
        SCOPED_TRACE(c.what);
        lua::LuaState lua;
        const std::string message = luaMessage([&] { run(lua, c.code, "greedy"); });
        EXPECT_NE(message.find("not enough memory"), std::string::npos) << message;
        EXPECT_LE(lua.memoryPeak(), BUDGET);

        // A script's own pcall sees the failure as a failed call.
        run(lua, std::string("ok, why = pcall(function() ") + c.code + " end)", "guarded");
        EXPECT_FALSE(lua.globals()->getBoolean("ok"));
        const std::string why = lua.globals()->getString("why").c_str();
        EXPECT_NE(why.find("not enough memory"), std::string::npos) << why;
        EXPECT_LE(lua.memoryPeak(), BUDGET);

        // The interpreter goes on, with the memory the failed run took back.
        EXPECT_TRUE(buildsText(lua, 4 << 20));
        run(lua, "ok, why = nil collectgarbage()");
        EXPECT_LT(lua.memoryInUse(), BUDGET / 8);
    }
}

TEST(LuaMemoryBudgetTest, ScriptsWithinTheBudgetRun)
{
    lua::LuaState lua;
    const size_t atStart = lua.memoryInUse();
    EXPECT_GT(atStart, 0u);
    EXPECT_LT(atStart, BUDGET / 16);

    // Garbage is collected on the way: a loop that makes four times the
    // budget in short-lived texts runs to its end.
    run(lua, "n = 0 for i = 1, 2000 do local s = ('q'):rep(65536) .. i n = n + 1 end");
    EXPECT_EQ(lua.globals()->getNumber("n"), 2000.0f);

    // A text of an eighth of the budget (building it takes about three
    // times that), and a table of many fields held at once.
    EXPECT_TRUE(buildsText(lua, static_cast<int>(BUDGET / 8)));
    run(lua, "t = {} for i = 1, 100000 do t['k' .. i] = {i, tostring(i)} end");
    EXPECT_EQ(eval(lua, "local n = 0 for _ in pairs(t) do n = n + 1 end return n"), "100000");
    EXPECT_GT(lua.memoryInUse(), atStart + (4u << 20));
    EXPECT_LE(lua.memoryPeak(), BUDGET);

    // A thread wrapper reports the interpreter's memory.
    lua::LuaState* thread = lua.newThread();
    EXPECT_EQ(thread->memoryInUse(), lua.memoryInUse());
    delete thread;
}
