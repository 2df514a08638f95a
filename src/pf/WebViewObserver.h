#ifndef PF_WEBVIEWOBSERVER_H
#define PF_WEBVIEWOBSERVER_H

#include "lang/String.h"

namespace pf
{

class WebView;

/** Receives a web view's reports (renderer thread). */
class WebViewObserver
{
public:
    WebViewObserver() :
        m_webView(nullptr)
    {
    }

    virtual ~WebViewObserver() = default;

    virtual void onUrlLoadCompleted(bool success, const lang::String& url, WebView* view) = 0;

    /** What the page does with the link: 0 nothing, 1 load it in the view, 2 open it in the browser. */
    virtual int onLinkClicked(const lang::String& url, WebView* view) = 0;

    /** A call the page's script makes into the game, as its text. */
    virtual void callLuaFunction(const lang::String& call) = 0;

    /** The observed web view (set by WebView::setObserver). */
    WebView* getWebView() const                 {return m_webView;}
    void setWebView(WebView* view)              {m_webView = view;}

protected:
    WebView* m_webView;
};

} // pf

#endif // PF_WEBVIEWOBSERVER_H
