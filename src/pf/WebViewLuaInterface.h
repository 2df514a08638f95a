#ifndef PF_WEBVIEWLUAINTERFACE_H
#define PF_WEBVIEWLUAINTERFACE_H

#include "lua/LuaObject.h"
#include <map>

struct lua_State;

namespace pf
{
class WebView;
}

namespace lua
{

class LuaState;
class WebViewLuaObserver;

/**
 * The script module "WebView": WebView.new makes a web view whose script
 * value is a light userdata with the methods of the metatable
 * "pelmo.webview". Every interpreter that gets an interface gets its own
 * registration.
 *
 * A metatable on a light userdata applies to every light userdata, so the
 * methods accept only values naming a live view this module made; any other
 * value, a deleted view included, is a script error.
 */
class WebViewLuaInterface :
    public LuaObject
{
public:
    static const char* const s_tableName;
    static const char* const s_metaTableName;
    static WebViewLuaInterface* s_instance;

    explicit WebViewLuaInterface(LuaState* state);
    ~WebViewLuaInterface() override;

    WebViewLuaInterface(const WebViewLuaInterface&) = delete;
    WebViewLuaInterface& operator=(const WebViewLuaInterface&) = delete;

    /** The live view at that stack index, or a script argument error. */
    static pf::WebView* checkView(lua_State* state, int index);

    /** The number of live views this interface made. */
    int viewCount() const;

private:
    LuaState* m_luaState;

    static int newView(lua_State* state);
    static int deleteView(lua_State* state);
    static int show(lua_State* state);
    static int hide(lua_State* state);
    static int reloadPage(lua_State* state);
    static int loadPage(lua_State* state);
    static int setOnLinkClickedCallback(lua_State* state);
    static int setOnPageLoadedCallback(lua_State* state);
    static int allowCallsFromJavaScript(lua_State* state);
    static int executeJavaScript(lua_State* state);

    static void setCallback(lua_State* state, bool link);
    static void forgetCallbacks(lua_State* state, pf::WebView* view);

    struct Entry
    {
        WebViewLuaInterface* owner;
        WebViewLuaObserver* observer;
    };
    static std::map<pf::WebView*, Entry>& views();
};

} // lua

#endif // PF_WEBVIEWLUAINTERFACE_H
