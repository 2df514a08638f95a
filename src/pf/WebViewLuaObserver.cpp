/*
 * Carries a web view's reports into Lua. Load and link reports call the functions whose registry
 * references the view holds. A page's own call arrives as text such as name(a,b), is split into a
 * name and string arguments, and is looked up only in the table that the allowed path names.
 * Script calls run in protected mode with errors printed, and each report puts the stack top back
 * to where it was.
 */
#include "pf/WebViewLuaObserver.h"
#include "lang/Debug.h"
#include "lang/Math.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "pf/Report.h"
#include "pf/WebView.h"
#include <exception>

namespace lua
{

namespace
{

// Tables a page must never reach, even when the scripts put one in the allowed path.
const char* const s_forbiddenTables[] =
{
    "os", "io", "package", "debug", "string", "table", "math", "coroutine", "_G",
};

/** Calls the function below nargs arguments in protected mode; false after an error (printed). */
bool protectedCall(lua_State* state, int nargs, int nresults)
{
    return pf::Report::guarded("WebView Lua", "unknown exception in a script call",
                               [=] { LuaState::protectedCall(state, nargs, nresults); });
}

/** Removes one leading and one trailing quotation mark, each on its own. */
lang::String unquote(const lang::String& text)
{
    int begin = 0;
    int end = text.length();
    // Each end is tested alone, so 'abc and 'abc' both give abc. For a lone quotation mark the
    // first step makes begin equal to end, and the second then leaves it alone, giving an empty
    // text.
    if (end > begin && (text[begin] == '\'' || text[begin] == '"'))
        ++begin;
    if (end > begin && (text[end - 1] == '\'' || text[end - 1] == '"'))
        --end;
    return text.substring(begin, end);
}

/** True when the table on top of the stack is one a page must not reach. */
bool isForbidden(lua_State* state)
{
    // Tables are compared by identity, not by name, so a library table stored under another name
    // is recognised too.
    if (lua_rawequal(state, -1, LUA_GLOBALSINDEX))
        return true;
    // The interpreter's record of loaded modules is consulted as well, because scripts may have
    // replaced or cleared the global of that name.
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    for (const char* name : s_forbiddenTables)
    {
        bool same = false;
        lua_pushstring(state, name);
        lua_rawget(state, LUA_GLOBALSINDEX);
        // The stack holds the candidate, the loaded table and the value just read, so -3 is the
        // candidate here and in the second comparison.
        same = lua_rawequal(state, -1, -3) != 0;
        lua_pop(state, 1);
        if (!same && lua_istable(state, -1))
        {
            lua_pushstring(state, name);
            lua_rawget(state, -2);
            same = lua_rawequal(state, -1, -3) != 0;
            lua_pop(state, 1);
        }
        if (same)
        {
            lua_pop(state, 1);
            return true;
        }
    }
    lua_pop(state, 1);
    return false;
}

} // namespace

WebViewLuaObserver::WebViewLuaObserver(pf::WebView* view, lua_State* state) :
    m_view(view),
    m_state(state)
{
}

WebViewLuaObserver::~WebViewLuaObserver()
{
}

void WebViewLuaObserver::onUrlLoadCompleted(bool success, const lang::String& url, pf::WebView* view)
{
    if (view == nullptr || view->getPageLoadedCallback() == -1)
        return;
    int top = lua_gettop(m_state);
    // One slot for the function and three for its arguments.
    if (lua_checkstack(m_state, 4))
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, view->getPageLoadedCallback());
        lua_pushlightuserdata(m_state, view);
        lua_pushboolean(m_state, success ? 1 : 0);
        LuaState::pushString(m_state, url);
        protectedCall(m_state, 3, 0);
    }
    lua_settop(m_state, top);
}

int WebViewLuaObserver::onLinkClicked(const lang::String& url, pf::WebView* view)
{
    if (view == nullptr || view->getLinkClickedCallback() == -1)
        return 1;
    int top = lua_gettop(m_state);
    // This default stands when there is no stack space, the call fails or its answer is unknown,
    // so the page then loads in the web view.
    int result = 1;
    if (lua_checkstack(m_state, 4))
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, view->getLinkClickedCallback());
        lua_pushlightuserdata(m_state, view);
        // The callback sees at most MAX_LINK_BYTES bytes; a longer address is cut.
        int length = url.length() < MAX_LINK_BYTES ? url.length() : MAX_LINK_BYTES;
        lua_pushlstring(m_state, url.c_str(), static_cast<size_t>(length));
        if (protectedCall(m_state, 2, 1))
        {
            // The module's constants are numeric strings; nil reads as 0.
            const int code = lang::Math::toInt32(lua_tonumber(m_state, -1));
            // An answer of "2" gives 2, while "7" is printed as unknown and the result stays 1.
            if (code == 0 || code == 1 || code == 2)
                result = code;
            else
                lang::Debug::printf("WebView Lua: unknown return code from onLinkClicked()\n");
        }
    }
    lua_settop(m_state, top);
    return result;
}

WebViewLuaObserver::CallDescription WebViewLuaObserver::parseCall(const lang::String& text)
{
    CallDescription call;
    int open = text.indexOf('(');
    if (open < 0)
        return call;
    int close = text.indexOf(')', open + 1);
    // The first closing parenthesis must also be the last character, so f(a); and f(')') are both
    // refused.
    if (close < 0 || close != text.length() - 1)
        return call;
    call.valid = true;
    call.name = text.substring(0, open);
    // For add('a', 2) the name is add and the parts are 'a' and 2 with a leading space, which
    // become the strings a and 2. Quotation marks do not protect a comma: f('a,b') gives a and b.
    lang::Array<lang::String> parts = text.substring(open + 1, close).split(lang::String(","));
    // Empty parentheses mean no arguments, not one empty argument.
    if (parts.size() == 1 && parts[0].length() == 0)
        return call;
    for (int i = 0; i < parts.size(); ++i)
        call.arguments.add(unquote(parts[i].trim()));
    return call;
}

// Walks the path from the globals and leaves the table it ends at on top. On false, values may
// remain on the stack, and the caller's lua_settop removes them.
bool WebViewLuaObserver::pushAllowedTable()
{
    lang::Array<lang::String> parts = m_allowedPath.split(lang::String("."));
    lua_pushvalue(m_state, LUA_GLOBALSINDEX);
    bool named = false;
    for (int i = 0; i < parts.size(); ++i)
    {
        if (parts[i].length() == 0)
            continue;
        named = true;
        LuaState::pushString(m_state, parts[i]);
        // The raw read replaces the key by its value without running an __index metamethod;
        // removing the parent then keeps one table on the stack per step.
        lua_rawget(m_state, -2);
        lua_remove(m_state, -2);
        if (!lua_istable(m_state, -1))
            return false;
    }
    // A path such as "." has only empty parts, so the globals themselves would still be on top
    // here.
    if (!named)
    {
        lang::Debug::printf("WebView Lua: refused call, no table allowed\n");
        return false;
    }
    if (isForbidden(m_state))
    {
        lang::Debug::printf("WebView Lua: refused call into a protected table\n");
        return false;
    }
    return true;
}

void WebViewLuaObserver::callLuaFunction(const lang::String& text)
{
    // Without an allowed path a page's call is dropped silently, before its text is even parsed.
    if (m_allowedPath.length() == 0)
        return;
    CallDescription call = parseCall(text);
    if (!call.valid)
        return;
    int top = lua_gettop(m_state);
    if (lua_checkstack(m_state, 6) && pushAllowedTable())
    {
        LuaState::pushString(m_state, call.name);
        // Also a raw read, so only functions stored directly in the table are found, not inherited
        // ones.
        lua_rawget(m_state, -2);
        // Whatever the name holds is called, so that a missing function
        // prints the interpreter's "attempt to call a nil value".
        if (!lua_checkstack(m_state, call.arguments.size() + 1))
        {
            lang::Debug::printf("WebView Lua: refused call with too many arguments\n");
        }
        else
        {
            // Arguments go above the function in page order, and each is a string, whatever it
            // looked like in the page's text.
            for (int i = 0; i < call.arguments.size(); ++i)
                LuaState::pushString(m_state, call.arguments[i]);
            protectedCall(m_state, call.arguments.size(), 0);
        }
    }
    // Clears the allowed table and whatever a refused lookup left behind.
    lua_settop(m_state, top);
}

} // lua
