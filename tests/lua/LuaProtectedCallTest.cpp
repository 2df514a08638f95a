// Native calls into scripts are protected calls that rethrow: native
// exceptions come out unchanged, interpreter errors as LuaException, and
// the interpreter stays sound after any number of failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "LuaTestUtil.h"
#include "io/IOException.h"
#include "lua/LuaStackRestore.h"

using luatest::callGlobal;
using luatest::eval;
using luatest::luaMessage;
using luatest::run;

namespace
{
    // Counts entries into the body of throwIO. It is shared by the tests in this file, so a test
    // that compares it with an exact number has to reset it first, as
    // InterpreterStaysSoundAfterManyFailures does.
    int s_calls = 0;

    // Throws an io::IOException naming its argument.
    int throwIO(lua_State* L)
    {
        // The lambda names int as its return type because its body ends in a throw and has no
        // return statement to deduce a type from.
        return lua::LuaState::invokeNative(L, [L]() -> int
        {
            // Counted before the throw, so a call that fails is still counted.
            ++s_calls;
            lang::throwError(io::IOException(lang::Format("Failed to open {0}", lua_tostring(L, 1))));
        });
    }

    // Throws a standard exception, without the native guard.
    int throwStd(lua_State*)
    {
        throw std::runtime_error("standard failure");
    }

    // Calls the function given as its argument from native code.
    int callBack(lua_State* L)
    {
        return lua::LuaState::invokeNative(L, [L]() -> int
        {
            // The call works on a copy of the function, so the original argument stays at position
            // 1. The one result asked for ends up on top, where the return value 1 hands it to the
            // calling script.
            lua_pushvalue(L, 1);
            lua::LuaState::protectedCall(L, 0, 1);
            return 1;
        });
    }

    // Adds its two number arguments through the wrapper of the calling
    // thread (whatever thread that is).
    int addThroughWrapper(lua_State* L)
    {
        return lua::LuaState::invokeNative(L, [L]() -> int
        {
            lua::LuaState* w = lua::LuaState::getWrapper(L);
            // Inside a coroutine L is the coroutine's own state. A wrapper that pointed at another
            // state would read positions 1 and 2 from the wrong stack, so both a missing and a
            // mismatched wrapper raise a LuaException.
            if (w == nullptr || w->getState() != L)
                lang::throwError(lua::LuaException(lang::Format("no wrapper for the running thread")));
            // Both arguments are read by positive position before the sum is pushed, so the push
            // cannot shift what is being read.
            w->pushNumber(w->toNumber(1) + w->toNumber(2));
            return 1;
        });
    }

    void registerAll(lua::LuaState& lua)
    {
        // The pair of null pointers ends the list; the loop below stops at the first entry without
        // a name.
        const luaL_Reg fns[] = {{"throwIO", throwIO}, {"throwStd", throwStd}, {"callBack", callBack},
                                {"add", addThroughWrapper}, {nullptr, nullptr}};
        for (const luaL_Reg* f = fns; f->name; ++f)
        {
            // lua_setglobal pops the function pushed here, so registration leaves the stack empty
            // and the tests can compare top() with 0.
            lua.pushCFunction(f->func);
            lua_setglobal(lua.getState(), f->name);
        }
    }

    // Googletest builds a new fixture object for each test, so each one starts with its own
    // interpreter holding the four native functions.
    struct LuaProtectedCallTest : ::testing::Test
    {
        lua::LuaState lua;
        void SetUp() override { registerAll(lua); }
    };
}

TEST_F(LuaProtectedCallTest, NativeExceptionsComeOutUnchanged)
{
    // viaIO crosses one script function before the native throw. nested crosses more: script,
    // callBack, a second protected call, the inner script function and then throwIO, so the
    // exception has to pass two native boundaries without changing its type.
    run(lua, "function viaIO(name) local x = 1; throwIO(name) end\n"
             "function viaStd() throwStd() end\n"
             "function nested() return callBack(function() throwIO('inner') end) end\n");
    struct Case
    {
        const char* function;
        const char* arg;
        const char* expected;
    };
    // The second case uses a name that looks like a format placeholder, which would change if the
    // finished message were formatted again on its way out.
    const Case cases[] = {
        {"viaIO", "level.lua", "Failed to open level.lua"},
        {"viaIO", "{0} \\ {", "Failed to open {0} \\ {"},
        {"nested", nullptr, "Failed to open inner"},
    };
    for (const Case& c : cases)
    {
        // If nothing is thrown this placeholder stays and the comparison below fails, so a call
        // that wrongly succeeds is noticed.
        std::string message = "(none)";
        try
        {
            // The function goes on the stack first and its arguments after it; call(n, 0) then
            // takes the function and n arguments and keeps no results.
            lua.globals()->pushMember(c.function);
            int n = 0;
            if (c.arg)
            {
                lua.pushString(c.arg);
                n = 1;
            }
            lua.call(n, 0);
        }
        catch (const io::IOException& e)
        {
            message = e.getMessage().format().c_str();
        }
        EXPECT_EQ(message, c.expected) << c.function;
        // A failed call must also remove the function and its arguments, or each failure would
        // leave values behind.
        EXPECT_EQ(lua.top(), 0);
    }

    std::string what;
    try
    {
        // throwStd does not go through invokeNative, yet its exception must still arrive here as
        // std::runtime_error with its text intact.
        callGlobal(lua, "viaStd");
    }
    catch (const std::runtime_error& e)
    {
        what = e.what();
    }
    EXPECT_EQ(what, "standard failure");
    EXPECT_EQ(lua.top(), 0);
}

TEST_F(LuaProtectedCallTest, ResultsAndStackBalance)
{
    run(lua, "function three() return 1, 2, 3 end");
    // A value below the calls, which takes position 1 and shows that results are placed above what
    // was already there.
    lua.pushNumber(99);
    lua.globals()->pushMember("three");
    // LUA_MULTRET keeps as many results as the function returns: 1 value below plus 3 results
    // gives a top of 4.
    lua.call(0, LUA_MULTRET);
    ASSERT_EQ(lua.top(), 4);
    EXPECT_EQ(lua.toNumber(2), 1);
    EXPECT_EQ(lua.toNumber(4), 3);
    // Drops the three results and keeps the 99, so the next call starts from a top of 1.
    lua.setTop(1);
    lua.globals()->pushMember("three");
    // Asking for one result cuts the three returned values down to the first, so position 2 holds
    // 1.
    lua.call(0, 1);
    EXPECT_EQ(lua.top(), 2);
    EXPECT_EQ(lua.toNumber(2), 1);

    {
        // The guard notes the top of 2 when it is built and brings it back when the scope ends,
        // dropping the number and the table that raised it to 4.
        lua::LuaStackRestore restore(&lua);
        lua.pushNumber(1);
        lua.newTable();
        EXPECT_EQ(lua.top(), 4);
    }
    EXPECT_EQ(lua.top(), 2);
    try
    {
        // Here the guard is built from the raw state and the scope is left by an exception:
        // toBoolean is strict and refuses a number. Unwinding runs the guard's destructor, so the
        // pushed 1 is gone as well.
        lua::LuaStackRestore restore(lua.getState());
        lua.pushNumber(1);
        lua.toBoolean(-1);
    }
    catch (const lua::LuaException&)
    {
    }
    EXPECT_EQ(lua.top(), 2);
}

TEST_F(LuaProtectedCallTest, InterpreterStaysSoundAfterManyFailures)
{
    run(lua, "function fails(i) local t = {i}; throwIO(i) end\n"
             "function scriptError(i) error('e' .. i) end\n"
             "function runtimeError() local t = nil; return t.x end\n"
             "function viaNative() return callBack(function() throwIO('n') end) end\n"
             "function depth(n) if n == 0 then return 0 end return 1 + depth(n - 1) end\n"
             "function forever(n) return 1 + forever((n or 0) + 1) end\n");
    // The counter may hold calls made by an earlier test in the same process.
    s_calls = 0;
    int failures = 0;
    for (int i = 0; i < 10000; ++i)
    {
        try
        {
            lua.globals()->pushMember("fails");
            // The script passes this number on to throwIO, where lua_tostring converts it to text
            // for the message.
            lua.pushNumber(static_cast<float>(i));
            lua.call(1, 0);
        }
        catch (const io::IOException&)
        {
            ++failures;
        }
        // An assertion rather than an expectation, so the loop stops at the first failure that
        // leaves something on the stack instead of reporting thousands of them.
        ASSERT_EQ(lua.top(), 0) << i;
    }
    EXPECT_EQ(failures, 10000);
    EXPECT_EQ(s_calls, 10000);

    // every other kind of failure, many times, mixed
    const char* kinds[] = {"scriptError", "runtimeError", "viaNative"};
    for (int i = 0; i < 3000; ++i)
    {
        // The kinds do not share one concrete type: interpreter errors arrive as LuaException and
        // viaNative gives an IOException, so the handler below catches their common base. With i %
        // 3 each kind runs 1000 times.
        bool thrown = false;
        try
        {
            callGlobal(lua, kinds[i % 3]);
        }
        catch (const lang::Throwable&)
        {
            thrown = true;
        }
        ASSERT_TRUE(thrown) << i;
        ASSERT_EQ(lua.top(), 0) << i;
    }

    // deep recursion still works, and running out of stack is an error
    lua.globals()->pushMember("depth");
    // The addition after the recursive call rules out a tail call, so each level keeps its frame:
    // 15001 calls are open when n reaches 0.
    lua.pushNumber(15000);
    lua.call(1, 1);
    EXPECT_EQ(lua.toNumber(-1), 15000);
    lua.pop(1);
    // forever has no end condition and is no tail call either, so it must run into the
    // interpreter's limit. Only part of the text is compared, because the rest depends on where
    // the limit is hit.
    std::string overflow = luaMessage([&] { callGlobal(lua, "forever"); });
    EXPECT_NE(overflow.find("stack overflow"), std::string::npos) << overflow;

    // A full collection visits what is still reachable after the failures, and the calls that
    // follow show that the interpreter can still be used.
    lua_gc(lua.getState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(eval(lua, "return depth(100)"), "100");
    // Inside a script, pcall catches the native exception and returns false and one error value,
    // hence the count of 2.
    EXPECT_EQ(eval(lua, "return select('#', pcall(throwIO, 'x'))"), "2");
    EXPECT_EQ(lua.top(), 0);
}

TEST_F(LuaProtectedCallTest, ThreadWrapperResume)
{
    run(lua, "function gen(a) local b = coroutine.yield(a + 1); return b * 2 end\n"
             "function failsInThread() local x = 1\n  error('in thread')\nend\n"
             "function throwsInThread() coroutine.yield(1); throwIO('thread file') end\n"
             "function addInThread(a) return add(a, 10) end\n");
    // The test owns each wrapper that newThread returns and deletes it once it is done with that
    // thread.
    lua::LuaState* thread = lua.newThread();
    EXPECT_EQ(lua::LuaState::getWrapper(thread->getState()), thread);
    EXPECT_EQ(thread->mainState(), &lua);
    // The thread sees the library tables of the main state through its globals.
    EXPECT_TRUE(thread->globals()->isTable("string"));

    thread->globals()->pushMember("gen");
    thread->pushNumber(1);
    // The first resume starts gen with a = 1, which yields 1 + 1 = 2.
    EXPECT_EQ(thread->resume(1), LUA_YIELD);
    EXPECT_EQ(thread->toNumber(-1), 2);
    // The yielded value has to go before the next resume, so that the 5 is the only value on the
    // stack and becomes the result of yield. gen then returns 5 * 2 = 10 with status 0.
    thread->pop(1);
    thread->pushNumber(5);
    EXPECT_EQ(thread->resume(1), 0);
    EXPECT_EQ(thread->toNumber(-1), 10);
    delete thread;

    thread = lua.newThread();
    thread->globals()->pushMember("addInThread");
    thread->pushNumber(5);
    // add looks up the wrapper of the running thread, so it reads 5 and 10 from this thread's
    // stack and gives 15.
    EXPECT_EQ(thread->resume(1), 0);
    EXPECT_EQ(thread->toNumber(-1), 15);
    delete thread;

    thread = lua.newThread();
    thread->globals()->pushMember("failsInThread");
    // The error call is on the third line of the chunk: gen takes the first, and failsInThread
    // breaks its line before error.
    EXPECT_EQ(luaMessage([&] { thread->resume(0); }), "in thread\nCall stack:\ntest(3)\n(end)\n");
    delete thread;

    thread = lua.newThread();
    thread->globals()->pushMember("throwsInThread");
    // The thread yields once before it throws, so the exception leaves a resume that continues a
    // thread, not the one that starts it.
    EXPECT_EQ(thread->resume(0), LUA_YIELD);
    std::string message;
    try
    {
        thread->resume(0);
    }
    catch (const io::IOException& e)
    {
        message = e.getMessage().format().c_str();
    }
    EXPECT_EQ(message, "Failed to open thread file");
    delete thread;

    lua_gc(lua.getState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(eval(lua, "return add(1, 2)"), "3");
}

TEST_F(LuaProtectedCallTest, NativeFunctionsInScriptCoroutines)
{
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // The first case traces both directions: add(2, 3) is yielded as 5, the next resume continues
    // with add(5, 1) = 6, and the two flags and values join to "true5true6". In the wrap case
    // add(4, 4) gives 8 and add(4, 100) gives 104.
    const Case cases[] = {
        // a native function reads its arguments from the coroutine's stack
        {"local co = coroutine.create(function(a, b) local s = add(a, b); coroutine.yield(s); return add(s, 1) end)\n"
         "local ok1, v1 = coroutine.resume(co, 2, 3)\n"
         "local ok2, v2 = coroutine.resume(co)\n"
         "return tostring(ok1) .. v1 .. tostring(ok2) .. v2",
         "true5true6"},
        {"local f = coroutine.wrap(function(a) coroutine.yield(add(a, a)); return add(a, 100) end)\n"
         "return f(4) .. ',' .. f()",
         "8,104"},
        // a native exception inside is a failed resume with its message
        {"local co = coroutine.create(function() throwIO('co.lua') end)\n"
         "local ok, msg = coroutine.resume(co)\n"
         "return tostring(ok) .. ':' .. msg .. ':' .. coroutine.status(co)",
         "false:Failed to open co.lua:dead"},
        {"local co = coroutine.create(function() error('boom') end)\n"
         "local ok, msg = coroutine.resume(co)\n"
         "return tostring(ok) .. ':' .. msg",
         "false:boom\nCall stack:\neval(1)\n(end)\n"},
        {"local co = coroutine.create(function() local t = nil; return t.x end)\n"
         "local ok, msg = coroutine.resume(co)\n"
         "return tostring(ok) .. ':' .. msg",
         "false:[string \"eval\"]:1: attempt to index local 't' (a nil value)"},
        {"local co = coroutine.create(function() end)\n"
         "coroutine.resume(co)\n"
         "return select(2, coroutine.resume(co))",
         "cannot resume dead coroutine"},
        // nested coroutines, the inner one failing natively
        {"local outer = coroutine.create(function()\n"
         "  local inner = coroutine.create(function() throwIO('inner') end)\n"
         "  local ok, msg = coroutine.resume(inner)\n"
         "  coroutine.yield(msg)\n"
         "  return add(1, 1)\n"
         "end)\n"
         "local _, a = coroutine.resume(outer)\n"
         "local _, b = coroutine.resume(outer)\n"
         "return a .. '/' .. b",
         "Failed to open inner/2"},
    };
    for (const Case& c : cases)
    {
        // The code is printed on a mismatch because the cases have no names.
        EXPECT_EQ(eval(lua, c.code), c.expected) << c.code;
        EXPECT_EQ(lua.top(), 0);
    }

    // through coroutine.wrap the native exception itself comes out
    run(lua, "wrapped = coroutine.wrap(function() throwIO('wrapped.lua') end)");
    // coroutine.resume turns a failure into false and a message, while coroutine.wrap passes it on
    // to its caller, so here the type of the exception can be checked and not just its text.
    std::string message;
    try
    {
        callGlobal(lua, "wrapped");
    }
    catch (const io::IOException& e)
    {
        message = e.getMessage().format().c_str();
    }
    EXPECT_EQ(message, "Failed to open wrapped.lua");

    // many short-lived coroutines calling natives: their wrappers go with them
    run(lua, "for i = 1, 2000 do\n"
             "  local co = coroutine.wrap(function(x) return add(x, 1) end)\n"
             "  assert(co(i) == i + 1)\n"
             "end\n"
             "collectgarbage('collect')\n");
    lua_gc(lua.getState(), LUA_GCCOLLECT, 0);
    // A native call from the main state still finds its wrapper after the coroutines have been
    // collected.
    EXPECT_EQ(eval(lua, "return add(20, 22)"), "42");
}
