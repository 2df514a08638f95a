/*
 * Exposes web views to Lua scripts as light userdata with methods. The constructor registers the
 * metatable, the global module table and, in the registry, the interface that serves this
 * interpreter. WebView.new creates a view with its Lua observer and enters both in a map shared by
 * all interfaces; that entry is what makes the script value usable. Each method first passes its
 * argument through checkView, then runs C++ work that may throw inside guarded, which turns the
 * exception into a script error. Deleting a view, or the interface that owns it, removes the entry
 * before the view is destroyed.
 */
#include "pf/WebViewLuaInterface.h"
#include "lang/Math.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaStackRestore.h"
#include "pf/WebView.h"
#include "pf/WebViewLuaObserver.h"
#include <cstdio>
#include <exception>
#include <memory>

namespace lua
{

const char* const WebViewLuaInterface::s_tableName = "WebView";
const char* const WebViewLuaInterface::s_metaTableName = "pelmo.webview";
WebViewLuaInterface* WebViewLuaInterface::s_instance = nullptr;

namespace
{

const char* const s_ownerKey = "pelmo.webview.module";

/**
 * Runs a module function's body; a C++ failure becomes a script error with
 * its message (raised after the handler, so nothing of it is skipped).
 */
template <class Body>
int guarded(lua_State* state, Body body)
{
    // The text is copied here because the caught exception is gone once its handler ends. A
    // message longer than 511 characters is cut.
    char message[512];
    try
    {
        return body();
    }
    catch (const lang::Throwable& error)
    {
        std::snprintf(message, sizeof(message), "%s", error.getMessage().format().c_str());
    }
    catch (const std::exception& error)
    {
        std::snprintf(message, sizeof(message), "%s", error.what());
    }
    // luaL_error does not return, so code after a call of guarded runs only when the body
    // succeeded. The "%s" keeps percent signs in the message from being read as a format.
    return luaL_error(state, "%s", message);
}

/** A string or number argument as text; anything else gives "". */
lang::String stringArg(lua_State* state, int index)
{
    // lua_isstring also accepts numbers, so 12 arrives as "12", while nil or a missing argument
    // gives "".
    if (!lua_isstring(state, index))
        return lang::String();
    // Lua strings may contain zero bytes, so the length is taken along instead of relying on the
    // terminator.
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return lang::String(text, static_cast<int>(length));
}

} // namespace

// Shared by all interfaces, so whoever walks it must compare the owner. The keys are looked up by
// address, which lets checkView test a pointer before anything reads through it.
std::map<pf::WebView*, WebViewLuaInterface::Entry>& WebViewLuaInterface::views()
{
    static std::map<pf::WebView*, Entry> s_views;
    return s_views;
}

WebViewLuaInterface::WebViewLuaInterface(LuaState* state) :
    LuaObject(state),
    m_luaState(state)
{
    static const luaL_Reg methods[] =
    {
        {"delete", &WebViewLuaInterface::deleteView},
        {"show", &WebViewLuaInterface::show},
        {"hide", &WebViewLuaInterface::hide},
        {"reloadPage", &WebViewLuaInterface::reloadPage},
        {"loadPage", &WebViewLuaInterface::loadPage},
        {"setOnLinkClickedCallback", &WebViewLuaInterface::setOnLinkClickedCallback},
        {"setOnPageLoadedCallback", &WebViewLuaInterface::setOnPageLoadedCallback},
        {"allowCallsFromJavaScript", &WebViewLuaInterface::allowCallsFromJavaScript},
        {"executeJavaScript", &WebViewLuaInterface::executeJavaScript},
        {nullptr, nullptr},
    };
    lua_State* L = state->getState();
    LuaState::checkStack(L, 6);
    int top = lua_gettop(L);
    // The table is left on the stack whether it is new or was registered before. It then becomes
    // its own __index, which is how view:show() finds the function.
    luaL_newmetatable(L, s_metaTableName);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, methods);

    // WebView.new carries this interface as its upvalue.
    lua_getfield(L, LUA_GLOBALSINDEX, s_tableName);
    // An existing global table is extended, so what scripts have put into it stays; a value of
    // another type is replaced.
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, s_tableName);
    }
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &WebViewLuaInterface::newView, 1);
    lua_setfield(L, -2, "new");
    // These are the answers a link callback may return. The observer reads them with lua_tonumber,
    // so "2" and 2 mean the same.
    lua_pushstring(L, "0");
    lua_setfield(L, -2, "DONT_LOAD_PAGE");
    lua_pushstring(L, "1");
    lua_setfield(L, -2, "LOAD_PAGE_INTO_WEBVIEW");
    lua_pushstring(L, "2");
    lua_setfield(L, -2, "LOAD_PAGE_INTO_EXTERNAL_BROWSER");
    // Which interface serves this interpreter: views are accepted only by
    // the interpreter whose module made them.
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, s_ownerKey);
    lua_settop(L, top);
    s_instance = this;
}

WebViewLuaInterface::~WebViewLuaInterface()
{
    // Views this module made would report into an interpreter that may be
    // gone: they go with it. Their callback references die with the
    // interpreter's registry.
    std::map<pf::WebView*, Entry>& all = views();
    for (auto it = all.begin(); it != all.end();)
    {
        if (it->second.owner == this)
        {
            // The key is saved and the entry erased first, because destroy may delete the view.
            // Inside a report destroy only marks it, and the -1 values then keep later reports
            // from looking up callbacks in this interpreter.
            pf::WebView* view = it->first;
            it = all.erase(it);
            view->setPageLoadedCallback(-1);
            view->setLinkClickedCallback(-1);
            view->destroy(true);
        }
        else
        {
            ++it;
        }
    }
    // A later interface may have taken the place over, and it must not be cleared then.
    if (s_instance == this)
        s_instance = nullptr;
}

int WebViewLuaInterface::viewCount() const
{
    int count = 0;
    for (const auto& entry : views())
        count += entry.second.owner == this ? 1 : 0;
    return count;
}

pf::WebView* WebViewLuaInterface::checkView(lua_State* state, int index)
{
    // This compares metatables only, and light userdata all share one, so any such value can pass.
    // The map lookup below is what proves the address to be a view.
    void* value = luaL_checkudata(state, index, s_metaTableName);
    pf::WebView* view = static_cast<pf::WebView*>(value);
    bool live = false;
    if (lua_type(state, index) == LUA_TLIGHTUSERDATA)
    {
        auto it = views().find(view);
        if (it != views().end())
        {
            luaL_checkstack(state, 1, "web view check");
            lua_getfield(state, LUA_REGISTRYINDEX, s_ownerKey);
            // A view made by another interpreter is found in the map, but its owner differs from
            // the interface in this registry, so it is refused.
            live = lua_touserdata(state, -1) == it->second.owner;
            lua_pop(state, 1);
        }
    }
    // luaL_argerror does not return, so only a live view gets past this point.
    if (!live)
        luaL_argerror(state, index, "live web view expected");
    return view;
}

int WebViewLuaInterface::newView(lua_State* state)
{
    WebViewLuaInterface* self = static_cast<WebViewLuaInterface*>(lua_touserdata(state, lua_upvalueindex(1)));
    // Through the defined conversion: NaN gives 0, values beyond int its ends.
    const int x = lang::Math::toInt32(lua_tonumber(state, 1));
    const int y = lang::Math::toInt32(lua_tonumber(state, 2));
    const int width = lang::Math::toInt32(lua_tonumber(state, 3));
    const int height = lang::Math::toInt32(lua_tonumber(state, 4));
    pf::WebView* created = nullptr;
    int pushed = guarded(state, [&]() -> int {
        // The smart pointers hold both objects until the map entry exists, so a throw on the way,
        // for instance from the map, deletes them. The two releases after the entry cannot throw.
        std::unique_ptr<pf::WebView> view(new pf::WebView(x, y, width, height));
        // The observer gets the interface's own state, not the calling one, which may be a
        // coroutine collected before a report arrives.
        std::unique_ptr<WebViewLuaObserver> observer(
            new WebViewLuaObserver(view.get(), self->m_luaState->getState()));
        view->setObserver(observer.get());
        views()[view.get()] = Entry{self, observer.get()};
        observer.release();
        created = view.release();
        return 1;
    });
    LuaState::checkStack(state, 2);
    // Only reached after success, so created is not null. lua_setmetatable pops the table and
    // leaves the userdata on top as the one result that pushed announces.
    lua_pushlightuserdata(state, created);
    luaL_getmetatable(state, s_metaTableName);
    lua_setmetatable(state, -2);
    return pushed;
}

// Frees both registry slots and then sets them to -1. Lua may hand a freed slot to another value,
// so a report still to come must not find the old number.
void WebViewLuaInterface::forgetCallbacks(lua_State* state, pf::WebView* view)
{
    if (view->getPageLoadedCallback() != -1)
        luaL_unref(state, LUA_REGISTRYINDEX, view->getPageLoadedCallback());
    if (view->getLinkClickedCallback() != -1)
        luaL_unref(state, LUA_REGISTRYINDEX, view->getLinkClickedCallback());
    view->setPageLoadedCallback(-1);
    view->setLinkClickedCallback(-1);
}

int WebViewLuaInterface::deleteView(lua_State* state)
{
    pf::WebView* view = checkView(state, 1);
    forgetCallbacks(state, view);
    // From here on checkView refuses the value, even while the view itself waits for a running
    // report to end.
    views().erase(view);
    // Inside one of the view's own reports this only marks it.
    view->destroy(true);
    return 0;
}

int WebViewLuaInterface::show(lua_State* state)
{
    // checkView raises its own script error, so it stands outside guarded, which only translates
    // C++ exceptions.
    pf::WebView* view = checkView(state, 1);
    return guarded(state, [&]() -> int { view->show(); return 0; });
}

int WebViewLuaInterface::hide(lua_State* state)
{
    pf::WebView* view = checkView(state, 1);
    return guarded(state, [&]() -> int { view->hide(); return 0; });
}

int WebViewLuaInterface::reloadPage(lua_State* state)
{
    pf::WebView* view = checkView(state, 1);
    return guarded(state, [&]() -> int { view->reload(); return 0; });
}

int WebViewLuaInterface::loadPage(lua_State* state)
{
    pf::WebView* view = checkView(state, 1);
    lang::String url = stringArg(state, 2);
    return guarded(state, [&]() -> int { view->loadUrl(url); return 0; });
}

void WebViewLuaInterface::setCallback(lua_State* state, bool link)
{
    pf::WebView* view = checkView(state, 1);
    int old = link ? view->getLinkClickedCallback() : view->getPageLoadedCallback();
    int ref = -1;
    // Anything but a function, nil included, leaves ref at -1 and so removes the callback.
    if (lua_isfunction(state, 2))
    {
        // luaL_ref pops the value it stores, so it is given a copy. The new reference is made
        // before the old one is freed; should luaL_ref fail, the old callback is still in place.
        lua_pushvalue(state, 2);
        ref = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    if (old != -1)
        luaL_unref(state, LUA_REGISTRYINDEX, old);
    if (link)
        view->setLinkClickedCallback(ref);
    else
        view->setPageLoadedCallback(ref);
}

int WebViewLuaInterface::setOnLinkClickedCallback(lua_State* state)
{
    setCallback(state, true);
    return 0;
}

int WebViewLuaInterface::setOnPageLoadedCallback(lua_State* state)
{
    setCallback(state, false);
    return 0;
}

int WebViewLuaInterface::allowCallsFromJavaScript(lua_State* state)
{
    pf::WebView* view = checkView(state, 1);
    // The index operator would insert an empty entry for an unknown view, but checkView has just
    // found this one in the map.
    views()[view].observer->setAllowedPath(stringArg(state, 2));
    return 0;
}

int WebViewLuaInterface::executeJavaScript(lua_State* state)
{
    pf::WebView* view = checkView(state, 1);
    lang::String code = stringArg(state, 2);
    lang::String result;
    int pushed = guarded(state, [&]() -> int {
        // The view returns a string the caller must delete, which the smart pointer does even when
        // the copy throws.
        std::unique_ptr<lang::String> text(view->executeJavaScript(code));
        result = *text;
        return 1;
    });
    LuaState::pushString(state, result);
    return pushed;
}

} // lua
