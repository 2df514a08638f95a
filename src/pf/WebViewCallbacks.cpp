// The Java web view's reports. The handle is the WebViewImpl given to the
// Java constructor; one that belongs to no live view reaches nothing. No
// C++ exception crosses into Java.

#include "io/Jni.h"
#include "pf/WebView.h"
#include "pf/WebViewImpl.h"
#include "pf/WebViewObserver.h"
#include "pf/Report.h"
#include <jni.h>

namespace
{

/** Runs a report for the observer of handle's view; false when there is none. */
template <class Body>
bool report(jlong handle, Body body)
{
    pf::WebViewImpl* impl = pf::WebViewImpl::fromHandle(handle);
    if (impl == nullptr || impl->getObserver() == nullptr)
        return false;
    pf::WebViewObserver* observer = impl->getObserver();
    pf::WebView* view = observer->getWebView();
    if (view != nullptr)
        view->beginCallback();
    pf::Report::guarded("WebView", "unknown exception in a report", [&] { body(observer, view); });
    if (view != nullptr)
        view->endCallback();
    return true;
}

lang::String text(JNIEnv* env, jstring value)
{
    try
    {
        return io::Jni::toString(env, value);
    }
    catch (...)
    {
        io::Jni::clearException(env);
        return lang::String();
    }
}

} // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_pelmo_vumi_WebViewWrapper_linkClickedCallback(
    JNIEnv* env, jobject, jlong handle, jstring url)
{
    if (pf::WebViewImpl::fromHandle(handle) == nullptr)
        return -1;
    lang::String link = text(env, url);
    int result = 1;
    report(handle, [&](pf::WebViewObserver* observer, pf::WebView* view) {
        result = observer->onLinkClicked(link, view);
    });
    return result;
}

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_vumi_WebViewWrapper_urlLoadedCallback(
    JNIEnv* env, jobject, jlong handle, jboolean success, jstring url)
{
    if (pf::WebViewImpl::fromHandle(handle) == nullptr)
        return;
    lang::String address = text(env, url);
    report(handle, [&](pf::WebViewObserver* observer, pf::WebView* view) {
        observer->onUrlLoadCompleted(success != JNI_FALSE, address, view);
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_vumi_WebViewWrapper_callLuaFunction(
    JNIEnv* env, jobject, jlong handle, jstring call)
{
    if (pf::WebViewImpl::fromHandle(handle) == nullptr)
        return;
    lang::String callText = text(env, call);
    report(handle, [&](pf::WebViewObserver* observer, pf::WebView*) {
        observer->callLuaFunction(callText);
    });
}
