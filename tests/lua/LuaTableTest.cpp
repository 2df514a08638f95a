// Script tables from native code: lenient getters, raw setters, the three
// key kinds, references taken and released, stack balance, traversal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LuaTestUtil.h"
#include "lua/LuaTableVisitor.h"

using luatest::eval;
using luatest::luaMessage;
using luatest::run;

namespace
{
    // Tables held by the registry (references), counted by walking it.
    int registryTables(lua::LuaState& lua)
    {
        // Walks the registry with lua_next. Only number keys with a table value count, since
        // handles refer to their table by an integer (getRef). The state may hold tables of its
        // own there, so callers compare with an earlier count and not with 0.
        lua_State* L = lua.getState();
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX) != 0)
        {
            if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TTABLE)
                ++count;
            // Drops the value and leaves the key, which the next lua_next needs. The last call
            // pops that key and pushes nothing, so the stack ends as it began.
            lua_pop(L, 1);
        }
        return count;
    }

    // Turns each callback into one line of text in the order of the calls, so a whole traversal
    // can be compared as a list of strings. Named and numbered forms stay apart: "x=..." against
    // "[1]=...".
    struct Recorder : lua::LuaTableVisitor
    {
        std::vector<std::string> events;
        void add(const std::string& s) { events.push_back(s); }
        // A null name is an expected input here, and building a std::string from a null pointer is
        // undefined.
        static std::string n(const char* name) { return name ? name : "(null)"; }
        void onString(const char* name, const char* v) override { add(n(name) + "=s:" + v); }
        // std::to_string prints six decimals, so 2.5 is recorded as "n:2.500000".
        void onNumber(const char* name, double v) override { add(n(name) + "=n:" + std::to_string(v)); }
        void onBoolean(const char* name, bool v) override { add(n(name) + (v ? "=b:true" : "=b:false")); }
        void onNil(const char* name) override { add(n(name) + "=nil"); }
        void onString(int i, const char* v) override { add("[" + std::to_string(i) + "]=s:" + v); }
        void onNumber(int i, double v) override { add("[" + std::to_string(i) + "]=n:" + std::to_string(v)); }
        void onBoolean(int i, bool v) override { add("[" + std::to_string(i) + (v ? "]=b:true" : "]=b:false")); }
        void onNil(int i) override { add("[" + std::to_string(i) + "]=nil"); }
        void beginTable(const char* name) override { add("begin " + n(name)); }
        void endTable() override { add("end"); }
        void beginTraversal() override { add("traversal"); }
        void endTraversal() override { add("done"); }
    };

    // Looks for an exact line anywhere in the list. lua_next gives no fixed order, so tests ask
    // whether an event came and not where.
    bool contains(const std::vector<std::string>& v, const std::string& s)
    {
        for (const std::string& e : v)
            if (e == s)
                return true;
        return false;
    }
}

TEST(LuaTableTest, LenientGettersByEveryKeyKind)
{
    lua::LuaState lua;
    // the same values under names and under the positions 1..11
    run(lua, "values = {12, '12', 'hello', 0.5, true, false, 0, '', {}, print}\n"
             "t = {}\n"
             "names = {'num', 'numstr', 'str', 'half', 'yes', 'no', 'zero', 'empty', 'tab', 'fn'}\n"
             "for i, name in ipairs(names) do t[name] = values[i] end\n"
             "t[12] = nil\n");
    lua::LuaTable t = lua.globals()->getTable("t");
    lua::LuaTable list = lua.globals()->getTable("values");
    // One row holds what every getter must answer for one value, reached by C string, by
    // lang::String and by position.
    struct Case
    {
        const char* key;
        int index;
        float number;
        const char* text;
        bool boolean;
        // Numbers and strings follow the interpreter's conversions, so 12 and '12' are both. The
        // other three ask for the exact type: the function in row "fn" answers false to all five.
        bool isNumber, isString, isBoolean, isNil, isTable;
    };
    // A value that does not convert gives 0 or "", even true, which does not become 1. As a
    // boolean only false and nil are false, so 0 and '' read as true. Position 12 lies past the
    // ten listed values and stands for an absent entry.
    const Case cases[] = {
        {"num", 1, 12, "12", true, true, true, false, false, false},
        {"numstr", 2, 12, "12", true, true, true, false, false, false},
        {"str", 3, 0, "hello", true, false, true, false, false, false},
        {"half", 4, 0.5f, "0.5", true, true, true, false, false, false},
        {"yes", 5, 0, "", true, false, false, true, false, false},
        {"no", 6, 0, "", false, false, false, true, false, false},
        {"zero", 7, 0, "0", true, true, true, false, false, false},
        {"empty", 8, 0, "", true, false, true, false, false, false},
        {"tab", 9, 0, "", true, false, false, false, false, true},
        {"fn", 10, 0, "", true, false, false, false, false, false},
        {"absent", 12, 0, "", false, false, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        // Taken anew for each row, so a getter that leaves or removes a stack slot is reported
        // with its key.
        int top = lua.top();
        lang::String key(c.key);
        EXPECT_EQ(t.getNumber(c.key), c.number) << c.key;
        EXPECT_EQ(t.getNumber(key), c.number) << c.key;
        EXPECT_EQ(list.getNumber(c.index), c.number) << c.index;
        EXPECT_STREQ(t.getString(c.key).c_str(), c.text) << c.key;
        EXPECT_STREQ(t.getString(key).c_str(), c.text) << c.key;
        EXPECT_STREQ(list.getString(c.index).c_str(), c.text) << c.index;
        EXPECT_EQ(t.getBoolean(c.key), c.boolean) << c.key;
        EXPECT_EQ(list.getBoolean(c.index), c.boolean) << c.index;
        EXPECT_EQ(t.isNumber(c.key), c.isNumber) << c.key;
        EXPECT_EQ(list.isNumber(c.index), c.isNumber) << c.index;
        EXPECT_EQ(t.isString(key), c.isString) << c.key;
        EXPECT_EQ(list.isString(c.index), c.isString) << c.index;
        EXPECT_EQ(t.isBoolean(c.key), c.isBoolean) << c.key;
        EXPECT_EQ(t.isNil(c.key), c.isNil) << c.key;
        EXPECT_EQ(list.isNil(c.index), c.isNil) << c.index;
        EXPECT_EQ(t.isTable(key), c.isTable) << c.key;
        EXPECT_EQ(list.isTable(c.index), c.isTable) << c.index;
        EXPECT_EQ(lua.top(), top) << c.key;
    }
    // the number the getter converted stays a number in the table
    EXPECT_EQ(eval(lua, "return type(t.num)"), "number");
    // a string with a NUL byte is read up to it
    run(lua, "t.nul = 'ab\\0cd'");
    EXPECT_STREQ(t.getString("nul").c_str(), "ab");
}

TEST(LuaTableTest, SettersAndKeyKinds)
{
    lua::LuaState lua;
    lua::LuaTable t(&lua);
    // The global and the handle refer to one table, so the expressions below see what the setters
    // write afterwards.
    lua.globals()->setTable("t", t);
    lua::LuaTable other(&lua);
    other.setNumber("inner", 1);
    lua::LuaTable unbound;
    // Measured once before the setters; the check after remove covers them all together.
    int top = lua.top();

    t.setNumber("n", 1.5f);
    t.setNumber(lang::String("ns"), 2);
    t.setNumber(3, 3);
    t.setBoolean("b", true);
    t.setBoolean(4, false);
    t.setString("s", "text");
    t.setString("s2", lang::String("more"));
    t.setString(lang::String("s3"), "third");
    t.setString(5, lang::String("five"));
    t.setTable("tab", other);
    // The pointer form stores the same table as the reference form above. The rawequal row below
    // proves that neither makes a copy.
    t.setTable(6, &other);
    // Stored first and then overwritten, so the nil seen later shows an entry erased by a null
    // pointer, and in "gone2" by an unbound handle.
    t.setTable("gone", other);
    t.setTable("gone", nullptr);
    t.setTable("gone2", other);
    t.setTable("gone2", unbound);
    t.setNumber("removed", 1);
    t.remove("removed");
    EXPECT_EQ(lua.top(), top);

    struct Case
    {
        const char* expression;
        const char* expected;
    };
    // The key 3 and the key '3' are different entries in Lua, hence "3" for one and "nil" for the
    // other. The sum is 1 + 1, as both paths reach the same inner table.
    const Case cases[] = {
        {"return t.n", "1.5"},
        {"return t.ns", "2"},
        {"return t[3]", "3"},
        {"return t['3']", "nil"},
        {"return t.b", "true"},
        {"return t[4]", "false"},
        {"return t.s .. t.s2 .. t.s3 .. t[5]", "textmorethirdfive"},
        {"return t.tab.inner + t[6].inner", "2"},
        {"return rawequal(t.tab, t[6])", "true"},
        {"return t.gone", "nil"},
        {"return t.gone2", "nil"},
        {"return t.removed", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(lua, c.expression), c.expected) << c.expression;
    // The getters keep the same distinction: a C string key is looked up as a string even when it
    // is a numeral.
    EXPECT_FALSE(t.isNumber("3"));
    EXPECT_TRUE(t.isNumber(3));

    // raw access: metatables are not consulted
    run(lua, "setmetatable(t, {__index = function() return 99 end, __newindex = function() error('no') end})");
    // A lookup through __index would give 99 here and not nil.
    EXPECT_TRUE(t.isNil("missing"));
    // The key is still absent, the one case in which an ordinary assignment would call __newindex
    // and raise its error.
    t.setNumber("raw", 7);
    EXPECT_EQ(t.getNumber("raw"), 7);

    // pushMember leaves exactly the value
    t.pushMember("raw");
    // An absent entry still pushes one value, nil, so the three calls leave exactly three slots:
    // 7, nil, 3.
    t.pushMember(lang::String("missing"));
    t.pushMember(3);
    EXPECT_EQ(lua.top(), top + 3);
    EXPECT_EQ(lua.toNumber(-3), 7);
    EXPECT_TRUE(lua.isNil(-2));
    EXPECT_EQ(lua.toNumber(-1), 3);
    lua.setTop(top);
}

TEST(LuaTableTest, GetTableFailures)
{
    lua::LuaState lua;
    run(lua, "t = {sub = {x = 1}, n = 5, [7] = 'seven'}");
    lua::LuaTable t = lua.globals()->getTable("t");
    EXPECT_EQ(t.getTable("sub").getNumber("x"), 1);
    struct Case
    {
        std::function<void()> get;
        const char* expected;
    };
    // The message gives the key and the type actually found. The key "{0}" looks like a
    // placeholder and has to come out unchanged, so it may not be expanded a second time.
    const Case cases[] = {
        {[&] { t.getTable("missing"); }, "Tried to get value missing from table, but type was NIL instead of TABLE"},
        {[&] { t.getTable(lang::String("n")); }, "Tried to get value n from table, but type was NUMBER instead of TABLE"},
        {[&] { t.getTable(7); }, "Tried to get value 7 from table, but type was STRING instead of TABLE"},
        {[&] { t.getTable("{0}"); }, "Tried to get value {0} from table, but type was NIL instead of TABLE"},
    };
    // A value below the failing calls: the top must stay at 1, which shows both a leftover and a
    // pop too many.
    lua.pushNumber(1);
    for (const Case& c : cases)
    {
        // luaMessage gives "(no exception)" when nothing is thrown, so a call that succeeds fails
        // this comparison too.
        EXPECT_EQ(luaMessage(c.get), c.expected);
        EXPECT_EQ(lua.top(), 1);
    }
}

TEST(LuaTableTest, HandlesHoldAndReleaseReferences)
{
    lua::LuaState lua;
    int base = registryTables(lua);
    // The weak entry does not keep the table alive. It serves as a probe: it turns nil once the
    // last strong reference is gone and a collection has run.
    run(lua, "t = {a = 1}\nweak = setmetatable({}, {__mode = 'v'})\nweak[1] = t\n");
    int withWeak = registryTables(lua);
    EXPECT_EQ(withWeak, base);
    {
        lua::LuaTable held = lua.globals()->getTable("t");
        EXPECT_EQ(registryTables(lua), base + 1);
        // With the global gone, the handle's registry reference is all that keeps the table
        // through the full collection.
        run(lua, "t = nil");
        lua_gc(lua.getState(), LUA_GCCOLLECT, 0);
        EXPECT_EQ(held.getNumber("a"), 1);

        lua::LuaTable copy(held);
        lua::LuaTable assigned;
        assigned = held;
        // Each bound handle owns a reference of its own: held, copy and assigned make three, with
        // different numbers for the same table.
        EXPECT_EQ(registryTables(lua), base + 3);
        EXPECT_NE(copy.getRef(), held.getRef());
        // Assigning a handle to itself must not release its reference before taking the new one,
        // or the table would be lost.
        assigned = assigned;
        EXPECT_TRUE(assigned.isBound());
        EXPECT_EQ(assigned.getNumber("a"), 1);
        {
            lua::LuaTable source = held;
            // The old reference of copy is given up for a new one. As source ends with this block,
            // copy must not share its reference; the count is again three.
            copy = source;
        }
        EXPECT_TRUE(copy.isBound());
        EXPECT_EQ(copy.getNumber("a"), 1);
        EXPECT_EQ(registryTables(lua), base + 3);

        // Taking over an unbound handle releases the reference and forgets the state as well.
        assigned = lua::LuaTable();
        EXPECT_FALSE(assigned.isBound());
        EXPECT_EQ(assigned.getLuaState(), nullptr);
        EXPECT_EQ(registryTables(lua), base + 2);
    }
    // The two handles still bound, held and copy, released theirs at the end of the block. Only
    // the next collection can clear the weak entry.
    EXPECT_EQ(registryTables(lua), base);
    lua_gc(lua.getState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(eval(lua, "return tostring(weak[1])"), "nil");

    // many handles come and go without growing the registry
    for (int i = 0; i < 1000; ++i)
    {
        // Each round takes two references to one table, so b reads what a wrote. A leak of one per
        // round would show as 1000 extra entries.
        lua::LuaTable a(&lua);
        lua::LuaTable b(a);
        a.setNumber(1, static_cast<float>(i));
        EXPECT_EQ(b.getNumber(1), i);
    }
    EXPECT_EQ(registryTables(lua), base);

    // a copy of an unbound handle keeps the state it names, with no table
    lua::LuaTable stateOnly(&lua);
    stateOnly = lua::LuaTable();
    lua::LuaTable none(nullptr);
    EXPECT_FALSE(none.isBound());
    EXPECT_EQ(none.getRef(), -1);
}

TEST(LuaTableTest, UnboundHandlesReadAsEmpty)
{
    // Bound to no state, so the reads have to answer with their defaults without an interpreter.
    // Writing and pushing cannot do so and throw.
    lua::LuaTable t;
    EXPECT_FALSE(t.isBound());
    EXPECT_TRUE(t.isNil("x"));
    EXPECT_FALSE(t.getBoolean("x"));
    EXPECT_EQ(t.getNumber(1), 0);
    EXPECT_TRUE(t.getString("x").isEmpty());
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(luaMessage([&] { t.setNumber("x", 1); }),
              "Tried to set value x in a table handle that refers to no table");
    EXPECT_EQ(luaMessage([&] { t.getTable("x"); }),
              "Tried to get value x from table, but type was NIL instead of TABLE");
    EXPECT_EQ(luaMessage([&] { t.pushMember(2); }),
              "Tried to push value 2 of a table handle that refers to no table");
    Recorder r;
    t.traverse(r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"traversal", "done"}));
}

TEST(LuaTableTest, SizeAndTraverse)
{
    lua::LuaState lua;
    // Covers the key forms a visitor can meet. The key 2.9 is reported cut to 2, next to the real
    // entry 2, so one position may appear twice. The globals under _G contain t itself.
    run(lua, "t = {name = 'n', num = 2.5, flag = false, _G = _G, f = print,\n"
             "     [1] = 'one', [2] = 7, [-3] = true, [2.9] = 'trunc', [1e30] = 'huge',\n"
             "     sub = {x = 1, [1] = {}}}");
    lua::LuaTable t = lua.globals()->getTable("t");
    int top = lua.top();
    // Counts entries of this level only: sub is one, and the function and _G count although the
    // traversal passes them over.
    EXPECT_EQ(t.size(), 11);
    Recorder r;
    t.traverse(r);
    EXPECT_EQ(lua.top(), top);
    const std::vector<std::string>& e = r.events;
    EXPECT_EQ(e.front(), "traversal");
    EXPECT_EQ(e.back(), "done");
    EXPECT_TRUE(contains(e, "name=s:n"));
    EXPECT_TRUE(contains(e, "num=n:2.500000"));
    EXPECT_TRUE(contains(e, "flag=b:false"));
    EXPECT_TRUE(contains(e, "[1]=s:one"));
    EXPECT_TRUE(contains(e, "[2]=n:7.000000"));
    EXPECT_TRUE(contains(e, "[2]=s:trunc"));
    EXPECT_TRUE(contains(e, "(null)=b:true"));   // a negative key: name forms without a name
    EXPECT_TRUE(contains(e, "(null)=s:huge"));   // so is a key beyond the int range
    EXPECT_TRUE(contains(e, "begin sub"));
    EXPECT_TRUE(contains(e, "x=n:1.000000"));
    // The table at sub[1] has a number for its key; beginTable has no form for that, so the name
    // is null.
    EXPECT_TRUE(contains(e, "begin (null)"));
    EXPECT_FALSE(contains(e, "begin _G"));
    // name, num, flag, [1], [2], [-3], [2.9], [1e30], the two begin/end pairs, x; no function, no _G
    EXPECT_EQ(e.size(), 2u + 8u + 4u + 1u);

    // A boolean key has neither a name nor a position, so the traversal throws. The message says
    // -2 because the key lies below its value during the walk.
    run(lua, "bad = {[true] = 1}");
    lua::LuaTable bad = lua.globals()->getTable("bad");
    Recorder r2;
    EXPECT_EQ(luaMessage([&] { bad.traverse(r2); }),
              "Excepted type NUMBER at stack position -2 but found BOOLEAN (call stack not available)");
    EXPECT_EQ(lua.top(), top);

    // size counts "_G" like any entry
    lua::LuaTable withG(&lua);
    withG.setTable("_G", lua.globals());
    EXPECT_EQ(withG.size(), 1);
}

TEST(LuaTableTest, GlobalsAndStackPushes)
{
    lua::LuaState lua;
    lua.globals()->setNumber("answer", 42);
    EXPECT_EQ(eval(lua, "return answer"), "42");
    lua.pushString(lang::String("ab\0cd", 5));
    EXPECT_STREQ(lua.toString(-1), "ab");
    lang::String longText(std::string(300, 'x').c_str());
    lua.pushString(longText);
    // The length is asked from the interpreter, so a long string cut short on its way would show.
    EXPECT_EQ(lua_objlen(lua.getState(), -1), 300u);
    // A null pointer and an unbound handle both push nil and not nothing, so the number of slots
    // pushed stays one.
    lua::LuaState::pushTable(lua.getState(), nullptr);
    EXPECT_TRUE(lua.isNil(-1));
    lua::LuaTable unbound;
    lua::LuaState::pushTable(lua.getState(), &unbound);
    EXPECT_TRUE(lua.isNil(-1));
    lua::LuaState::pushTable(lua.getState(), lua.globals());
    // Raw equality with the pseudo-index proves that the globals table itself was pushed, not a
    // copy.
    EXPECT_TRUE(lua.rawEqual(-1, LUA_GLOBALSINDEX));
    lua.setTop(0);
}
