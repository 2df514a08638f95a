// The data-only reader of table text: what it accepts reads as the
// interpreter reads it (LuaTable::read), random tables written by the
// writer read back equal, and everything outside the writer's grammar is
// refused with a LuaException naming the line, in both modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaTableReader.h"
#include "LuaTestUtil.h"
#include "TableCompare.h"

using lua::LuaState;
using lua::LuaTable;
using lua::LuaTableReader;

namespace
{

// Offers two routes from a text to a table, the data-only reader and a real run in the
// interpreter, together with the writer and a comparison, so a test can check one against another.
// The tables live in one interpreter, which lets both sides of a comparison lie on the same stack.
class TableReader :
    public ::testing::Test
{
protected:
    LuaState state;

    LuaTable readData(const std::string& text)
    {
        LuaTable t(&state);
        // The length is passed along with the data, so a zero byte inside the text does not end it
        // early. "level" is the name that refusals quote.
        LuaTableReader::read(t, text.data(), static_cast<int>(text.size()), "level");
        return t;
    }

    LuaTable runText(const std::string& text)
    {
        LuaTable t(&state);
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        // LuaTable::read runs the text as a script, so this gives the interpreter's own view of
        // what the text means. It suits only texts that the interpreter accepts.
        t.read(&in);
        return t;
    }

    static std::string textOf(const LuaTable& t)
    {
        std::string text;
        // The inner block ends the life of the stream before the bytes are read, so the array is
        // no longer being written when the string is made from it.
        lang::Array<unsigned char> bytes;
        {
            io::ByteArrayOutputStream out(&bytes);
            t.write(&out, 0, false);
        }
        return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.size()));
    }

    // Empty when equal, else where they differ.
    std::string difference(const LuaTable& a, const LuaTable& b, tablecompare::Numbers numbers)
    {
        lua_State* L = state.getState();
        // Takes both pushed tables off again on either return.
        lua::LuaStackRestore restore(L);
        LuaState::pushTable(L, &a);
        LuaState::pushTable(L, &b);
        std::string where;
        // The tables are passed by absolute position, since positions counted from the top would
        // move as soon as the comparison pushed something.
        if (tablecompare::valuesEqual(L, lua_gettop(L) - 1, lua_gettop(L), numbers, where))
            return "";
        // An empty result means equal, so a difference without a location still has to give some
        // text.
        return where.empty() ? "differ" : where;
    }

    // The refusal's message in each mode; they must agree.
    static std::string refusal(const std::string& text)
    {
        // Runs the checking mode, which builds no table. RefusesAllElseNamingTheLine compares this
        // message with the one from read.
        std::string checked = luatest::luaMessage([&] {
            LuaTableReader::check(text.data(), static_cast<int>(text.size()), "level");
        });
        return checked;
    }
};

std::string nested(int levels)
{
    // A table at level 1 holding a chain of constructors down to the given level.
    std::string text = "t = ";
    // The text itself is level 1, so n levels need n - 1 constructors: nested(1) is "t = 1" and
    // nested(3) is "t = {t = {t = 1,},}".
    for (int i = 1; i < levels; ++i)
        text += "{t = ";
    text += "1";
    for (int i = 1; i < levels; ++i)
        text += ",}";
    return text + "\n";
}

} // namespace

TEST_F(TableReader, AcceptedTextReadsAsTheInterpreterReadsIt)
{
    // Covers layouts and values that are easy to read differently: four kinds of line end,
    // numerals such as .5, 5. and 007, and strings with raw control bytes. A nil in a list still
    // takes up a position, so {nil, 2, nil} holds just [2] = 2, while a keyed entry takes none, so
    // the 3 after [4] = 4 lands at index 3. The -0 has to follow the divisions, because the
    // interpreter would reuse it for a later 0 in the same chunk.
    const char* const texts[] =
    {
        "",
        "volume = 0.5\n",
        "a=1 b=2",
        "a = 1\r\nb = 2\n\rc = 3\rd = 4\t\f\v",
        "s = {\n    volume = 0.5,\n\n}\n",
        "l = {\n    1,2,3\n}\n",
        "t = {\n    u = {\n        x = 1,\n\n    },\n\n}\n",
        "t = {}\nu = {\n\n}\nv = {1}\nw = {1,}\n",
        "n = {.5, 5., 1e5, 1E+5, 2.5e-3, 0.00001, 1.23457e+06, 99999999999999999999, 1e39, 007}\n",
        "m = - 5\ni = 1/0\nj = -1/0\nk = - 1 / 0\nz = -0\n",
        "s = \"\\\\ \\\" \\n \\r\"\nraw = \"\t\xc3\xa9\x7f\x01'\"\n",
        "t = {[1] = 1, [2] = 2, [3.5] = 3, [-1] = 4, [1/0] = 5, [-1/0] = 6, [true] = 7, [false] = 8}\n",
        "t = {[\"10\"] = 1, [\"a b\"] = 2, [\"\"] = 3, [\"nil\"] = 4, name = 5}\n",
        "t = {nil, 2, nil, k = nil, [5] = nil}\nx = nil\n",
        "t = {1,2,\n    [4] = 4,\n    3}\n",
        "weird = {[\"\\\"\"] = {[\"\\n\"] = true}}\n",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        LuaTable data = readData(text);
        LuaTable ran = runText(text);
        EXPECT_EQ(difference(data, ran, tablecompare::INTERPRETER_EQUAL), "");
        // The checking mode has to accept what the building mode accepted.
        EXPECT_EQ(refusal(text), "(no exception)");
    }
}

TEST_F(TableReader, ValuesComeOutExactly)
{
    // Checks single values against fixed results, so a mistake shared by the reader and the
    // interpreter comparison would still show.
    LuaTable t = readData("z = -0\nn = 0/0\ni = -1/0\nf = 0.1\ng = 1234567\ns = \"a\\\\b\\\"c\\nd\\re\"\n"
                          "l = {10, nil, 30}\nb = {[true] = \"yes\", [\"1\"] = \"string one\", [1] = \"number one\"}\n");
    lua_State* L = state.getState();
    lua::LuaStackRestore restore(L);
    t.pushMember("z");
    // Zero and negative zero compare equal, so the sign needs a check of its own beside the
    // comparison.
    EXPECT_TRUE(std::signbit(lua_tonumber(L, -1)));
    EXPECT_EQ(lua_tonumber(L, -1), 0.0f);
    t.pushMember("n");
    EXPECT_TRUE(std::isnan(lua_tonumber(L, -1)));
    EXPECT_EQ(t.getNumber("i"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(t.getNumber("f"), 0.1f);
    EXPECT_EQ(t.getNumber("g"), 1234567.0f);
    // After the C++ escapes the text holds \\, \", \n and \r, which the reader turns into one
    // backslash, a quote, a line feed and a carriage return.
    EXPECT_EQ(std::string(t.getString("s").c_str()), "a\\b\"c\nd\re");
    LuaTable l = t.getTable("l");
    EXPECT_EQ(l.getNumber(1), 10.0f);
    // The nil leaves a hole but keeps its place in the list, so 30 is found at 3 and not at 2.
    EXPECT_TRUE(l.isNil(2));
    EXPECT_EQ(l.getNumber(3), 30.0f);
    LuaTable b = t.getTable("b");
    EXPECT_EQ(std::string(b.getString("1").c_str()), "string one");
    EXPECT_EQ(std::string(b.getString(1).c_str()), "number one");
    // true, the string "1" and the number 1 are three separate keys.
    EXPECT_EQ(b.size(), 3);
}

TEST_F(TableReader, RefusesAllElseNamingTheLine)
{
    struct Case
    {
        // A std::string and not a C string, because two of the texts contain a zero byte and are
        // built with an explicit length.
        std::string text;
        int line;
        const char* reason;
    };
    const std::string deepest = nested(lua::TABLE_TEXT_MAX_NESTING);
    const std::string tooDeep = nested(lua::TABLE_TEXT_MAX_NESTING + 1);
    // "x = 1" has 5 characters; the spaces fill the text up to exactly the limit, so one more
    // space must be refused.
    const std::string longest = "x = 1" + std::string(lua::TABLE_TEXT_MAX_BYTES - 5, ' ');
    const Case cases[] =
    {
        {"x = f()", 1, "expected a value"},
        {"ok = 1\nx = (\"x\"):rep(9)", 2, "statement or expression"},
        {"x = 1\n\nwhile true do end", 3, "statement or expression"},
        {std::string("\x1bLua\x51\0", 6), 1, "precompiled chunk"},
        {"x = 1 -- a comment", 1, "comment"},
        {"x = 's'", 1, "double quotes"},
        {"x = \"\\t\"", 1, "escape"},
        {"x = \"\\065\"", 1, "escape"},
        {"x = [[long]]", 1, "expected a value"},
        {"x = \"line\nend\"", 1, "line end in a string"},
        {"x = \"car\rriage\"", 1, "line end in a string"},
        {std::string("x = \"zero\0byte\"", 15), 1, "zero byte"},
        {"x = \"open", 1, "closing quote"},
        {"x = 1\nx = 2", 2, "given twice"},
        {"t = {\n a = 1,\n [\"a\"] = 2}", 3, "given twice"},
        {"t = {7, [1] = 2}", 1, "given twice"},
        {"t = {[1] = 2, 7}", 1, "given twice"},
        {"t = {[0] = 1, [-0] = 2}", 1, "given twice"},
        {"t = {[true] = 1, [true] = 2}", 1, "given twice"},
        {"t = {[0/0] = 1}", 1, "NaN key"},
        {"t = {[nil] = 1}", 1, "nil key"},
        {"x = 1 + 2", 1, "statement or expression"},
        {"x = 2/0", 1, "expression"},
        {"x = -0/0", 1, "expression"},
        {"x = 0x10", 1, "malformed number"},
        {"x = 1e", 1, "malformed number"},
        {"x = 1.2.3", 1, "malformed number"},
        {"x = --1", 1, "comment"},
        {"x = - -1", 1, "expected a number"},
        {"x = y", 1, "expected a value"},
        {"t = {y}", 1, "statement or expression"},
        {"t = {1;2}", 1, "statement or expression"},
        {"t = {,}", 1, "expected a value"},
        {"t = {1,,}", 1, "expected a value"},
        {"t = {1", 1, "expected ',' or '}'"},
        {"t = {\n\n1\n", 4, "expected ',' or '}'"},
        {"x == 1", 1, "statement or expression"},
        {"local x = 1", 1, "statement or expression"},
        {"x.y = 1", 1, "statement or expression"},
        {"[\"x\"] = 1", 1, "expected a field name"},
        {"1 = 1", 1, "expected a field name"},
        {"x = 1;", 1, "statement or expression"},
        {"x = true\ny = function() end", 2, "statement or expression"},
        {"return {}", 1, "statement or expression"},
        {"\xef\xbb\xbfx = 1", 1, "statement or expression"},
        {tooDeep, 1, "nested too deep"},
        {longest + " ", 1, "longer than 1048576 bytes"},
    };
    for (const Case& c : cases)
    {
        // Shortened because one of the texts is over a megabyte long.
        SCOPED_TRACE(c.text.substr(0, 60));
        const std::string expected = "line " + std::to_string(c.line) + ": ";
        const std::string checked = refusal(c.text);
        // The text name, the line and the reason are searched for separately, so the rest of the
        // wording is left open.
        EXPECT_NE(checked.find("Table text level refused at " + expected), std::string::npos) << checked;
        EXPECT_NE(checked.find(c.reason), std::string::npos) << checked;

        // Building refuses it the same way and leaves the table as it was.
        LuaTable t(&state);
        // Several cases assign x before the point of refusal, as in "x = 1\nx = 2". Were fields
        // stored while the text is still being read, x would no longer be 3 or the table would
        // hold more than these two.
        t.setNumber("kept", 7.0f);
        t.setNumber("x", 3.0f);
        const std::string built = luatest::luaMessage([&] {
            LuaTableReader::read(t, c.text.data(), static_cast<int>(c.text.size()), "level");
        });
        EXPECT_EQ(built, checked);
        EXPECT_EQ(t.size(), 2);
        EXPECT_EQ(t.getNumber("x"), 3.0f);
    }
    // The limits themselves are accepted.
    EXPECT_EQ(refusal(deepest), "(no exception)");
    EXPECT_EQ(refusal(longest), "(no exception)");
    // The building mode has to accept a text of the greatest length too, not just the check.
    EXPECT_EQ(readData(longest).getNumber("x"), 1.0f);
}

TEST_F(TableReader, FieldsTheTextDoesNotNameKeepTheirValues)
{
    LuaTable t(&state);
    t.setNumber("a", 5.0f);
    t.setNumber("d", 2.0f);
    const std::string text = "a = 1\nb = {\n    c = true,\n\n}\nd = nil\n";
    // Reading into a table that already has fields merges: a is replaced, b is added and d is
    // removed by its nil, which leaves two fields.
    LuaTableReader::read(t, text.data(), static_cast<int>(text.size()), "level");
    EXPECT_EQ(t.getNumber("a"), 1.0f);
    EXPECT_TRUE(t.getTable("b").getBoolean("c"));
    EXPECT_TRUE(t.isNil("d"));
    EXPECT_EQ(t.size(), 2);
}

namespace
{

// Random tables of every shape the writer gives a text form: name keys at
// the top, any string keys (numerals, empty, any bytes but zero), numeric
// and boolean keys and lists with holes inside; numbers of every kind.
class RandomTables
{
public:
    // Without negativeZero no -0 is made (see InterpretersNegativeZeroIsAConstantOfItsOwn).
    RandomTables(lua_State* L, unsigned seed, bool negativeZero) : m_L(L), m_random(seed), m_negativeZero(negativeZero) {}

    // Pushes a table.
    void push(int depth, bool top)
    {
        // Each nested table keeps its own values on the stack while the next is built, so room is
        // asked for again at each level.
        lua_checkstack(m_L, 8);
        lua_newtable(m_L);
        int entries = pick(0, 9);
        // About one nested table in three gets a list part. The top table gets none, because at
        // the top the text form allows just name keys.
        if (!top && pick(0, 2) == 0)
        {
            // A list, with holes.
            int n = pick(1, 12);
            for (int i = 1; i <= n; ++i)
            {
                // Skips about one position in five, which makes the holes.
                if (pick(0, 4) == 0)
                    continue;
                pushValue(depth);
                lua_rawseti(m_L, -2, i);
            }
        }
        for (int i = 0; i < entries; ++i)
        {
            if (top)
                pushName();
            else
                pushKey();
            pushValue(depth);
            if (lua_isnil(m_L, -1) || lua_isnil(m_L, -2))
            {
                lua_pop(m_L, 2);
                continue;
            }
            // A key drawn twice replaces the earlier value, so a table can end up with fewer
            // entries than were drawn.
            lua_rawset(m_L, -3);
        }
    }

private:
    lua_State* m_L;
    // Seeded by the caller, so a seed named in a failure can be run again on its own.
    std::mt19937 m_random;
    bool m_negativeZero;

    int pick(int low, int high)
    {
        // Both ends are included, so the indices below must stop at the last element.
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }

    void pushName()
    {
        static const char* const s_letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
        // The letters and the underscore make 53 characters, hence 0 to 52. The next line draws
        // from 37, which include the digits that may not come first.
        std::string name(1, s_letters[pick(0, 52)]);
        for (int n = pick(0, 8); n > 0; --n)
            name += "abcdefghijklmnopqrstuvwxyz_0123456789"[pick(0, 36)];
        // These words are reserved in Lua and could not stand as a name before the equals sign;
        // the underscore makes them ordinary names, so "end" becomes "end_".
        if (name == "do" || name == "if" || name == "in" || name == "or" || name == "end" || name == "for" ||
            name == "nil" || name == "not" || name == "and")
            name += "_";
        lua_pushlstring(m_L, name.data(), name.size());
    }

    std::string anyBytes()
    {
        std::string text;
        // Starts at 1 because the text form refuses zero bytes. A length of 0 gives the empty
        // string, which is valid as a key and as a value.
        for (int n = pick(0, 12); n > 0; --n)
            text += static_cast<char>(pick(1, 255));
        return text;
    }

    void pushKey()
    {
        switch (pick(0, 6))
        {
        case 0:
        case 1:
            pushName();
            break;
        case 2:
        {
            std::string text = anyBytes();
            lua_pushlstring(m_L, text.data(), text.size());
            break;
        }
        case 3:
        {
            // These stay strings even where they look like numbers, so the key "10" has to survive
            // beside the number key 10.
            static const char* const s_numerals[] = {"10", "1", "0", "-1", "1e5", "0.5", " 7", "0x10", "inf"};
            lua_pushstring(m_L, s_numerals[pick(0, 8)]);
            break;
        }
        case 4:
            // The range overlaps the list positions 1 to 12, so a keyed entry can fill a hole or
            // replace a list element.
            lua_pushnumber(m_L, static_cast<lua_Number>(pick(1, 20)));
            break;
        case 5:
            // NaN is ruled out here because Lua does not accept it as a table key.
            pushNumber(false);
            break;
        default:
            lua_pushboolean(m_L, pick(0, 1));
            break;
        }
    }

    void pushNumber(bool nanAllowed)
    {
        switch (pick(0, 7))
        {
        case 0:
            lua_pushnumber(m_L, std::numeric_limits<float>::infinity());
            break;
        case 1:
            lua_pushnumber(m_L, -std::numeric_limits<float>::infinity());
            break;
        case 2:
            if (nanAllowed)
                lua_pushnumber(m_L, std::numeric_limits<float>::quiet_NaN());
            else
                lua_pushnumber(m_L, 3.0f);
            break;
        case 3:
            lua_pushnumber(m_L, m_negativeZero ? -0.0f : 0.0f);
            break;
        case 4:
            lua_pushnumber(m_L, static_cast<lua_Number>(pick(-100000, 100000)));
            break;
        default:
        {
            // Any finite float, denormals included.
            uint32_t bits = static_cast<uint32_t>(m_random());
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            // Bit patterns that mean infinity or NaN are replaced; this also keeps NaN out of keys
            // on this path.
            if (!std::isfinite(value))
                value = 1.5f;
            lua_pushnumber(m_L, value);
            break;
        }
        }
    }

    void pushValue(int depth)
    {
        // At depth 0 the range stops before the table case, which ends the recursion. Above that,
        // about one value in six is a table.
        switch (pick(0, depth > 0 ? 5 : 4))
        {
        case 0:
            lua_pushboolean(m_L, pick(0, 1));
            break;
        case 1:
        case 2:
            pushNumber(true);
            break;
        case 3:
        case 4:
        {
            std::string text = anyBytes();
            lua_pushlstring(m_L, text.data(), text.size());
            break;
        }
        default:
            push(depth - 1, false);
            break;
        }
    }
};

} // namespace

TEST_F(TableReader, RandomTablesWrittenByTheWriterReadBackEqual)
{
    lua_State* L = state.getState();
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        lua::LuaStackRestore restore(L);
        // The first 200 seeds make no -0, so their texts can also be compared with a run in the
        // interpreter, where -0 would change the meaning of later zeros.
        const bool negativeZero = seed > 200;
        RandomTables(L, seed, negativeZero).push(4, true);
        LuaTable original = state.toTable(-1);
        const std::string text = textOf(original);
        // Prints the seed and the whole text with a failure, enough to repeat the case.
        SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + text);

        LuaTable data = readData(text);
        // Compares with the table as it was before writing, so a loss in the writer shows here as
        // well as one in the reader.
        EXPECT_EQ(difference(original, data, tablecompare::SAME_SIGN), "");
        if (!negativeZero)
        {
            EXPECT_EQ(difference(runText(text), data, tablecompare::INTERPRETER_EQUAL), "");
        }
    }
}

// The interpreter keeps one constant per number value of a chunk, and -0
// equals 0: once -0 is a constant, a later 0 of the same chunk is -0 too,
// so "1/0" becomes -inf. The reader takes each numeral for itself.
TEST_F(TableReader, InterpretersNegativeZeroIsAConstantOfItsOwn)
{
    // The order matters: -0 comes first, so the interpreter's 1/0 divides by that constant and
    // gives minus infinity, while the reader gives plus infinity.
    const std::string text = "a = -0\nb = 1/0\nc = 0\n";
    LuaTable ran = runText(text);
    LuaTable data = readData(text);
    EXPECT_EQ(ran.getNumber("b"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(data.getNumber("b"), std::numeric_limits<float>::infinity());
    lua_State* L = state.getState();
    lua::LuaStackRestore restore(L);
    // a is pushed first and c second, so they are at -2 and -1 below.
    data.pushMember("a");
    data.pushMember("c");
    EXPECT_TRUE(std::signbit(lua_tonumber(L, -2)));
    EXPECT_FALSE(std::signbit(lua_tonumber(L, -1)));
}

TEST_F(TableReader, TablesNestedToTheWritersLimitReadBackAsTheInterpreterReadsThem)
{
    lua_State* L = state.getState();
    lua::LuaStackRestore restore(L);
    LuaTable top(&state);
    // Both variables refer to the same table, so fields set through inner become part of what top
    // holds, and the chain can be written from top.
    LuaTable inner = top;
    // Goes five levels past the limit, so the writer has to leave something out. Each table
    // records its own level, which shows later how far the text went.
    for (int level = 2; level <= lua::TABLE_TEXT_MAX_NESTING + 5; ++level)
    {
        LuaTable next(&state);
        next.setNumber("level", static_cast<float>(level));
        next.setNumber(1, 1.0f);
        inner.setTable("t", next);
        inner = next;
    }
    const std::string text = textOf(top);
    // A text nested deeper than the limit would be refused here with an exception, so reading it
    // at all shows that the writer stopped in time.
    LuaTable data = readData(text);
    EXPECT_EQ(difference(runText(text), data, tablecompare::INTERPRETER_EQUAL), "");

    // The writer stops where the interpreter's parser would; everything above is there.
    int deepest = 1;
    // Follows the chain through t as long as there is a further table. The top table has no level
    // field, which is why the count starts at 1.
    for (LuaTable t = data; t.isTable("t"); t = t.getTable("t"))
        deepest = static_cast<int>(t.getTable("t").getNumber("level"));
    EXPECT_GE(deepest, 100);
    EXPECT_LE(deepest, lua::TABLE_TEXT_MAX_NESTING);
}
