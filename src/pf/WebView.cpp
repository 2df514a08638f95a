/*
 * Forwards page operations to the WebViewImpl that talks to Java, and manages the view's lifetime.
 * Each report is bracketed by beginCallback and endCallback, which count the nesting depth. A
 * destroy request that arrives while the count is above zero is only recorded, and the endCallback
 * that brings the count to zero carries it out. After destroy or endCallback the view may be gone,
 * so callers must not touch it without holding a reference.
 */
#include "pf/WebView.h"
#include "pf/WebViewImpl.h"
#include "pf/WebViewObserver.h"

namespace pf
{

WebView::WebView(int x, int y, int width, int height) :
    m_pageLoadedCallback(-1),
    m_linkClickedCallback(-1),
    m_impl(new WebViewImpl(x, y, width, height)),
    m_callbackDepth(0),
    m_destroyPending(false),
    m_deleteObserver(false)
{
}

WebView::~WebView()
{
}

void WebView::setObserver(WebViewObserver* observer)
{
    if (observer == nullptr)
        return;
    // Both links are needed: a Java report finds the observer through the implementation, and then
    // the view through the observer.
    m_impl->setObserver(observer);
    observer->setWebView(this);
}

WebViewObserver* WebView::getObserver() const
{
    return m_impl->getObserver();
}

void WebView::show()
{
    m_impl->show();
}

void WebView::hide()
{
    m_impl->hide();
}

void WebView::reload()
{
    m_impl->reload();
}

void WebView::loadUrl(const lang::String& url)
{
    m_impl->loadUrl(url);
}

lang::String* WebView::executeJavaScript(lang::String code)
{
    return new lang::String(m_impl->executeJavaScript(code));
}

void WebView::beginCallback()
{
    ++m_callbackDepth;
}

void WebView::endCallback()
{
    // With two nested reports and a destroy in the inner one, the depth goes from 2 to 1 and
    // nothing happens, then from 1 to 0 and the view goes. No member may be used after destroyNow.
    if (--m_callbackDepth == 0 && m_destroyPending)
        destroyNow();
}

void WebView::destroy(bool deleteObserver)
{
    // Once asked for, deleting the observer sticks: destroy(true) followed by destroy(false) in
    // the same report still deletes it.
    m_deleteObserver = m_deleteObserver || deleteObserver;
    if (m_callbackDepth > 0)
    {
        m_destroyPending = true;
        return;
    }
    destroyNow();
}

void WebView::destroyNow()
{
    // Read before the release, because m_impl goes away with the view.
    WebViewObserver* observer = m_deleteObserver ? m_impl->getObserver() : nullptr;
    addReference();
    release();      // deletes this view unless someone else holds it
    delete observer;
}

} // pf
