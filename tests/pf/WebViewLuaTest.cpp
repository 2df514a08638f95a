// The script module's checks and the page-call path, without a Java VM:
// no web view can be made here, so the observer runs with no view.

#include "pf/WebViewLuaInterface.h"
#include "pf/WebViewLuaObserver.h"
#include "support/DebugLines.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Drives the page-call observer and the script module against real interpreters, with a null view
// in the observer throughout. The observer tests run a script that builds tables, set the allowed
// path, hand over a call text and then read a `log` global or the printed lines to see what
// happened. A refused call shows as an empty `log`, so `log` has to be cleared before each call.
// Script errors leave `run` as lua::LuaException, which `errorOf` turns into text.
void run(lua::LuaState& lua, const std::string& code)
{
    lua.compile(code.data(), static_cast<int>(code.size()), "test", nullptr);
}

// Leaves the stack as it was. Numbers count as strings here and are converted; nil, tables and
// functions give "(none)", which keeps an unset global apart from an empty one.
std::string global(lua::LuaState& lua, const char* name)
{
    lua_State* L = lua.getState();
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    // Copied before the pop, since Lua guarantees the pointer only while the value is on the
    // stack.
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
    lua_pop(L, 1);
    return text;
}

/** The script error of running code, or "(no error)". */
std::string errorOf(lua::LuaState& lua, const std::string& code)
{
    try
    {
        run(lua, code);
    }
    catch (const lua::LuaException& e)
    {
        return e.getMessage().format().c_str();
    }
    return "(no error)";
}

// The name is kept as written, blanks included, while arguments are split at commas, trimmed and
// stripped of quotes, which need not match: ` f (a,,"b')` gives " f " and "a", "", "b". Text after
// the first closing parenthesis refuses the call, even when another one ends it.
TEST(WebViewLuaObserverTest, ParsesCalls)
{
    struct Case
    {
        const char* text;
        // Not to be inferred from the name: "(x)" is valid with an empty name, just as refused
        // texts have one.
        bool valid;
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] =
    {
        {"award( 'gold' , 3)", true, "award", {"gold", "3"}},
        {"award()", true, "award", {}},
        {"award('gold'); x", false, "", {}},
        {"award", false, "", {}},
        {"award(", false, "", {}},
        {"a(b)c)", false, "", {}},
        {"(x)", true, "", {"x"}},
        {" f (a,,\"b')", true, " f ", {"a", "", "b"}},
        {"f(')", true, "f", {""}},
        {"f( )", true, "f", {""}},
    };
    for (const Case& c : cases)
    {
        lua::WebViewLuaObserver::CallDescription call = lua::WebViewLuaObserver::parseCall(c.text);
        EXPECT_EQ(c.valid, call.valid) << c.text;
        EXPECT_EQ(c.name, std::string(call.name.c_str())) << c.text;
        std::vector<std::string> arguments;
        for (int i = 0; i < call.arguments.size(); ++i)
            arguments.push_back(call.arguments[i].c_str());
        EXPECT_EQ(c.arguments, arguments) << c.text;
    }
}

// Recording functions sit in every place that must stay out of reach, so a call wrongly let
// through would leave its tag in `log` and not pass unnoticed.
TEST(WebViewLuaObserverTest, CallsOnlyFunctionsOfTheAllowedTable)
{
    lua::LuaState lua;
    // `rec` makes a function that appends its tag and its arguments joined by '|', so
    // award('gold', 3) logs "award(gold|3)". The io table is moved to game.io before the observer
    // exists, so looking through the globals would not find it as a library.
    run(lua,
        "log = ''\n"
        "local function rec(tag) return function(...) log = log .. tag .. '(' .. table.concat({...}, '|') .. ')' end end\n"
        "game = {web = {award = rec('award'), fails = function() error('boom') end}}\n"
        "game.lib = string\n"
        "game.web.meta = setmetatable({}, {__index = {f = rec('meta')}})\n"
        "setmetatable(game.web, {__index = {hidden = rec('hidden')}})\n"
        "os.record = rec('os'); string.record = rec('string'); math.record = rec('math')\n"
        "coroutine.record = rec('coroutine'); record = rec('global')\n"
        "local saved = io; io = nil; game.io = saved; saved.record = rec('io')\n");
    struct Case
    {
        const char* path;
        const char* call;
        const char* log;
    };
    const Case cases[] =
    {
        {"game.web", "award( 'gold' , 3)", "award(gold|3)"},
        {"game.web", "award()", "award()"},
        {"game..web.", "award(x)", "award(x)"},      // empty parts are skipped
        {"game.web", "award('gold'); x", ""},
        {"game.web", "award", ""},
        {"", "record()", ""},                          // calls refused
        {".", "record()", ""},                         // no non-empty part: refused like ""
        {"..", "record()", ""},
        {"_G", "record()", ""},                        // the globals table
        {"os", "record()", ""},
        {"string", "record()", ""},
        {"math", "record()", ""},
        {"coroutine", "record()", ""},
        {"game.lib", "record()", ""},                  // a library table under another name
        {"game.io", "record()", ""},                   // a library no longer in the globals
        {"game.web", "hidden()", ""},                  // raw look-up: no __index
        {"game.web.meta", "f()", ""},
        {"game.missing", "award()", ""},
        {"game.web.award", "award()", ""},             // not a table
        {"game.web", "nothing()", ""},
        {"game.web", "fails()", ""},                   // error printed, stack kept
    };
    lua_State* L = lua.getState();
    lua::WebViewLuaObserver observer(nullptr, L);
    for (const Case& c : cases)
    {
        run(lua, "log = ''");
        // One observer serves all cases, so an empty path must replace the earlier one, not leave
        // "game.web" in force.
        observer.setAllowedPath(c.path);
        int top = lua_gettop(L);
        observer.callLuaFunction(c.call);
        // Checked for refused and failing calls too: a value left behind on each call would pile
        // up in a long-lived interpreter.
        EXPECT_EQ(top, lua_gettop(L)) << c.path << " " << c.call;
        EXPECT_EQ(c.log, global(lua, "log")) << c.path << " " << c.call;
    }
}

// A failing call must return normally, keep the stack height and print one entry. Level 0 in
// error('boom', 0) stops Lua from putting a source position before the message, so "boom" follows
// the prefix directly.
TEST(WebViewLuaObserverTest, PrintsTheErrorOfAFailingPageCall)
{
    lua::LuaState lua;
    run(lua, "t = {fails = function() error('boom', 0) end, number = 5}");
    lua::WebViewLuaObserver observer(nullptr, lua.getState());
    observer.setAllowedPath("t");
    struct Case
    {
        const char* call;
        const char* printed;
    };
    const Case cases[] = {
        // the interpreter's error text after the prefix (the call stack follows it)
        {"missing()", "WebView Lua: attempt to call a nil value"},
        {"number(1)", "WebView Lua: attempt to call a number value"},
        {"fails('x')", "WebView Lua: boom"},
    };
    // Lives across the loop, so `take` has to empty it; otherwise the count of one would fail from
    // the second case on.
    testsupport::DebugLines printed({"WebView Lua: "});
    for (const Case& c : cases)
    {
        const int top = lua_gettop(lua.getState());
        observer.callLuaFunction(c.call);
        EXPECT_EQ(top, lua_gettop(lua.getState())) << c.call;
        const std::vector<std::string> lines = printed.take();
        // Ends the test on a mismatch, because the next check reads the first entry.
        ASSERT_EQ(1u, lines.size()) << c.call;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(0u, lines[0].rfind(c.printed, 0)) << c.call << ": " << lines[0];
    }
}

// The page decides how many arguments it sends, so a count too large for the Lua stack must be
// refused before the function runs. The two cases lie on either side of the limit without fixing
// its value.
TEST(WebViewLuaObserverTest, RefusesACallTheStackCannotHold)
{
    lua::LuaState lua;
    run(lua, "log = ''\n t = {f = function(...) log = tostring(select('#', ...)) end}");
    lua::WebViewLuaObserver observer(nullptr, lua.getState());
    observer.setAllowedPath("t");
    struct Case
    {
        int arguments;
        const char* log;
    };
    const Case cases[] = {{200, "200"}, {20000, ""}};
    for (const Case& c : cases)
    {
        run(lua, "log = ''");
        // Commas separate arguments, so 199 of them make 200 empty strings, which select('#', ...)
        // counts. A count of zero would wrap to a huge length in the cast.
        std::string text = "f(" + std::string(static_cast<size_t>(c.arguments - 1), ',') + ")";
        int top = lua_gettop(lua.getState());
        observer.callLuaFunction(text.c_str());
        EXPECT_EQ(top, lua_gettop(lua.getState()));
        EXPECT_EQ(c.log, global(lua, "log")) << c.arguments;
    }
}

// The second round shows that registration works again in a new interpreter after the first is
// gone. `module` is declared after `lua`, so it is destroyed first, while the interpreter still
// exists.
TEST(WebViewLuaInterfaceTest, RegistersTheModuleInEveryInterpreter)
{
    for (int i = 0; i < 2; ++i)
    {
        lua::LuaState lua;
        lua::WebViewLuaInterface module(&lua);
        EXPECT_EQ(&module, lua::WebViewLuaInterface::s_instance);
        // Joining the three constants checks their values in one go: 0, 1 and 2 become "012".
        run(lua, "c = WebView.DONT_LOAD_PAGE .. WebView.LOAD_PAGE_INTO_WEBVIEW .. WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER\n"
                 "n = type(WebView.new)");
        EXPECT_EQ("012", global(lua, "c"));
        EXPECT_EQ("function", global(lua, "n"));
    }
    EXPECT_EQ(nullptr, lua::WebViewLuaInterface::s_instance);
}

// Tells two refusals apart: a value of the wrong kind is answered with "pelmo.webview expected",
// while a light userdata that is not one of the module's views gets "live web view expected".
TEST(WebViewLuaInterfaceTest, MethodsAcceptOnlyLiveViewsTheModuleMade)
{
    lua::LuaState lua;
    lua::WebViewLuaInterface module(&lua);
    lua_State* L = lua.getState();
    // Only its address is used, as a non-null pointer that no view owns.
    static int s_other = 0;
    // A made view sets the module's metatable, which then applies to every light userdata.
    lua_pushlightuserdata(L, &s_other);
    luaL_getmetatable(L, lua::WebViewLuaInterface::s_metaTableName);
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_GLOBALSINDEX, "fake");
    // Needs no metatable of its own, as light userdata share one; so null:delete() finds the
    // method, and it is the method that must refuse the null pointer.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, LUA_GLOBALSINDEX, "null");
    struct Case
    {
        const char* code;
        const char* error;
    };
    // The getmetatable(fake) forms take the method out and call it with a table, a number or
    // nothing. Written as a method call on such a value, the look-up would fail in Lua before
    // reaching the module's check.
    const Case cases[] =
    {
        {"fake:show()", "live web view expected"},
        {"null:delete()", "pelmo.webview expected"},
        {"fake:executeJavaScript('1')", "live web view expected"},
        {"fake:setOnLinkClickedCallback(print)", "live web view expected"},
        {"fake:allowCallsFromJavaScript('game')", "live web view expected"},
        {"getmetatable(fake).show({})", "pelmo.webview expected"},
        {"getmetatable(fake).hide(1)", "pelmo.webview expected"},
        {"getmetatable(fake).loadPage()", "pelmo.webview expected"},
        {"WebView.new(0, 0, 10, 10)", "Failed to create com.pelmo.vumi.WebViewWrapper object"},
    };
    for (const Case& c : cases)
    {
        int top = lua_gettop(L);
        std::string error = errorOf(lua, c.code);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.code << ": " << error;
        EXPECT_EQ(top, lua_gettop(L)) << c.code;
    }
    // Neither the refused methods nor the failed WebView.new may leave a view counted.
    EXPECT_EQ(0, module.viewCount());
}

} // namespace
