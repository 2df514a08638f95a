/*
 * Writes script tables as Lua text, runs that text back into fresh tables and checks the exact
 * text, the equality of both tables and the behaviour on failure. The fixture builds tables from
 * Lua statements, passes them through in-memory streams and compares them with a Lua function that
 * SetUp defines, so SetUp has to run before any comparison. All helpers of one test share one
 * interpreter state and its stack, which many tests expect to find empty at the end. A seeded
 * generator then sends random tables through the same round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "io/OutputStream.h"
#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "LuaTestUtil.h"

using lua::LuaException;
using lua::LuaObject;
using lua::LuaState;
using lua::LuaTable;

namespace
{

using luatest::messageOf;

// The test library makes a new fixture for each test, so globals do not carry over. Handles local
// to a test body are gone before state is destroyed.
class TableTextTest :
    public ::testing::Test
{
protected:
    LuaState state;

    // A table filled by running the statements with it as environment; the
    // statements read the globals through a metatable, which goes afterwards,
    // and reach the table itself as "this".
    LuaTable tableOf(const std::string& statements)
    {
        LuaTable t(&state);
        lua_State* L = state.getState();
        // The table stays on the stack until the pop at the end, so that its metatable can be set
        // now and taken off after the run.
        LuaState::pushTable(L, &t);
        lua_newtable(L);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        // Lets statements reach keys that are no names, as in this['a-b'] = 1. It is removed after
        // the run, or it would show up in the written text.
        t.setTable("this", t);
        // With t as environment, "n = math.pi" stores n in t, while math, absent there, is found
        // through __index.
        state.compile(statements.c_str(), static_cast<int>(statements.size()), "fixture", &t);
        t.remove("this");
        // Setting nil takes the metatable off. Were it kept, text later read into this table could
        // still reach print and the other globals.
        lua_pushnil(L);
        lua_setmetatable(L, -2);
        state.pop(1);
        return t;
    }

    static std::string textOf(const LuaTable& t)
    {
        io::ByteArrayOutputStream out(64);
        t.write(&out, 0, false);
        // Takes the count of bytes written, as the stream's array may be larger than its content.
        return std::string(reinterpret_cast<const char*>(out.array().data()), out.size());
    }

    static void readInto(LuaTable& t, const std::string& text)
    {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        t.read(&in);
    }

    // Deep equality of two tables, NaN equal to NaN.
    bool equal(const LuaTable& a, const LuaTable& b)
    {
        // The function goes first and then its arguments, as a call needs. The one result is read
        // before it is popped, which leaves the stack as it was.
        state.globals()->pushMember("deepEqual");
        LuaState::pushTable(state.getState(), &a);
        LuaState::pushTable(state.getState(), &b);
        state.call(2, 1);
        bool same = state.toBoolean(-1);
        state.pop(1);
        return same;
    }

    void SetUp() override
    {
        // deepEqual checks the values of a against b, then looks for keys only b has. It has no
        // guard against cycles: a table holding itself ends the comparison only because the other
        // side has nil at that place. levels counts the table itself too, so a chain of 2 nested t
        // gives 3.
        const char* code =
            "function deepEqual(a, b)\n"
            "    if type(a) ~= type(b) then return false end\n"
            "    if type(a) == 'number' then return a == b or (a ~= a and b ~= b) end\n"
            "    if type(a) ~= 'table' then return a == b end\n"
            "    for k, v in pairs(a) do if not deepEqual(v, rawget(b, k)) then return false end end\n"
            "    for k in pairs(b) do if rawget(a, k) == nil then return false end end\n"
            "    return true\n"
            "end\n"
            "function levels(t) local n = 0 while t do n = n + 1 t = t.t end return n end";
        state.compile(code, static_cast<int>(std::strlen(code)), "deepEqual", nullptr);
    }
};

struct TextCase
{
    const char* statements;     // builds the table
    const char* text;           // what write(out, 0, false) gives
    // False where writing loses something: a function becomes nil, a table as key or a "_G" entry
    // is left out.
    bool same;                  // whether the text reads back into an equal table
};

// Each table has at most one entry per level outside its list part, so the
// text does not depend on the order of the hash part.
const TextCase s_texts[] =
{
    {"", "", true},
    {"volume = 0.5", "volume = 0.5\n", true},
    {"s = {volume = 0.5}", "s = {\n    volume = 0.5,\n\n}\n", true},
    {"l = {1, 2, 3}", "l = {\n    1,2,3\n}\n", true},
    {"t = {u = {x = 1}}", "t = {\n    u = {\n        x = 1,\n\n    },\n\n}\n", true},
    {"t = {['10'] = 1}", "t = {\n    [\"10\"] = 1,\n\n}\n", true},
    {"t = {abc = 1}", "t = {\n    abc = 1,\n\n}\n", true},
    {"n = 100000", "n = 100000\n", true},
    {"n = 0.00001", "n = 1e-05\n", true},
    {"n = 0.1", "n = 0.1\n", true},
    {"n = -2.5", "n = -2.5\n", true},
    {"s = 'a\"b\\\\c\\nd\\re'", "s = \"a\\\"b\\\\c\\nd\\re\"\n", true},
    {"f = print", "f = nil\n", false},
    {"yes = true", "yes = true\n", true},
    {"no = false", "no = false\n", true},
    {"_G = _G", "", false},
    {"t = {_G = 1}", "t = {\n\n}\n", false},
    {"l = {{a = 1}}", "l = {\n    {\n        a = 1,\n\n    }\n}\n", true},
    // numbers "%g" would change get the digits they need
    {"n = 1234567", "n = 1234567\n", true},
    {"n = math.pi", "n = 3.1415927\n", true},
    {"n = 16777216", "n = 16777216\n", true},
    // infinities and NaN as expressions that read back
    {"n = 1/0", "n = 1/0\n", true},
    {"n = -1/0", "n = -1/0\n", true},
    {"n = 0/0", "n = 0/0\n", true},
    // a table already being written is written as nil
    {"t = {} t.self = t", "t = {\n    self = nil,\n\n}\n", false},
    {"t = {{}} t[1][1] = t", "t = {\n    {\n        nil\n    }\n}\n", false},
    // keys that are no Lua names: bracketed inside constructors ...
    {"t = {['a-b'] = 1}", "t = {\n    [\"a-b\"] = 1,\n\n}\n", true},
    {"t = {['end'] = 1}", "t = {\n    [\"end\"] = 1,\n\n}\n", true},
    {"t = {[''] = 1}", "t = {\n    [\"\"] = 1,\n\n}\n", true},
    {"t = {['x\"\\n'] = 1}", "t = {\n    [\"x\\\"\\n\"] = 1,\n\n}\n", true},
    {"t = {inf = 1}", "t = {\n    [\"inf\"] = 1,\n\n}\n", true},
    {"t = {[1.5] = true}", "t = {\n    [1.5] = true,\n\n}\n", true},
    {"t = {[-1] = 2}", "t = {\n    [-1] = 2,\n\n}\n", true},
    {"t = {[true] = 2}", "t = {\n    [true] = 2,\n\n}\n", true},
    {"t = {[1/0] = 2}", "t = {\n    [1/0] = 2,\n\n}\n", true},
    {"t = {[{}] = 2}", "t = {\n\n}\n", false},
    // ... and skipped at the top level, where only names can be assigned
    {"this['a-b'] = 1", "", false},
    {"this['end'] = 1", "", false},
    {"this['10'] = 1", "", false},
    {"this[1] = 1", "", false},
    {"this[true] = 1", "", false},
    // list parts beside keyed entries, and lists with holes
    {"t = {1, 2, x = 3}", "t = {\n    1,2,\n    x = 3,\n\n}\n", true},
    {"t = {1, nil, 3}", "t = {\n    1,\n    [3] = 3,\n\n}\n", true},
    {"t = {print, 2}", "t = {\n    nil,2\n}\n", false},
};

TEST_F(TableTextTest, WritesTheTextOfEachShapeAndReadsItBack)
{
    for (const TextCase& c : s_texts)
    {
        SCOPED_TRACE(c.statements);
        LuaTable t = tableOf(c.statements);
        std::string text = textOf(t);
        EXPECT_EQ(c.text, text);
        // Building and writing must both leave the stack empty; a slot left by either would add up
        // over the rows.
        EXPECT_EQ(0, state.top());

        // The new table has no way to the globals, so the text must stand on its own: infinity is
        // 1/0 and not math.huge.
        LuaTable back(&state);
        readInto(back, text);
        // Rows marked false must come back different, so the table of cases also records which
        // losses are expected.
        EXPECT_EQ(c.same, equal(t, back));
        if (c.same)
        {
            // Writing the table read back gives the same text, so a second round trip changes
            // nothing.
            EXPECT_EQ(text, textOf(back));
        }
    }
}

TEST_F(TableTextTest, NumbersReadBackAsTheSameFloat)
{
    // Includes the largest finite float, the smallest normal one and the smallest above zero. Six
    // digits would not do for most of them: 1234567 would become 1.23457e+06 and read back as
    // 1234570.
    const float values[] = {1234567.0f, 0.1f, 3.14159274f, 1e-30f, 3.4028235e38f, -7.00000048f,
                            1.17549435e-38f, 1.4e-45f, 16777215.0f, 0.333333343f, 123456.789f};
    for (float v : values)
    {
        SCOPED_TRACE(v);
        LuaTable t(&state);
        t.setNumber("n", v);
        LuaTable back(&state);
        readInto(back, textOf(t));
        // Compared without tolerance, since the text has to give back the same float and not a
        // near one.
        EXPECT_EQ(v, back.getNumber("n"));
    }
    // Checked by kind and sign, as NaN equals nothing, not even itself.
    LuaTable t = tableOf("a = 1/0 b = -1/0 c = 0/0");
    LuaTable back(&state);
    readInto(back, textOf(t));
    EXPECT_TRUE(std::isinf(back.getNumber("a")) && back.getNumber("a") > 0);
    EXPECT_TRUE(std::isinf(back.getNumber("b")) && back.getNumber("b") < 0);
    EXPECT_TRUE(std::isnan(back.getNumber("c")));
}

TEST_F(TableTextTest, ObjectTableHoldingItselfIsWrittenWithoutEnd)
{
    LuaObject obj(&state);
    obj.setNumber("level", 3);
    obj.setTable("inner", tableOf("x = 1"));
    // This handle refers to the table already stored in obj, so setting owner closes a loop: obj,
    // inner, obj.
    LuaTable inner = obj.getTable("inner");
    inner.setTable("owner", obj);

    std::string text = textOf(obj);
    LuaTable back(&state);
    readInto(back, text);
    EXPECT_EQ(3, back.getNumber("level"));
    // None of these three keys may appear in the text of an object; a plain table read from it
    // holds only level and inner.
    EXPECT_TRUE(back.isNil("this"));
    EXPECT_TRUE(back.isNil("_G"));
    EXPECT_TRUE(back.isNil(0));
    EXPECT_EQ(1, back.getTable("inner").getNumber("x"));
    // At this point obj is still being written, so owner is written as nil and the loop ends.
    EXPECT_TRUE(back.getTable("inner").isNil("owner"));
    EXPECT_EQ(0, state.top());
}

TEST_F(TableTextTest, TablesNestedBeyondTheReadersLimitStillGiveReadableText)
{
    // The smaller depth must come back whole; the larger one only has to give text that still
    // compiles.
    for (int depth : {100, 400})
    {
        SCOPED_TRACE(depth);
        // Each round hangs one table under the last, so the chain counts depth + 1 levels: 101 and
        // 401.
        LuaTable t = tableOf("local c = this for i = 1, " + std::to_string(depth) + " do c.t = {} c = c.t end");
        LuaTable back(&state);
        readInto(back, textOf(t));

        int levels[2];
        const LuaTable* tables[2] = {&t, &back};
        for (int i = 0; i < 2; ++i)
        {
            state.globals()->pushMember("levels");
            LuaState::pushTable(state.getState(), tables[i]);
            state.call(1, 1);
            levels[i] = static_cast<int>(state.toNumber(-1));
            state.pop(1);
        }
        EXPECT_EQ(depth + 1, levels[0]);
        if (depth == 100)
        {
            EXPECT_EQ(levels[0], levels[1]);
        }
        else
        {
            // How many levels survive is left open; more than 100 must, so the text may not be cut
            // much too early.
            EXPECT_GT(levels[1], 100);
        }
    }
}

TEST_F(TableTextTest, NestedWideListsReadBackWhole)
{
    // each level holds 49 numbers and then the next level: written bare,
    // the reader would hold 49 values per level in registers (it has 250)
    for (int levels : {3, 8, 40})
    {
        SCOPED_TRACE(levels);
        // Bare numbers add up over the open levels: 3 levels hold 3 * 49 = 147 values, within 250,
        // but 8 levels hold 392. The deeper cases therefore need another form than the bare list.
        LuaTable t = tableOf("l = {} local c = l for i = 1, " + std::to_string(levels) + " do\n"
                             "    for j = 1, 49 do c[j] = j end c[50] = {} c = c[50]\n"
                             "end");
        std::string text = textOf(t);
        LuaTable back(&state);
        readInto(back, text);
        EXPECT_TRUE(equal(t, back));
        if (levels == 3)
        {
            // A keyed first element would be written as "[1] =", so its absence shows that the
            // short form was kept where it fits.
            EXPECT_EQ(std::string::npos, text.find("[1] =")) << "small lists stay bare";
        }
    }
}

TEST_F(TableTextTest, ReadingRunsTheTextIntoTheTable)
{
    LuaTable t = tableOf("a = 5 d = 2");
    // Reading runs assignments and does not clear the table first: a is replaced, b is added and d
    // keeps its value.
    readInto(t, "a = 1\nb = {\n    c = true,\n\n}\n");
    EXPECT_EQ(1, t.getNumber("a"));
    EXPECT_TRUE(t.getTable("b").getBoolean("c"));
    EXPECT_EQ(2, t.getNumber("d"));
    EXPECT_EQ(0, state.top());
}

TEST_F(TableTextTest, TextThatFailsLeavesTheTableAsFarAsItRan)
{
    LuaTable t = tableOf("a = 5");
    try
    {
        readInto(t, "a = 1\nb = = 2\n");
        FAIL() << "no exception";
    }
    catch (const LuaException& e)
    {
        std::string msg = messageOf(e);
        EXPECT_EQ(0u, msg.find("Error while compiling Lua: ")) << msg;
        // The message has to tell which stream the text came from.
        EXPECT_NE(std::string::npos, msg.find("ByteArrayInputStream")) << msg;
    }
    EXPECT_EQ(5, t.getNumber("a"));

    // the text reaches no globals: print is absent in the table
    try
    {
        readInto(t, "a = 1\nprint('x')\nc = 2\n");
        FAIL() << "no exception";
    }
    catch (const LuaException& e)
    {
        std::string msg = messageOf(e);
        EXPECT_NE(std::string::npos, msg.find("attempt to call")) << msg;
    }
    EXPECT_EQ(1, t.getNumber("a"));
    EXPECT_TRUE(t.isNil("c"));
    EXPECT_EQ(0, state.top());
}

// Fails on the nth byte written.
class FailingStream :
    public io::OutputStream
{
public:
    explicit FailingStream(int n) :
        m_left(n)
    {
    }

    void write(const void*, int count) override
    {
        // Counts down the bytes still accepted. With 20, writes of 20 bytes in total bring it to 0
        // and pass; one byte more brings it to -1 and throws.
        m_left -= count;
        if (m_left < 0)
            lang::throwError(io::IOException(lang::Format("device full")));
    }

    lang::String toString() const override
    {
        return "FailingStream";
    }

private:
    int m_left;
};

TEST_F(TableTextTest, StreamFailurePassesThroughAndLeavesTheStack)
{
    // The first two lines of the text take 6 + 10 = 16 bytes, so a limit of 20 is passed within
    // the line of c, while the tables a and b are both still open.
    LuaTable t = tableOf("a = {b = {c = 'long enough text'}}");
    // A value that must survive the failure: the top has to be 1 again, with all that the writer
    // pushed removed.
    state.pushNumber(1);
    FailingStream out(20);
    EXPECT_THROW(t.write(&out, 0, false), io::IOException);
    EXPECT_EQ(1, state.top());
    // the next write starts with a fresh path
    EXPECT_EQ("a = {\n    b = {\n        c = \"long enough text\",\n\n    },\n\n}\n", textOf(t));
}

// Random tables: names, numbers, strings with quotes, backslashes and line
// breaks, booleans, nested tables with list parts, holes and every kind of
// key that can be written.
class RandomTables
{
public:
    // The sequence depends on the seed alone, so the seed in a failure's trace is enough to run
    // that case again.
    explicit RandomTables(std::uint32_t seed) :
        m_rng(seed)
    {
    }

    // Pushes a random table; the top level has name keys only.
    void push(lua_State* L, int depth, bool topLevel)
    {
        lua_newtable(L);
        // No list at the top level, where the text consists of assignments to names; elsewhere 0
        // to 5 positions.
        int listLength = topLevel ? 0 : pick(6);
        for (int i = 1; i <= listLength; ++i)
        {
            if (pick(5) == 0)
                continue;  // a hole
            pushValue(L, depth);
            // Pops the value, so the new table is on top again for the next round.
            lua_rawseti(L, -2, i);
        }
        int keyed = topLevel ? 1 + pick(6) : pick(7);
        for (int i = 0; i < keyed; ++i)
        {
            if (topLevel)
                lua_pushstring(L, name().c_str());
            else
                pushKey(L);
            pushValue(L, depth);
            // Takes key and value off the stack. A key drawn twice, or one that falls into the
            // list part, replaces the earlier value.
            lua_rawset(L, -3);
        }
    }

private:
    std::mt19937 m_rng;

    int pick(int n)
    {
        // Gives 0 to n - 1; n has to be positive, since it is the divisor.
        return static_cast<int>(m_rng() % static_cast<std::uint32_t>(n));
    }

    std::string name()
    {
        static const char* const s_reserved[] = {"end", "and", "nil", "or", "if", "do", "in"};
        static const char s_chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
        // The first 53 characters are the letters and the underscore, so a name never starts with
        // a digit. The later ones come from all 63.
        std::string s(1, s_chars[pick(53)]);
        int n = pick(8);
        for (int i = 0; i < n; ++i)
            s += s_chars[pick(63)];
        for (const char* r : s_reserved)
        {
            // A reserved word is no assignable name and would be skipped at the top level, so
            // "end" becomes "_end".
            if (s == r)
                s = "_" + s;
        }
        // Entries named "_G" are left out of the text, and the comparison would then fail.
        if (s == "_G")
            s = "_G_";
        return s;
    }

    std::string text()
    {
        static const char s_special[] = "\"\\\n\r'[]{}=,- \t";
        std::string s;
        int n = pick(12);
        for (int i = 0; i < n; ++i)
        {
            switch (pick(3))
            {
            case 0:
                // The - 1 leaves out the NUL that ends the array.
                s += s_special[pick(sizeof(s_special) - 1)];
                break;
            case 1:
                // Gives the byte values 1 to 255. Zero is avoided because lua_pushstring would end
                // the string there.
                s += static_cast<char>(1 + pick(255));
                break;
            default:
                s += static_cast<char>('a' + pick(26));
                break;
            }
        }
        return s;
    }

    float number()
    {
        switch (pick(6))
        {
        case 0:
            return static_cast<float>(pick(2001) - 1000);
        case 1:
            // Division by a power of two is exact here, so these are fractions a float holds
            // without rounding.
            return static_cast<float>(pick(100000)) / 64.0f;
        case 2:
        {
            // any finite float
            for (;;)
            {
                // Random bits reach every exponent, tiny and huge alike. About one draw in 256 is
                // an infinity or NaN and is drawn again.
                std::uint32_t bits = m_rng();
                float f;
                std::memcpy(&f, &bits, sizeof(f));
                if (std::isfinite(f))
                    return f;
            }
        }
        case 3:
            // The standard leaves the method of this distribution to the library, so another
            // library may draw other tables from the same seed.
            return std::uniform_real_distribution<float>(-1e7f, 1e7f)(m_rng);
        case 4:
            return pick(2) ? INFINITY : -INFINITY;
        default:
            return NAN;
        }
    }

    void pushKey(lua_State* L)
    {
        switch (pick(8))
        {
        case 0:
        case 1:
            lua_pushstring(L, name().c_str());
            break;
        case 2:
            lua_pushstring(L, text().c_str());
            break;
        case 3:
            // A string such as "42" is a different key from the number 42, so the text must keep
            // its quotes.
            lua_pushstring(L, std::to_string(pick(100)).c_str());  // a numeral
            break;
        case 4:
            lua_pushboolean(L, pick(2));
            break;
        case 5:
        {
            float k = number();
            // Lua raises an error when NaN is used as a key, so a fixed number takes its place.
            if (std::isnan(k))
                k = 0.25f;
            lua_pushnumber(L, k);
            break;
        }
        default:
            // Gives -5 to 14, so some keys meet the list part or continue it and others lie below
            // 1.
            lua_pushnumber(L, static_cast<float>(pick(20) - 5));
            break;
        }
    }

    void pushValue(lua_State* L, int depth)
    {
        // Tables are the last two of the six choices and are offered only while depth is left,
        // which ends the recursion.
        switch (pick(depth > 0 ? 6 : 4))
        {
        case 0:
            lua_pushnumber(L, number());
            break;
        case 1:
            lua_pushstring(L, text().c_str());
            break;
        case 2:
            lua_pushboolean(L, pick(2));
            break;
        case 3:
            lua_pushstring(L, name().c_str());
            break;
        default:
            push(L, depth - 1, false);
            break;
        }
    }
};

TEST_F(TableTextTest, RandomTablesReadBackEqual)
{
    lua_State* L = state.getState();
    for (std::uint32_t seed = 1; seed <= 400; ++seed)
    {
        SCOPED_TRACE(seed);
        RandomTables random(seed);
        // The push functions do not grow the stack themselves. Five tables can be open at once,
        // each with a key, plus one plain value: 11 slots, well within 40.
        lua_checkstack(L, 40);
        random.push(L, 4, true);
        // The handle holds its own reference, so the table outlives the pop that follows.
        LuaTable original = state.toTable(-1);
        state.pop(1);

        std::string text = textOf(original);
        LuaTable back(&state);
        try
        {
            readInto(back, text);
        }
        catch (const LuaException& e)
        {
            // Reports the text that could not be read and goes on with the next seed; comparing a
            // partly filled table would add nothing.
            ADD_FAILURE() << messageOf(e) << "\n" << text;
            continue;
        }
        EXPECT_TRUE(equal(original, back)) << text;
        EXPECT_EQ(0, state.top());
    }
}

} // namespace
