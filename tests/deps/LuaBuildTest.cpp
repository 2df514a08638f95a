// The interpreter is built the way the engine relies on: float numbers,
// "%.6g" output, C++ exceptions under protected calls, no native modules.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace
{
    struct LuaFixture : ::testing::Test
    {
        lua_State* L = nullptr;
        void SetUp() override
        {
            L = luaL_newstate();
            luaL_openlibs(L);
        }
        void TearDown() override { lua_close(L); }

        // Runs a chunk that returns one value and gives it back as text.
        std::string eval(const char* code)
        {
            int top = lua_gettop(L);
            if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            {
                std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
                lua_settop(L, top);
                return "error: " + msg;
            }
            lua_getglobal(L, "tostring");
            lua_insert(L, -2);
            lua_call(L, 1, 1);
            std::string result = lua_tostring(L, -1);
            lua_settop(L, top);
            return result;
        }
    };

    int throwsNative(lua_State*)
    {
        throw std::runtime_error("native failure");
    }
}

TEST_F(LuaFixture, NumbersAreSinglePrecisionFloats)
{
    static_assert(sizeof(lua_Number) == sizeof(float), "lua_Number must be float");
    struct Case { const char* code; const char* expected; };
    const Case cases[] = {
        {"return 16777217 == 16777216", "true"},
        {"return tostring(1/3) == '0.333333'", "true"},
        {"return 1/3", "0.333333"},
        {"return 1234567", "1.23457e+06"},
        {"return 0.1 + 0.2 == 0.3", "true"},          // both round to the same float
        {"return tonumber('16777217')", "1.67772e+07"},
        {"return tonumber('0x10')", "16"},
        {"return string.format('%.9g', 0.1)", "0.100000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.code), c.expected) << c.code;
}

TEST_F(LuaFixture, ProtectedCallCatchesNativeExceptions)
{
    lua_pushcfunction(L, throwsNative);
    EXPECT_NE(lua_pcall(L, 0, 0, 0), 0);
    lua_settop(L, 0);

    // The interpreter stays usable afterwards, also for ordinary script errors.
    EXPECT_EQ(eval("return 1 + 1"), "2");
    EXPECT_EQ(eval("error('boom', 0)"), "error: boom");
    EXPECT_EQ(eval("return select(2, pcall(error, 'inner', 0))"), "inner");
}

TEST_F(LuaFixture, PanicHandlerMayThrowThroughNativeFrames)
{
    // Outside any protected call the panic handler runs; one that throws
    // unwinds through our frames like any C++ exception, destructors included.
    struct Guard
    {
        bool* destroyed;
        ~Guard() { *destroyed = true; }
    };
    bool destroyed = false;
    bool caught = false;
    lua_atpanic(L, [](lua_State*) -> int { throw std::logic_error("panic"); });
    try
    {
        Guard g{&destroyed};
        luaL_loadstring(L, "error('unprotected')");
        lua_call(L, 0, 0);
    }
    catch (...)
    {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_TRUE(destroyed);
}

TEST_F(LuaFixture, NativeModuleLoadingIsOff)
{
    EXPECT_EQ(eval("return package.cpath"), "");
    EXPECT_EQ(eval("return (package.loadlib('libc.so.6', 'puts'))"), "nil");
    EXPECT_EQ(eval("return select(3, package.loadlib('libc.so.6', 'puts'))"), "absent");
}
