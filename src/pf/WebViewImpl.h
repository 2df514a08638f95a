#ifndef PF_WEBVIEWIMPL_H
#define PF_WEBVIEWIMPL_H

#include "lang/Object.h"
#include "lang/String.h"
#include <jni.h>

namespace pf
{

class WebViewObserver;

/**
 * The Java side of a web view: a com.pelmo.vumi.WebViewWrapper made with
 * this object's address as its handle. The Java callbacks find their view
 * through isLive(), so a handle of an object already destroyed, or any
 * other value, reaches nothing.
 */
class WebViewImpl :
    public lang::Object
{
public:
    /** Throws lang::Exception "Failed to create com.pelmo.vumi.WebViewWrapper object". */
    WebViewImpl(int x, int y, int width, int height);
    ~WebViewImpl() override;

    WebViewImpl(const WebViewImpl&) = delete;
    WebViewImpl& operator=(const WebViewImpl&) = delete;

    WebViewObserver* getObserver() const        {return m_observer;}
    void setObserver(WebViewObserver* observer) {m_observer = observer;}

    // Java failures throw lang::Exception.
    void show();
    void hide();
    void reload();
    void loadUrl(const lang::String& url);
    lang::String executeJavaScript(const lang::String& code);

    /** The live object whose handle this is, or null. */
    static WebViewImpl* fromHandle(jlong handle);

private:
    void callVoid(jmethodID method, const char* what);

    WebViewObserver* m_observer;
    jclass m_class;
    jobject m_object;
    jmethodID m_destroy;
    jmethodID m_loadUrl;
    jmethodID m_reload;
    jmethodID m_show;
    jmethodID m_hide;
    jmethodID m_executeJavaScript;
};

} // pf

#endif // PF_WEBVIEWIMPL_H
