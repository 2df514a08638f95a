#ifndef PF_WEBVIEW_H
#define PF_WEBVIEW_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class WebViewImpl;
class WebViewObserver;

/**
 * A Java web view laid over the game. Reports come through the observer.
 *
 * A view may be destroyed from inside one of its own reports: destroy()
 * then only marks it, and the report's end (endCallback) destroys it once
 * the report has returned.
 */
class WebView :
    public lang::Object
{
public:
    /** Throws lang::Exception "Failed to create com.pelmo.vumi.WebViewWrapper object". */
    WebView(int x, int y, int width, int height);
    ~WebView() override;

    /** A non-null observer is kept (not owned) and told this view; null changes nothing. */
    void setObserver(WebViewObserver* observer);
    WebViewObserver* getObserver() const;

    // Java failures throw lang::Exception.
    void show();
    void hide();
    void reload();
    void loadUrl(const lang::String& url);

    /** A new string with the page's result; the caller deletes it. */
    lang::String* executeJavaScript(lang::String code);

    /** Registry references of the script callbacks, -1 for none. */
    int getPageLoadedCallback() const           {return m_pageLoadedCallback;}
    void setPageLoadedCallback(int ref)         {m_pageLoadedCallback = ref;}
    int getLinkClickedCallback() const          {return m_linkClickedCallback;}
    void setLinkClickedCallback(int ref)        {m_linkClickedCallback = ref;}

    /** Around every report delivered to the observer. endCallback may destroy the view. */
    void beginCallback();
    void endCallback();

    /**
     * Deletes the view (and the observer too when deleteObserver), at once or,
     * inside a report, when it ends.
     */
    void destroy(bool deleteObserver);

private:
    int m_pageLoadedCallback;
    int m_linkClickedCallback;
    lang::Ptr<WebViewImpl> m_impl;
    int m_callbackDepth;
    bool m_destroyPending;
    bool m_deleteObserver;

    void destroyNow();
};

} // pf

#endif // PF_WEBVIEW_H
