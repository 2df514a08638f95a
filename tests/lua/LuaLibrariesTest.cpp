// The libraries scripts see: exactly the allowed ones, no native modules,
// source text only, environments that keep the globals out (while the
// loaders give what they load the globals, as stock Lua 5.1 does), and
// math.random on the process-wide lrand48 sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LuaTestUtil.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Math.h"
#include "support/TempDir.h"

using luatest::eval;
using luatest::luaMessage;
using luatest::run;

namespace
{
    void writeFile(const std::string& path, const std::string& content)
    {
        // Binary mode keeps the bytes of a precompiled chunk unchanged on platforms that translate
        // line ends.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    // The precompiled form of a chunk, made by the interpreter itself.
    std::string precompiled(lua::LuaState& lua, const char* code)
    {
        // The code is placed between long brackets, so quotes and backslashes need no escaping,
        // but it must not contain "]]" itself. The chunk is loaded and dumped without being run.
        run(lua, std::string("dumped = string.dump(loadstring([[") + code + "]]))");
        lua.globals()->pushMember("dumped");
        size_t len = 0;
        const char* bytes = lua_tolstring(lua.getState(), -1, &len);
        // Copied with its length because bytecode contains zero bytes, and before the pop because
        // Lua may free the string once it is off the stack.
        std::string result(bytes, len);
        lua.pop(1);
        return result;
    }
}

TEST(LuaLibrariesTest, OpensExactlyTheAllowedLibraries)
{
    // The base library is registered under the empty name, as in stock Lua 5.1, and comes first.
    EXPECT_STREQ(lua::libsToOpen[0].name, "");
    const char* names[] = {"", "package", "table", "io", "os", "string", "math"};
    int n = 0;
    // The list ends at the entry with a null func. Comparing by position checks the order as well
    // as the names.
    for (const luaL_Reg* lib = lua::libsToOpen; lib->func; ++lib, ++n)
        EXPECT_STREQ(lib->name, names[n]);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(lua::libsToOpen[7].name, nullptr);

    lua::LuaState lua;
    struct Case
    {
        const char* expression;
        const char* expected;
    };
    // Stock Lua 5.1 has four package loaders, and the last two load native modules, so a count of
    // 2 with nothing at 3 and 4 shows they are gone. loadlib still exists but fails: the extra
    // parentheses keep just its first result, nil, while select('#') counts the three results of a
    // failure.
    const Case cases[] = {
        {"return type(debug)", "nil"},
        {"return type(package) .. type(table) .. type(io) .. type(os) .. type(string) .. type(math)",
         "tabletabletabletabletabletable"},
        {"return type(coroutine.create)", "function"},
        {"return package.cpath", ""},
        {"return #package.loaders", "2"},
        {"return package.loaders[3] == nil and package.loaders[4] == nil", "true"},
        {"return (package.loadlib('libc.so.6', 'puts'))", "nil"},
        {"return select('#', package.loadlib('libc.so.6', 'puts'))", "3"},
        {"return select(2, pcall(require, 'no_such_module_here')):find('no file') ~= nil", "true"},
        {"return 1/3", "0.333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(lua, c.expression), c.expected) << c.expression;
}

TEST(LuaLibrariesTest, PrecompiledChunksAreRefusedEverywhere)
{
    lua::LuaState lua;
    std::string binary = precompiled(lua, "ran = true");
    // 0x1B is the first byte of the signature of a compiled Lua chunk; without this check the
    // refusals below might concern something else.
    ASSERT_EQ(static_cast<unsigned char>(binary[0]), 0x1B);
    testsupport::TempDir dir;
    writeFile(dir.file("bin.lua"), binary);
    writeFile(dir.file("text.lua"), "return 'text module'");
    writeFile(dir.file("shebang.lua"), "#!/usr/bin/lua\nreturn 'after shebang'");
    lua.globals()->setString("dir", dir.path().c_str());
    // Pushed with an explicit length, because the zero bytes in the chunk would cut a plain C
    // string.
    lua_pushlstring(lua.getState(), binary.data(), binary.size());
    lua_setglobal(lua.getState(), "binary");

    const std::string refused = "Error while compiling Lua: bin: precompiled chunks are not accepted";
    // The buffer and the stream overload must refuse with the same message, so the check cannot be
    // avoided by choosing the other one.
    EXPECT_EQ(luaMessage([&] { lua.compile(binary.data(), static_cast<int>(binary.size()), "bin", nullptr); }),
              refused);
    io::ByteArrayInputStream stream(binary.data(), static_cast<int>(binary.size()));
    EXPECT_EQ(luaMessage([&] { lua.compile(&stream, stream.available(), "bin", nullptr); }), refused);
    // The refusals left by exception, so an empty stack shows that the error message and
    // half-finished work were removed first.
    EXPECT_EQ(lua.top(), 0);

    struct Case
    {
        const char* code;
        const char* expected;
    };
    // loadstring, load and loadfile return nil and a message, so select(2, ...) picks the message.
    // dofile and require raise instead, so they go through pcall, whose second result is the
    // message. The load reader hands out the chunk once and then nil to end it. The later check of
    // ran relies on the order: it stays nil only if none of the attempts before it executed the
    // chunk.
    const Case cases[] = {
        {"return select(2, loadstring(binary, 'b'))", "b: precompiled chunks are not accepted"},
        {"local done = false\n"
         "return select(2, load(function() if done then return nil end done = true return binary end, '=fn'))",
         "fn: precompiled chunks are not accepted"},
        {"return select(2, loadfile(dir .. '/bin.lua')):find('precompiled chunks are not accepted') ~= nil", "true"},
        {"return select(2, pcall(dofile, dir .. '/bin.lua')):find('precompiled chunks are not accepted') ~= nil",
         "true"},
        {"package.path = dir .. '/?.lua'\n"
         "return select(2, pcall(require, 'bin')):find('precompiled chunks are not accepted') ~= nil", "true"},
        {"return tostring(ran)", "nil"},
        // text still loads through every path
        {"return loadstring('return 1 + 1')()", "2"},
        {"local parts = {'return ', '40 ', '+ 2'}\n"
         "local i = 0\n"
         "return load(function() i = i + 1 return parts[i] end)()",
         "42"},
        {"return dofile(dir .. '/text.lua')", "text module"},
        {"return loadfile(dir .. '/shebang.lua')()", "after shebang"},
        {"package.path = dir .. '/?.lua'\nreturn require('text')", "text module"},
        {"return select(2, loadfile(dir .. '/missing.lua')):find('cannot open') ~= nil", "true"},
        {"return select(2, load(function() return {} end))", "reader function must return a string"},
        {"return select(2, load(function() error('reader failed') end)):find('reader failed') ~= nil", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(lua, c.code), c.expected) << c.code;
    EXPECT_EQ(lua.top(), 0);
}

TEST(LuaLibrariesTest, EnvironmentTableKeepsTheGlobalsOut)
{
    lua::LuaState lua;
    lua::LuaTable env(&lua);
    // s is set although env has no string table, because methods on string values are found
    // through the metatable of strings, not through a global name. p and g stay nil since print
    // and _G are looked up in env.
    run(lua, "x = 1\n"
             "p = print\n"
             "g = _G\n"
             "s = ('abc'):upper()\n"
             "function later() return y end\n", "env", &env);
    EXPECT_EQ(env.getNumber("x"), 1);
    EXPECT_TRUE(env.isNil("p"));
    EXPECT_TRUE(env.isNil("g"));
    EXPECT_EQ(std::string(env.getString("s").c_str()), "ABC");
    EXPECT_TRUE(lua.globals()->isNil("x"));
    EXPECT_TRUE(lua.globals()->isNil("later"));

    // a function of the chunk keeps the environment when called later
    env.setNumber("y", 5);
    // y was stored in env after the chunk had run, so a result of 5 shows that the function looks
    // it up there at call time. With the globals as its environment it would return nil.
    env.pushMember("later");
    lua.call(0, 1);
    EXPECT_EQ(lua.toNumber(-1), 5);
    lua.pop(1);

    // an environment that gives loaders: as in stock Lua 5.1, what they
    // load runs in the globals, not in the caller's environment
    testsupport::TempDir dir;
    const std::string file = dir.file("chunk.lua");
    {
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The loaded chunk counts its runs in q and returns two globals. Where q ends up shows
        // which environment the chunk had, and whether it ran exactly once.
        std::fputs("q = (q or 0) + 1; return print, _G", f);
        std::fclose(f);
    }
    const struct
    {
        const char* loader;
        std::string code;
    } loaderCases[] = {
        {"loadstring", "a, b = loadstring('q = (q or 0) + 1; return print, _G')()"},
        {"load", "local done = false\n"
                 "a, b = load(function() if done then return nil end done = true\n"
                 "                        return 'q = (q or 0) + 1; return print, _G' end)()"},
        {"loadfile", "a, b = loadfile('" + file + "')()"},
        {"dofile", "a, b = dofile('" + file + "')"},
    };
    for (const auto& c : loaderCases)
    {
        // Clears the count left by the previous loader, so each one must bring q to 1.
        run(lua, "q = nil");
        lua::LuaTable loaders(&lua);
        // The table is put among the globals for a moment so that Lua code can copy the loader
        // function into it. The following line then removes the name again, while the C++ object
        // still refers to the table.
        lua.globals()->setTable("loaders", loaders);
        run(lua, std::string("loaders.") + c.loader + " = " + c.loader + "; loaders = nil");
        run(lua, c.code, "env2", &loaders);
        // The calling chunk assigns a and b in its own table, but their values come from the
        // loaded chunk. Non-nil values there together with a missing q mean that the two ran in
        // different environments.
        EXPECT_FALSE(loaders.isNil("a")) << c.loader << ": print reached through the globals";
        EXPECT_FALSE(loaders.isNil("b")) << c.loader << ": _G reached";
        EXPECT_TRUE(loaders.isNil("q")) << c.loader;
        EXPECT_EQ(lua.globals()->getNumber("q"), 1) << c.loader;
    }
    run(lua, "q = nil");

    // with the globals given, they are reached
    lua::LuaTable withGlobals(&lua);
    // Globals are reachable from an environment when the host puts them there under a name.
    withGlobals.setTable("_G", lua.globals());
    run(lua, "_G.reached = true", "env3", &withGlobals);
    EXPECT_TRUE(lua.globals()->getBoolean("reached"));

    // code run with the globals still loads into the globals
    run(lua, "loadstring('plain = 3')()");
    EXPECT_EQ(lua.globals()->getNumber("plain"), 3);
    EXPECT_EQ(lua.top(), 0);
}

TEST(LuaLibrariesTest, CompileFromBuffersAndStreams)
{
    lua::LuaState lua;
    // an empty chunk changes nothing
    int before = lua.globals()->size();
    lua.compile("", 0, "empty", nullptr);
    EXPECT_EQ(lua.globals()->size(), before);

    // a stream larger than one reader block, compiled up to the size given
    std::string code;
    for (int i = 0; i < 400; ++i)
        code += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // The extra line lies behind the size passed to the first compile. The cut falls at a line
    // end, so the first part is a complete chunk, and a reader that went too far would define
    // tail.
    std::string withTail = code + "tail = 1\n";
    io::ByteArrayInputStream stream(withTail.data(), static_cast<int>(withTail.size()));
    lua::LuaTable env(&lua);
    lua.compile(&stream, static_cast<int>(code.size()), "big", &env);
    EXPECT_EQ(env.getNumber("v0"), 0);
    EXPECT_EQ(env.getNumber("v399"), 399);
    EXPECT_TRUE(env.isNil("tail"));
    EXPECT_TRUE(lua.globals()->isNil("v1"));

    // the stream's whole content when its available() count is passed
    io::ByteArrayInputStream whole(withTail.data(), static_cast<int>(withTail.size()));
    lua.compile(&whole, whole.available(), "whole", nullptr);
    EXPECT_EQ(lua.globals()->getNumber("tail"), 1);
    EXPECT_EQ(lua.top(), 0);
}

TEST(LuaLibrariesTest, RandomNumbersComeFromTheSharedSequence)
{
    lua::LuaState lua;
    struct Case
    {
        const char* call;
        int m;
        int n;      // 0, 1 or 2 arguments as m, n say
        int args;
    };
    // The field args selects the formula, so the zeros in m and n of shorter calls are not used.
    const Case cases[] = {
        {"return math.random()", 0, 0, 0},
        {"return math.random(10)", 10, 0, 1},
        {"return math.random(1)", 1, 0, 1},
        {"return math.random(-5, 7)", -5, 7, 2},
        {"return math.random(3, 3)", 3, 3, 2},
    };
    for (const Case& c : cases)
    {
        for (int seed = 1; seed <= 20; ++seed)
        {
            ::srand48(seed);
            // The seed is set before each of the two draws, so the script and the direct call
            // start from the same state and must see the same number.
            std::string got = eval(lua, c.call);
            ::srand48(seed);
            double r = lang::Math::random();
            // A draw of 1 would leave the range: math.random(10) would give floor(10) + 1 = 11.
            // The largest float below 1 takes its place, which gives 10.
            if (r >= 1.0)
                r = std::nextafter(1.0f, 0.0f);
            // Two arguments span n - m + 1 values: for -5 and 7 that is 13, so a draw of 0.5 gives
            // floor(6.5) - 5 = 1.
            double expected = c.args == 0 ? r
                            : c.args == 1 ? std::floor(r * c.m) + 1
                                          : std::floor(r * (c.n - c.m + 1)) + c.m;
            char text[32];
            // The text form with six digits is compared because eval returns text; the value goes
            // through float first to have the same rounding.
            std::snprintf(text, sizeof(text), "%.6g", static_cast<float>(expected));
            EXPECT_EQ(got, text) << c.call << " seed " << seed;
        }
    }

    // math.randomseed seeds the same sequence as srand48
    eval(lua, "math.randomseed(1234) return 0");
    // Drawn from C++ after seeding from Lua. Seeding again with srand48 must repeat it, which
    // works only if both use the same state.
    double a = lang::Math::random();
    ::srand48(1234);
    EXPECT_EQ(a, lang::Math::random());

    // ranges hold over many draws
    EXPECT_EQ(eval(lua, "for i = 1, 20000 do\n"
                        "  local x = math.random(); assert(x >= 0 and x < 1)\n"
                        "  local y = math.random(6); assert(y >= 1 and y <= 6 and y == math.floor(y))\n"
                        "  local z = math.random(-2, 2); assert(z >= -2 and z <= 2)\n"
                        "end return 'ok'"), "ok");

    struct ErrorCase
    {
        const char* call;
        const char* fragment;
    };
    // Only a fragment is compared, as the full message has text around it. In the two-argument
    // form an empty interval is blamed on argument 2, since the upper limit is the one below the
    // lower.
    const ErrorCase errors[] = {
        {"math.random(0)", "bad argument #1 to 'random' (interval is empty)"},
        {"math.random(3, 2)", "bad argument #2 to 'random' (interval is empty)"},
        {"math.random(1, 2, 3)", "wrong number of arguments"},
        {"math.random('x')", "bad argument #1 to 'random' (number expected, got string)"},
        {"math.randomseed()", "bad argument #1 to 'randomseed' (number expected, got no value)"},
    };
    for (const ErrorCase& e : errors)
    {
        // The stack and the state must stay usable after an error, because the same LuaState
        // serves the following cases.
        std::string message = luaMessage([&] { run(lua, e.call, "rnd"); });
        EXPECT_NE(message.find(e.fragment), std::string::npos) << e.call << ": " << message;
    }
}

// Where a script number becomes an integer (the integer arguments of the
// libraries, table keys, string.format's %d) and where NaN becomes text, the
// result is the same on every machine: truncation toward zero, saturation
// at the ends of int, 0 for NaN, 64-bit %d, and "nan" whatever the sign.
TEST(LuaLibrariesTest, NumbersBecomeIntegersAndTextAlikeOnEveryMachine)
{
    lua::LuaState lua;
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // Several rows tell saturation from wrapping: 2^32 + 65 cut to 32 bits would be 65 and
    // string.char would succeed, while the saturated value is out of range and fails. NaN as a
    // start position becomes 0, which string.sub treats as 1, hence "abc". The randomseed rows
    // compare an out-of-range seed with the limit it should become. In the table row the keys
    // -2^31 and 2^31 must stay apart: if they fell together, the sum would be 4 instead of 3.
    const Case cases[] = {
        {"return 0/0", "nan"},
        {"return -(0/0)", "nan"},
        {"return (1/0) - (1/0)", "nan"},
        {"return string.format('%d', 3e9)", "3000000000"},
        {"return string.format('%d', -3e9)", "-3000000000"},
        {"return string.format('%5.2d', 2^31)", "2147483648"},
        {"return string.format('%x', 2^40)", "10000000000"},
        {"return string.format('%d', -3.7)", "-3"},
        {"return string.sub('abcdef', 1/0)", ""},
        {"return string.sub('abcdef', 2, 1/0)", "bcdef"},
        {"return string.sub('abcdef', -1/0, 2)", "ab"},
        {"return string.sub('abcdef', 0/0, 3)", "abc"},
        {"return string.sub('abcdef', 2, 3e9)", "bcdef"},
        {"return string.rep('ab', -3e9)", ""},
        {"return pcall(string.char, 2^32 + 65)", "false"},
        {"return string.char(65.9)", "A"},
        {"return select('#', string.byte('abcdef', -1e10, 1e10))", "6"},
        {"math.randomseed(3e9) local a = math.random()\n"
         "math.randomseed(2^31 - 1) return a == math.random()", "true"},
        {"math.randomseed(-1e20) local a = math.random()\n"
         "math.randomseed(-2^31) return a == math.random()", "true"},
        {"math.randomseed(0/0) local a = math.random()\n"
         "math.randomseed(0) return a == math.random()", "true"},
        {"local n = math.random(1e10) return n >= 1 and n <= 2^31", "true"},
        {"local t = {} t[-2^31] = 1 t[2^31] = 2 return t[-2^31] + t[2^31]", "3"},
        {"local l = { 'a', 'b' } table.insert(l, 3e9, 'x') return l[2^31 - 1]", "x"},
    };
    // The cases share one state, but those that draw random numbers either seed first or check
    // just a range, so their order does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(eval(lua, c.code), c.expected) << c.code;
}
