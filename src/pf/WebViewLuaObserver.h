#ifndef PF_WEBVIEWLUAOBSERVER_H
#define PF_WEBVIEWLUAOBSERVER_H

#include "lang/Array.h"
#include "lang/String.h"
#include "pf/WebViewObserver.h"

struct lua_State;

namespace lua
{

/**
 * Turns a web view's reports into calls of the scripts' callbacks, and the
 * page's calls into calls of functions of the one script table the scripts
 * allowed. The page is outside input: it picks only a function name and
 * string arguments, look-ups are raw, and a path that leads to the globals
 * table or a standard library table is refused.
 */
class WebViewLuaObserver :
    public pf::WebViewObserver
{
public:
    /** The parsed form of a call text name(arguments). */
    struct CallDescription
    {
        bool valid;
        lang::String name;
        lang::Array<lang::String> arguments;

        CallDescription() :
            valid(false)
        {
        }
    };

    /** URLs handed to the link callback are cut to this many bytes. */
    static const int MAX_LINK_BYTES = 150;

    WebViewLuaObserver(pf::WebView* view, lua_State* state);
    ~WebViewLuaObserver() override;

    void onUrlLoadCompleted(bool success, const lang::String& url, pf::WebView* view) override;
    int onLinkClicked(const lang::String& url, pf::WebView* view) override;
    void callLuaFunction(const lang::String& call) override;

    /** The dotted name of the table whose functions the page may call; empty refuses all. */
    void setAllowedPath(const lang::String& path)   {m_allowedPath = path;}
    const lang::String& getAllowedPath() const      {return m_allowedPath;}

    static CallDescription parseCall(const lang::String& text);

private:
    pf::WebView* m_view;
    lua_State* m_state;
    lang::String m_allowedPath;

    /** Pushes the table the allowed path names, or nothing (false) when it is refused. */
    bool pushAllowedTable();
};

} // lua

#endif // PF_WEBVIEWLUAOBSERVER_H
