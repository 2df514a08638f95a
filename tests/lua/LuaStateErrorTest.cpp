// The texts of script failures: messages, the scripts' call stack (ten
// levels at most, "(end)"), " (call stack not available)", the checks of
// the strict conversions and the compile errors.
#include <gtest/gtest.h>

#include <string>

#include "LuaTestUtil.h"
#include "lua/LuaStackRestore.h"

using luatest::callGlobal;
using luatest::luaMessage;
using luatest::run;

namespace
{
    // A native function scripts call: its first argument must be a number.
    int needsNumber(lua_State* L)
    {
        return lua::LuaState::invokeNative(L, [L]() -> int
        {
            // The wrapper supplies the strict toNumber. It throws before anything is pushed when
            // the argument is missing or is a numeral string such as '12', and invokeNative
            // carries that failure back through the script.
            lua::LuaState* w = lua::LuaState::getWrapper(L);
            w->pushNumber(w->toNumber(1) * 2);
            return 1;
        });
    }

    // Joins n copies of s; a count of zero or less gives an empty string.
    std::string repeat(const std::string& s, int n)
    {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    }
}

// Runs each chunk in a new interpreter, calls its f and compares the whole message, so the
// position prefix, the stack lines and the suffix are checked down to the last character.
TEST(LuaStateErrorTest, ScriptFailuresCarryTheCallStack)
{
    struct Case
    {
        const char* what;
        std::string code;       // chunk "level"; the test calls f
        std::string expected;
    };
    const Case cases[] = {
        {"error at line 12",
         "function f()\n" + std::string(10, '\n') + "  error('boom')\nend\n",
         "boom\nCall stack:\nlevel(12)\n(end)\n"},
        {"one line per calling level",
         "function g()\n  error('x')\nend\nfunction f()\n  g()\nend\n",
         "x\nCall stack:\nlevel(2)\nlevel(5)\n(end)\n"},
        {"twelve nested calls list ten levels",
         "function r(n)\n  if n == 0 then error('deep') end\n  r(n - 1)\nend\nfunction f() r(11) end\n",
         "deep\nCall stack:\nlevel(2)\n" + repeat("level(3)\n", 9) + "(end)\n"},
        {"a number is written as the interpreter writes it",
         "function f() error(42) end", "42\nCall stack:\nlevel(1)\n(end)\n"},
        {"no argument gives an empty message",
         "function f() error() end", "\nCall stack:\nlevel(1)\n(end)\n"},
        {"a table gives an empty message",
         "function f() error({}) end", "\nCall stack:\nlevel(1)\n(end)\n"},
        {"the level argument is not the message",
         "function f() error('lvl', 2) end", "lvl\nCall stack:\nlevel(1)\n(end)\n"},
        {"braces and backslashes are text, not a pattern",
         "function f() error('a {0} b {x} c \\\\ d {') end",
         "a {0} b {x} c \\ d {\nCall stack:\nlevel(1)\n(end)\n"},
        {"a long message fills the area and leaves no room for the stack",
         "function f() error(string.rep('a', 2500)) end", std::string(1999, 'a')},
        {"an interpreter error outside script frames",
         "function f()\n  undefinedFunction()\nend\n",
         "[string \"level\"]:2: attempt to call global 'undefinedFunction' (a nil value) (call stack not available)"},
        {"an interpreter error whose text has braces",
         "function f()\n  local t = {}\n  t['{0}']()\nend\n",
         "[string \"level\"]:3: attempt to call field '{0}' (a nil value) (call stack not available)"},
        {"an interpreter-raised message with a brace and a backslash",
         "function f() assert(false, 'x { \\\\ y') end",
         "[string \"level\"]:1: x { \\ y (call stack not available)"},
        {"a failed check in a native function the script called",
         "function f() needsNumber('12') end",
         "Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\nlevel(1)\n(end)\n"},
        {"a missing argument is INVALID",
         "function f()\n  needsNumber()\nend",
         "Excepted type NUMBER at stack position 1 but found INVALID\nCall stack:\nlevel(2)\n(end)\n"},
        {"an error caught by pcall is not reported",
         "function f() pcall(error, 'hidden'); error('shown') end",
         "shown\nCall stack:\nlevel(1)\n(end)\n"},
    };
    for (const Case& c : cases)
    {
        // A new interpreter for each case keeps the globals of one chunk, such as f, out of the
        // next.
        lua::LuaState lua;
        // Registered before the chunk is loaded, though a script looks the name up only when f
        // runs.
        lua.pushCFunction(needsNumber);
        lua_setglobal(lua.getState(), "needsNumber");
        // The chunk name given here is the "level" seen in both the stack lines and the
        // interpreter's position prefixes.
        run(lua, c.code, "level");
        // Taken after loading and before the failing call, so the check below measures the call
        // alone.
        int top = lua.top();
        EXPECT_EQ(luaMessage([&] { callGlobal(lua, "f"); }), c.expected) << c.what;
        EXPECT_EQ(lua.top(), top) << c.what;
    }
}

// Checks the texts of failed conversions made directly from native code. No script is running
// then, which is why nearly all of the expected texts end with the note about the missing call
// stack.
TEST(LuaStateErrorTest, StrictConversionsAndChecks)
{
    lua::LuaState lua;
    lua_State* L = lua.getState();
    // Starts with a space. Texts that already end in a space, such as "position 2 ", therefore
    // have two spaces before the bracket.
    const std::string none = " (call stack not available)";
    struct Case
    {
        const char* what;
        std::function<void()> action;
        std::string expected;
    };
    // Only the address of this variable is used, as the value of a light userdata.
    int marker = 0;
    // A message repeats the position exactly as the caller gave it: negative positions stay
    // negative and the pseudo-index of the globals prints as -10002. In the setFEnv case the
    // function is at -2, but the position reported is -1, where the new environment has to be. The
    // toCFunction text has no call stack note.
    const Case cases[] = {
        {"a numeral string is not a number", [&] { lua.pushString("12"); lua.toNumber(-1); },
         "Excepted type NUMBER at stack position -1 but found STRING" + none},
        {"above the top is INVALID", [&] { lua.pushNil(); lua.pushNil(); lua.toBoolean(3); },
         "Excepted type BOOLEAN at stack position 3 but found INVALID" + none},
        {"nil is not a boolean", [&] { lua.pushNil(); lua.toBoolean(-1); },
         "Excepted type BOOLEAN at stack position -1 but found NIL" + none},
        {"a number is not a string", [&] { lua.pushNumber(3); lua.toString(-1); },
         "Excepted type STRING at stack position -1 but found NUMBER" + none},
        {"checkType keeps negative positions", [&] { lua.pushNil(); lua.checkType(-1, lua::LuaState::TYPE_TABLE); },
         "Excepted type TABLE at stack position -1 but found NIL" + none},
        {"pseudo-indices print as integers", [&] { lua.checkType(LUA_GLOBALSINDEX, lua::LuaState::TYPE_NUMBER); },
         "Excepted type NUMBER at stack position -10002 but found TABLE" + none},
        {"toTable of a light userdata", [&] { lua.pushLightUserData(&marker); lua.toTable(-1); },
         "Excepted type TABLE at stack position -1 but found LIGHTUSERDATA" + none},
        {"rawGet needs a table", [&] { lua.pushNumber(1); lua.pushNumber(1); lua.rawGet(-2); },
         "Excepted type TABLE at stack position -2 but found NUMBER" + none},
        {"setFEnv needs a table on top", [&] { lua.pushCFunction(needsNumber); lua.pushNumber(1); lua.setFEnv(-2); },
         "Excepted type TABLE at stack position -1 but found NUMBER" + none},
        {"toCFunction has its own message", [&] { lua.pushNumber(1); lua.toCFunction(-1); },
         "Excepted type C-function at stack position -1 but found NUMBER"},
        {"incorrectType", [&] { lua.incorrectType(2); },
         "Incorrect table type at stack position 2 " + none},
        {"getThisPtr of a number", [&] { lua.pushNumber(1); lua::LuaState::getThisPtr(L, 1); },
         "Failed to get this pointer because value at stack index 1 is NUMBER " + none},
        {"getThisPtr of a number at -1", [&] { lua.pushNumber(1); lua::LuaState::getThisPtr(L, -1); },
         "Failed to get this pointer because value at stack index -1 is NUMBER " + none},
        {"getThisPtr of a table without [0]", [&] { lua.newTable(); lua::LuaState::getThisPtr(L, -1); },
         "Failed to get this pointer because table at stack index -1 has no user data zero element " + none},
    };
    for (const Case& c : cases)
    {
        // Each action counts on an empty stack. getThisPtr(L, 1), for one, must find the number it
        // has just pushed at position 1, not what an earlier case left there.
        lua.setTop(0);
        EXPECT_EQ(luaMessage(c.action), c.expected) << c.what;
    }

    lua.setTop(0);
    lua.pushString("12");
    // The is-checks follow the interpreter's own conversion rules, so the string "12" passes as a
    // number and as a string, although toNumber refuses it in the cases above.
    EXPECT_TRUE(lua.isNumber(1));
    EXPECT_TRUE(lua.isString(1));
    // A position above the top is not nil: its type is -1, which reads as INVALID.
    EXPECT_FALSE(lua.isNil(2));
    EXPECT_EQ(lua.type(2), -1);
    EXPECT_STREQ(lua::LuaState::toString(static_cast<lua::LuaState::Type>(lua.type(2))), "INVALID");

    lua.setTop(0);
    lua.newTable();
    lua.pushLightUserData(&marker);
    // Stores the pointer under key 0 of the table at position 1 and takes it off the stack.
    // getThisPtr looks for it in that element and leaves just the table behind.
    lua.rawSetI(1, 0);
    EXPECT_EQ(lua::LuaState::getThisPtr(L, -1), &marker);
    EXPECT_EQ(lua.top(), 1);
}

TEST(LuaStateErrorTest, TypeNames)
{
    // Starts with the name for -1, so type t is found at t + 1: nil is type 0 and stands at index
    // 1. The last entry is for 9, one past the thread type, which must read as INVALID again.
    const char* names[] = {"INVALID", "NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING", "TABLE",
                           "FUNCTION", "USERDATA", "THREAD", "INVALID"};
    for (int t = -1; t <= 9; ++t)
        EXPECT_STREQ(lua::LuaState::toString(static_cast<lua::LuaState::Type>(t)), names[t + 1]) << t;
}

TEST(LuaStateErrorTest, CompileErrors)
{
    lua::LuaState lua;
    // This table is bound to no state. As an environment it counts as nil, which the third case
    // expects to be refused by the type check.
    lua::LuaTable unbound;
    struct Case
    {
        const char* what;
        std::string code;
        lua::LuaTable* env;
        std::string expected;
    };
    // Only failures to compile have the "Error while compiling Lua" prefix. The last chunk
    // compiles and fails on its third line while running, so it gets the interpreter's text and
    // the call stack note.
    const Case cases[] = {
        {"syntax error", "x = = 1", nullptr,
         "Error while compiling Lua: [string \"chunk\"]:1: unexpected symbol near '='"},
        {"syntax error on a later line", "x = 1\ny = (", nullptr,
         "Error while compiling Lua: [string \"chunk\"]:2: unexpected symbol near '<eof>'"},
        {"unbound environment", "x = 1", &unbound,
         "Excepted type TABLE at stack position -1 but found NIL (call stack not available)"},
        {"a failure while the chunk runs", "x = 1\nlocal t = nil\nt.y = 2", nullptr,
         "[string \"chunk\"]:3: attempt to index local 't' (a nil value) (call stack not available)"},
    };
    for (const Case& c : cases)
    {
        // A value below the attempt shows that a failure removes no more than it added. It stays
        // there, so the stack grows by one per case and the check compares with the top taken just
        // after the push.
        lua.pushNumber(7);
        int top = lua.top();
        EXPECT_EQ(luaMessage([&] { run(lua, c.code, "chunk", c.env); }), c.expected) << c.what;
        EXPECT_EQ(lua.top(), top) << c.what;
    }
    // nothing of the refused chunks ran, the failing one up to its failure
    EXPECT_TRUE(lua.globals()->getNumber("x") == 1);
    // As a global, y is assigned only in the chunk that does not compile; the last case sets a
    // field of that name on a nil local and fails there.
    EXPECT_TRUE(lua.globals()->isNil("y"));
}

TEST(LuaStateErrorTest, StackTraceAppendsWithinTheBuffer)
{
    // a text already in the buffer is kept and the end stays inside it
    lua::LuaState lua;
    // Sixteen bytes hold 15 characters and the terminator: the 3 already there and the first 12 of
    // the appended note, which is cut after "stack".
    char small[16] = "abc";
    lua::LuaState::appendStackTrace(small, sizeof(small), lua.getState());
    EXPECT_STREQ(small, "abc (call stack");
    // This buffer is already full with "abc" and its terminator, so nothing can be added and the
    // text must stay as it is.
    char tiny[4] = "abc";
    lua::LuaState::appendStackTrace(tiny, sizeof(tiny), lua.getState());
    EXPECT_STREQ(tiny, "abc");
}
