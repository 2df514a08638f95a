#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "LuaTestUtil.h"

using lang::String;
using lua::LuaException;
using lua::LuaObject;
using lua::LuaState;
using lua::LuaTable;

namespace
{

using luatest::messageOf;

std::string text(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
    return buf;
}

std::string text(bool v)                        {return v ? "true" : "false";}
std::string text(const String& v)               {return v.c_str();}

// Appends the texts of the arguments, separated by "|".
template <class... A>
std::string joined(const A&... args)
{
    std::string out;
    int unused[] = {0, ((out += (out.empty() ? "" : "|") + text(args)), 0)...};
    (void)unused;
    return out;
}

template <class R> struct Canned;
template <> struct Canned<void>         {static void value(const std::string&) {}};
template <> struct Canned<bool>         {static bool value(const std::string&) {return true;}};
template <> struct Canned<float>        {static float value(const std::string& log) {return log.size() + 0.5f;}};
template <> struct Canned<String>       {static String value(const std::string& log) {return String(("r:" + log).c_str());}};

class Base :
    public LuaObject
{
public:
    explicit Base(LuaState* state) :
        LuaObject(state)
    {
    }

    std::string log;

    void fromBase(float a)                      {log = "base|" + text(a);}
};

// Binds every signature shape the system uses; each member records its
// arguments and returns a value derived from them.
class Recorder :
    public Base
{
public:
    explicit Recorder(LuaState* state) :
        Base(state)
    {
        typedef String S;
        registerMethod("s1", this, &Recorder::rec<void>);
        registerMethod("s2", this, &Recorder::rec<void, float>);
        registerMethod("s3", this, &Recorder::rec<void, float, float>);
        registerMethod("s4", this, &Recorder::rec<void, float, float, float>);
        registerMethod("s5", this, &Recorder::rec<void, float, float, float, float>);
        registerMethod("s6", this, &Recorder::rec<void, float, float, float, float, float, float, float, float, float>);
        registerMethod("s7", this, &Recorder::rec<void, float, float, float, float, float, float, float, float, bool>);
        registerMethod("s8", this, &Recorder::rec<void, bool>);
        registerMethod("s9", this, &Recorder::rec<bool>);
        registerMethod("s10", this, &Recorder::rec<float>);
        registerMethod("s11", this, &Recorder::rec<float, float>);
        registerMethod("s12", this, &Recorder::rec<S>);
        registerMethod("s13", this, &Recorder::rec<void, S>);
        registerMethod("s14", this, &Recorder::rec<void, S, S>);
        registerMethod("s15", this, &Recorder::rec<void, S, S, S>);
        registerMethod("s16", this, &Recorder::rec<void, S, float>);
        registerMethod("s17", this, &Recorder::rec<void, S, float, float>);
        registerMethod("s18", this, &Recorder::rec<void, S, float, float, float, float>);
        registerMethod("s19", this, &Recorder::rec<void, S, float, float, float, float, float, float>);
        registerMethod("s20", this, &Recorder::rec<void, S, float, float, float, float, bool>);
        registerMethod("s21", this, &Recorder::rec<void, S, bool>);
        registerMethod("s22", this, &Recorder::rec<void, S, float, bool>);
        registerMethod("s23", this, &Recorder::rec<void, S, S, bool>);
        registerMethod("s24", this, &Recorder::rec<void, S, S, float>);
        registerMethod("s25", this, &Recorder::rec<void, S, S, float, float, float, float, float, float, float>);
        registerMethod("s26", this, &Recorder::rec<void, S, S, float, float, float, float, float, float, bool, float>);
        registerMethod("s27", this,
                       &Recorder::rec<void, S, S, float, float, float, float, float, float, float, bool, bool, float>);
        registerMethod("s28", this, &Recorder::rec<void, S, float, float, float, float, float, float, bool, bool>);
        registerMethod("s29", this, &Recorder::rec<bool, S>);
        registerMethod("s30", this, &Recorder::rec<bool, S, S>);
        registerMethod("s31", this, &Recorder::rec<bool, S, float, S>);
        registerMethod("s32", this, &Recorder::rec<float, S>);
        registerMethod("s33", this, &Recorder::rec<S, S, S>);
        registerMethod("s34", this, &Recorder::rec<S, S, S, S, S>);
        registerLuaMethod("s35", this, &Recorder::stackMethod);

        registerMethod("byRef", this, &Recorder::byRef);
        registerMethod("constant", this, &Recorder::constant);
        registerMethod("fromBase", this, &Base::fromBase);
        registerMethod("fail", this, &Recorder::fail);
        registerMethod("failOther", this, &Recorder::failOther);
    }

    template <class R, class... A>
    R rec(A... args)
    {
        log = joined(args...);
        return Canned<R>::value(log);
    }

    // Sums its numeric arguments and returns the sum and the argument count.
    int stackMethod(LuaState* state)
    {
        float sum = 0;
        int n = state->top();
        for (int i = 1; i <= n; ++i)
            sum += state->toNumber(i);
        log = "stack|" + text(sum);
        state->pushNumber(sum);
        state->pushNumber(static_cast<float>(n));
        return 2;
    }

    void byRef(const String& s, float f)        {log = "ref|" + joined(s, f);}
    float constant() const                      {return 7.25f;}
    void fail(float code)                       {lang::throwError(io::IOException(lang::Format("disk {0} full", code)));}
    void failOther()                            {throw std::runtime_error("not a lang exception");}
};

class LuaObjectTest :
    public ::testing::Test
{
protected:
    LuaState state;

    // Runs script text under the chunk name "bridge", with the globals as environment.
    void run(const char* code)
    {
        state.compile(code, static_cast<int>(std::strlen(code)), "bridge", nullptr);
    }

    // Runs script text and returns the LuaException's message ("" when nothing was thrown).
    std::string failure(const char* code)
    {
        try
        {
            run(code);
        }
        catch (const LuaException& e)
        {
            return messageOf(e);
        }
        return "";
    }
};

struct ShapeCase
{
    const char* call;       // script call expression
    const char* log;        // what the member recorded
    int results;            // values the call gave the script
    const char* result;     // tostring of the first result ("nil" when none)
};

const ShapeCase s_shapes[] =
{
    {"obj.s1()", "", 0, "nil"},
    {"obj.s2(1.5)", "1.5", 0, "nil"},
    {"obj.s3(1, 2)", "1|2", 0, "nil"},
    {"obj.s4(1, 2, 3)", "1|2|3", 0, "nil"},
    {"obj.s5(1, 2, 3, 4)", "1|2|3|4", 0, "nil"},
    {"obj.s6(1, 2, 3, 4, 5, 6, 7, 8, 9)", "1|2|3|4|5|6|7|8|9", 0, "nil"},
    {"obj.s7(1, 2, 3, 4, 5, 6, 7, 8, true)", "1|2|3|4|5|6|7|8|true", 0, "nil"},
    {"obj.s8(false)", "false", 0, "nil"},
    {"obj.s9()", "", 1, "true"},
    {"obj.s10()", "", 1, "0.5"},
    {"obj.s11(-3)", "-3", 1, "2.5"},
    {"obj.s12()", "", 1, "r:"},
    {"obj.s13('a')", "a", 0, "nil"},
    {"obj.s14('a', 'b')", "a|b", 0, "nil"},
    {"obj.s15('a', 'b', 'c')", "a|b|c", 0, "nil"},
    {"obj.s16('a', 2)", "a|2", 0, "nil"},
    {"obj.s17('a', 2, 3)", "a|2|3", 0, "nil"},
    {"obj.s18('a', 2, 3, 4, 5)", "a|2|3|4|5", 0, "nil"},
    {"obj.s19('a', 2, 3, 4, 5, 6, 7)", "a|2|3|4|5|6|7", 0, "nil"},
    {"obj.s20('a', 2, 3, 4, 5, true)", "a|2|3|4|5|true", 0, "nil"},
    {"obj.s21('a', true)", "a|true", 0, "nil"},
    {"obj.s22('a', 2, false)", "a|2|false", 0, "nil"},
    {"obj.s23('a', 'b', true)", "a|b|true", 0, "nil"},
    {"obj.s24('a', 'b', 3)", "a|b|3", 0, "nil"},
    {"obj.s25('a', 'b', 3, 4, 5, 6, 7, 8, 9)", "a|b|3|4|5|6|7|8|9", 0, "nil"},
    {"obj.s26('a', 'b', 3, 4, 5, 6, 7, 8, true, 10)", "a|b|3|4|5|6|7|8|true|10", 0, "nil"},
    {"obj.s27('a', 'b', 3, 4, 5, 6, 7, 8, 9, true, false, 12)", "a|b|3|4|5|6|7|8|9|true|false|12", 0, "nil"},
    {"obj.s28('a', 2, 3, 4, 5, 6, 7, false, true)", "a|2|3|4|5|6|7|false|true", 0, "nil"},
    {"obj.s29('a')", "a", 1, "true"},
    {"obj.s30('a', 'b')", "a|b", 1, "true"},
    {"obj.s31('a', 2, 'c')", "a|2|c", 1, "true"},
    {"obj.s32('abc')", "abc", 1, "3.5"},
    {"obj.s33('a', 'b')", "a|b", 1, "r:a|b"},
    {"obj.s34('a', 'b', 'c', 'd')", "a|b|c|d", 1, "r:a|b|c|d"},
    {"obj.s35(1, 2, 4)", "stack|7", 2, "7"},
    // texts are copied up to their first NUL byte, both ways
    {"obj.s33('a\\0x', 'b')", "a|b", 1, "r:a|b"},
    // a const reference parameter, a const member, a member of a base class
    {"obj.byRef('q', 4)", "ref|q|4", 0, "nil"},
    {"obj.constant()", "-", 1, "7.25"},
    {"obj.fromBase(8)", "base|8", 0, "nil"},
    // values beyond the parameters are ignored
    {"obj.s16('a', 2, 3, 'x', {})", "a|2", 0, "nil"},
};

TEST_F(LuaObjectTest, EverySignatureShapeReceivesItsArgumentsAndGivesItsResult)
{
    Recorder obj(&state);
    state.globals()->setTable("obj", obj);
    for (const ShapeCase& c : s_shapes)
    {
        SCOPED_TRACE(c.call);
        obj.log = "-";
        std::string code = std::string("local function pack(...) return select('#', ...), ... end\n"
                                       "n, r = pack(") + c.call + ")\nr = tostring(r)";
        run(code.c_str());
        EXPECT_EQ(c.log, obj.log);
        EXPECT_EQ(c.results, state.globals()->getNumber("n"));
        EXPECT_STREQ(c.result, state.globals()->getString("r").c_str());
    }
}

struct CheckCase
{
    const char* call;
    const char* message;    // the message up to its call-stack text
};

// The strict argument checks: exact types, positions counted in the script
// call (no self argument), the first failing argument reported.
const CheckCase s_checks[] =
{
    {"obj.s16('a', '2')", "Excepted type NUMBER at stack position 2 but found STRING"},
    {"obj:s16('a', 2)", "Excepted type STRING at stack position 1 but found TABLE"},
    {"obj.s16('a')", "Excepted type NUMBER at stack position 2 but found INVALID"},
    {"obj.s16(nil, 2)", "Excepted type STRING at stack position 1 but found NIL"},
    {"obj.s16(1, 'x')", "Excepted type STRING at stack position 1 but found NUMBER"},
    {"obj.s8(nil)", "Excepted type BOOLEAN at stack position 1 but found NIL"},
    {"obj.s8(0)", "Excepted type BOOLEAN at stack position 1 but found NUMBER"},
    {"obj.s8()", "Excepted type BOOLEAN at stack position 1 but found INVALID"},
    {"obj.s2(true)", "Excepted type NUMBER at stack position 1 but found BOOLEAN"},
    {"obj.s2(print)", "Excepted type NUMBER at stack position 1 but found FUNCTION"},
    {"obj.s13(5)", "Excepted type STRING at stack position 1 but found NUMBER"},
    {"obj.s7(1, 2, 3, 4, 5, 6, 7, 8, 'true')", "Excepted type BOOLEAN at stack position 9 but found STRING"},
    {"obj.s31('a', 2, 3)", "Excepted type STRING at stack position 3 but found NUMBER"},
    {"obj.s35(1, '2')", "Excepted type NUMBER at stack position 2 but found STRING"},
};

TEST_F(LuaObjectTest, WrongOrMissingArgumentsThrowTheCheckMessageWithTheCallStack)
{
    Recorder obj(&state);
    state.globals()->setTable("obj", obj);
    for (const CheckCase& c : s_checks)
    {
        SCOPED_TRACE(c.call);
        obj.log = "-";
        std::string code = std::string("local x = 1\n") + c.call;
        std::string msg = failure(code.c_str());
        std::string head = std::string(c.message) + "\nCall stack:\nbridge(2)\n";
        EXPECT_EQ(head, msg.substr(0, head.size())) << msg;
        EXPECT_EQ("(end)\n", msg.substr(msg.size() - 6));
        EXPECT_EQ("-", obj.log) << "the member must not run";
        EXPECT_EQ(0, state.top());
    }
}

TEST_F(LuaObjectTest, FreshTableHoldsItselfTheGlobalsAndTheObject)
{
    LuaObject obj(&state);
    EXPECT_EQ(0, state.top());
    EXPECT_EQ(3, obj.size());

    obj.pushMember(0);
    EXPECT_TRUE(state.isLightUserData(-1));
    EXPECT_EQ(static_cast<void*>(&obj), lua_touserdata(state.getState(), -1));
    state.pop(1);

    state.globals()->setTable("obj", obj);
    run("same = obj.this == obj and obj.this.this == obj\n"
        "globals = obj._G == _G");
    EXPECT_TRUE(state.globals()->getBoolean("same"));
    EXPECT_TRUE(state.globals()->getBoolean("globals"));

    LuaState::pushTable(state.getState(), &obj);
    EXPECT_EQ(static_cast<void*>(&obj), LuaState::getThisPtr(state.getState(), -1));
    state.pop(1);
}

TEST_F(LuaObjectTest, LaterBindingReplacesTheEarlierOne)
{
    Recorder obj(&state);
    state.globals()->setTable("obj", obj);
    obj.registerMethod("s1", &obj, &Recorder::rec<void, float>);
    run("obj.s1(42)");
    EXPECT_EQ("42", obj.log);
    EXPECT_EQ(0, state.top());
}

TEST_F(LuaObjectTest, CallPassesArgumentsByType)
{
    LuaObject obj(&state);
    state.globals()->setTable("obj", obj);
    run("function obj.plinkCollision(...)\n"
        "    obj.n = select('#', ...)\n"
        "    obj.a, obj.b, obj.c, obj.d = ...\n"
        "    obj.ta, obj.tc = type(obj.a), type(obj.c)\n"
        "end");

    obj.call("plinkCollision", String("wood"), String("glass"), 1.5f, 2.0f);
    EXPECT_EQ(0, state.top());
    EXPECT_EQ(4, obj.getNumber("n"));
    EXPECT_STREQ("wood", obj.getString("a").c_str());
    EXPECT_STREQ("glass", obj.getString("b").c_str());
    EXPECT_EQ(1.5f, obj.getNumber("c"));
    EXPECT_EQ(2.0f, obj.getNumber("d"));
    EXPECT_STREQ("string", obj.getString("ta").c_str());
    EXPECT_STREQ("number", obj.getString("tc").c_str());

    obj.call("plinkCollision", true, "text", 3);
    EXPECT_EQ(3, obj.getNumber("n"));
    EXPECT_STREQ("boolean", obj.getString("ta").c_str());
    EXPECT_STREQ("text", obj.getString("b").c_str());
    EXPECT_EQ(3.0f, obj.getNumber("c"));

    obj.call("plinkCollision");
    EXPECT_EQ(0, obj.getNumber("n"));
    EXPECT_EQ(0, state.top());
}

TEST_F(LuaObjectTest, CallOfAMissingFunctionReportsTheInterpreterError)
{
    LuaObject obj(&state);
    try
    {
        obj.call("nothing");
        FAIL() << "no exception";
    }
    catch (const LuaException& e)
    {
        std::string msg = messageOf(e);
        EXPECT_NE(std::string::npos, msg.find("attempt to call")) << msg;
        const std::string tail = " (call stack not available)";
        ASSERT_GE(msg.size(), tail.size());
        EXPECT_EQ(tail, msg.substr(msg.size() - tail.size()));
    }
    EXPECT_EQ(0, state.top());
}

TEST_F(LuaObjectTest, ScriptErrorsOfCalledFunctionsAreLuaExceptions)
{
    LuaObject obj(&state);
    state.globals()->setTable("obj", obj);
    run("function obj.broken() local t = nil; return t.x end\n"
        "function obj.raises() error('custom failure') end");
    try
    {
        obj.call("broken");
        FAIL() << "no exception";
    }
    catch (const LuaException& e)
    {
        EXPECT_NE(std::string::npos, messageOf(e).find("attempt to index")) << messageOf(e);
    }
    try
    {
        obj.call("raises", 1.0f);
        FAIL() << "no exception";
    }
    catch (const LuaException& e)
    {
        std::string msg = messageOf(e);
        const std::string head = "custom failure\nCall stack:\nbridge(2)\n";
        EXPECT_EQ(head, msg.substr(0, head.size())) << msg;
    }
    EXPECT_EQ(0, state.top());
}

TEST_F(LuaObjectTest, ExceptionsOfBoundMethodsReachTheNativeCallerUnchanged)
{
    Recorder obj(&state);
    state.globals()->setTable("obj", obj);
    run("function obj.callFail(code) local t = {1, 2} obj.fail(code) end\n"
        "function obj.callOther() obj.failOther() end\n"
        "function obj.guarded()\n"
        "    local ok = pcall(obj.fail, 1)\n"
        "    obj.s13(ok and 'caught nothing' or 'caught')\n"
        "end");
    try
    {
        obj.call("callFail", 3);
        FAIL() << "no exception";
    }
    catch (const io::IOException& e)
    {
        EXPECT_EQ("disk 3 full", messageOf(e));
    }
    EXPECT_THROW(obj.call("callOther"), std::runtime_error);
    EXPECT_EQ(0, state.top());

    // a script's own protected call catches it, and the script goes on
    obj.call("guarded");
    EXPECT_EQ("caught", obj.log);
}

TEST_F(LuaObjectTest, InterpreterStaysSoundAfterManyExceptionsThroughBoundMethods)
{
    Recorder obj(&state);
    state.globals()->setTable("obj", obj);
    run("function obj.callFail(code) obj.fail(code) end\n"
        "function obj.deep(n) if n == 0 then return 0 end return 1 + obj.deep(n - 1) end\n"
        "function obj.check(n)\n"
        "    local t = {}\n"
        "    for i = 1, n do t[i] = {i, tostring(i)} end\n"
        "    obj.s16('deep', obj.deep(n))\n"
        "end");
    int caught = 0;
    for (int i = 0; i < 10000; ++i)
    {
        try
        {
            obj.call("callFail", static_cast<float>(i % 7));
        }
        catch (const io::IOException& e)
        {
            if (messageOf(e) == "disk " + std::to_string(i % 7) + " full")
                ++caught;
        }
    }
    EXPECT_EQ(10000, caught);
    EXPECT_EQ(0, state.top());

    // deep script recursion, a full collection, and the state still works
    obj.call("check", 15000.0f);
    EXPECT_EQ("deep|15000", obj.log);
    run("collectgarbage('collect')");
    obj.call("check", 10.0f);
    EXPECT_EQ("deep|10", obj.log);
    EXPECT_EQ(0, state.top());
}

TEST_F(LuaObjectTest, BoundMethodsWorkInCoroutinesThatScriptsCreate)
{
    Recorder obj(&state);
    state.globals()->setTable("obj", obj);
    run("co = coroutine.create(function(a)\n"
        "    obj.s16('first', a)\n"
        "    local b = coroutine.yield(obj.s35(a, 1))\n"
        "    obj.s16('second', b)\n"
        "    return obj.s12()\n"
        "end)\n"
        "ok1, sum, count = coroutine.resume(co, 5)");
    EXPECT_TRUE(state.globals()->getBoolean("ok1"));
    EXPECT_EQ(6, state.globals()->getNumber("sum"));
    EXPECT_EQ(2, state.globals()->getNumber("count"));
    run("ok2, r = coroutine.resume(co, 9)");
    EXPECT_TRUE(state.globals()->getBoolean("ok2"));
    EXPECT_STREQ("r:", state.globals()->getString("r").c_str());
    EXPECT_EQ("", obj.log);

    // a failed check inside the coroutine fails the resume, with the check's message
    run("bad = coroutine.create(function() obj.s16('a', '2') end)\n"
        "ok3, msg = coroutine.resume(bad)");
    EXPECT_FALSE(state.globals()->getBoolean("ok3"));
    std::string msg = state.globals()->getString("msg").c_str();
    EXPECT_EQ(0u, msg.find("Excepted type NUMBER at stack position 2 but found STRING")) << msg;

    // through coroutine.wrap a native exception reaches the native caller
    run("function obj.wrapped() coroutine.wrap(function() obj.fail(5) end)() end");
    try
    {
        obj.call("wrapped");
        FAIL() << "no exception";
    }
    catch (const io::IOException& e)
    {
        EXPECT_EQ("disk 5 full", messageOf(e));
    }
    run("collectgarbage('collect')");
    EXPECT_EQ(0, state.top());
}

TEST_F(LuaObjectTest, BindingAndCallingLeaveTheStackAsFound)
{
    state.pushNumber(1);
    state.pushString("keep");
    {
        Recorder obj(&state);
        EXPECT_EQ(2, state.top());
        state.globals()->setTable("obj", obj);
        run("function obj.go() obj.s16('x', 1) end");
        obj.call("go");
        EXPECT_THROW(obj.call("absent"), LuaException);
        EXPECT_THROW(run("obj.s16()"), LuaException);
        EXPECT_EQ(2, state.top());
    }
    EXPECT_STREQ("keep", state.toString(2));
}

TEST_F(LuaObjectTest, UnboundObjectRefusesCallsAndBindings)
{
    LuaObject obj(nullptr);
    EXPECT_FALSE(obj.isBound());
    EXPECT_THROW(obj.call("f"), LuaException);
    EXPECT_THROW(obj.call("f", 1.0f), LuaException);
    EXPECT_THROW(obj.registerMethod("f", &obj, &LuaObject::isBound), LuaException);
}

} // namespace
