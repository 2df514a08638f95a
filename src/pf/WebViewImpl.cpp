/*
 * Creates and drives the Java WebViewWrapper object behind a web view. The constructor looks up
 * the method IDs, registers this object's address as live and passes it to Java as the handle;
 * later calls go through the stored IDs and global references. Java hands the address back with
 * each report, and fromHandle accepts it only while it is in the live set. The destructor leaves
 * that set first and then tells Java to destroy its object.
 */
#include "pf/WebViewImpl.h"
#include "pf/Report.h"
#include "io/Jni.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lang/throwError.h"
#include <cstdint>
#include <set>

namespace pf
{

namespace
{

const char* const s_className = "com/pelmo/vumi/WebViewWrapper";

// The objects Java may hold handles of (renderer thread only).
std::set<WebViewImpl*>& liveImpls()
{
    static std::set<WebViewImpl*> s_live;
    return s_live;
}

} // namespace

WebViewImpl::WebViewImpl(int x, int y, int width, int height) :
    m_observer(nullptr),
    m_class(nullptr),
    m_object(nullptr),
    m_destroy(nullptr),
    m_loadUrl(nullptr),
    m_reload(nullptr),
    m_show(nullptr),
    m_hide(nullptr),
    m_executeJavaScript(nullptr)
{
    // Declared outside the body so that the cleanup below can use it; it stays null when
    // rendererEnv itself throws.
    JNIEnv* env = nullptr;
    Report::guarded("WebView", "unknown exception while creating", [&]
    {
        env = io::Jni::rendererEnv();
        io::Jni::LocalFrame frame(env, 4);
        jclass cls = io::Jni::findClass(env, s_className);
        // Four ints and a long: x, y, width, height and the handle.
        jmethodID init = io::Jni::method(env, cls, "<init>", "(IIIIJ)V");
        m_destroy = io::Jni::method(env, cls, "destroy", "()V");
        m_loadUrl = io::Jni::method(env, cls, "loadUrl", "(Ljava/lang/String;)V");
        m_reload = io::Jni::method(env, cls, "reload", "()V");
        m_show = io::Jni::method(env, cls, "show", "()V");
        m_hide = io::Jni::method(env, cls, "hide", "()V");
        m_executeJavaScript = io::Jni::method(env, cls, "executeJavaScript",
                                              "(Ljava/lang/String;)Ljava/lang/String;");
        // Method IDs are valid only while their class stays loaded, and this global reference
        // keeps it loaded after the local frame ends.
        m_class = static_cast<jclass>(env->NewGlobalRef(cls));
        io::Jni::check(env, "NewGlobalRef");
        // Registered before the Java constructor runs, since that constructor already receives the
        // handle and may report with it.
        liveImpls().insert(this);
        // NewObject is variadic, so the casts must give exactly the types of the signature; the
        // handle is a 64-bit jlong even where pointers have 32 bits.
        jobject object = env->NewObject(cls, init, static_cast<jint>(x), static_cast<jint>(y),
                                        static_cast<jint>(width), static_cast<jint>(height),
                                        static_cast<jlong>(reinterpret_cast<std::intptr_t>(this)));
        io::Jni::check(env, "WebViewWrapper.<init>");
        if (object != nullptr)
        {
            m_object = env->NewGlobalRef(object);
            io::Jni::check(env, "NewGlobalRef");
        }
    });
    // Report::guarded has swallowed and printed the cause, so a missing object is the sign of
    // failure. The destructor does not run for a constructor that throws, so the live entry and
    // the class reference are undone here by hand.
    if (m_object == nullptr)
    {
        liveImpls().erase(this);
        if (m_class != nullptr && env != nullptr)
            env->DeleteGlobalRef(m_class);
        lang::throwError(lang::Exception(lang::Format("Failed to create com.pelmo.vumi.WebViewWrapper object")));
    }
}

WebViewImpl::~WebViewImpl()
{
    // Taken out first, so a report that Java makes during its own destroy finds no live object.
    liveImpls().erase(this);
    JNIEnv* env = io::Jni::env();
    if (env == nullptr)
        return;
    // Guarded because an exception must not leave a destructor, and so that the global references
    // below are deleted even when the Java call fails.
    Report::guarded("WebView", "unknown exception while destroying",
                    [this] { callVoid(m_destroy, "WebViewWrapper.destroy"); });
    env->DeleteGlobalRef(m_object);
    env->DeleteGlobalRef(m_class);
}

void WebViewImpl::callVoid(jmethodID method, const char* what)
{
    JNIEnv* env = io::Jni::rendererEnv();
    env->CallVoidMethod(m_object, method);
    io::Jni::check(env, what);
}

void WebViewImpl::show()
{
    callVoid(m_show, "WebViewWrapper.show");
}

void WebViewImpl::hide()
{
    callVoid(m_hide, "WebViewWrapper.hide");
}

void WebViewImpl::reload()
{
    callVoid(m_reload, "WebViewWrapper.reload");
}

void WebViewImpl::loadUrl(const lang::String& url)
{
    JNIEnv* env = io::Jni::rendererEnv();
    io::Jni::LocalFrame frame(env, 2);
    jstring jurl = io::Jni::newString(env, url);
    env->CallVoidMethod(m_object, m_loadUrl, jurl);
    io::Jni::check(env, "WebViewWrapper.loadUrl");
}

lang::String WebViewImpl::executeJavaScript(const lang::String& code)
{
    JNIEnv* env = io::Jni::rendererEnv();
    io::Jni::LocalFrame frame(env, 4);
    jstring jcode = io::Jni::newString(env, code);
    jstring result = static_cast<jstring>(env->CallObjectMethod(m_object, m_executeJavaScript, jcode));
    // Checked before the result is used, since a call that threw has no meaningful return value.
    io::Jni::check(env, "WebViewWrapper.executeJavaScript");
    // The conversion reads a local reference, so it has to happen while the frame is still open.
    return io::Jni::toString(env, result);
}

WebViewImpl* WebViewImpl::fromHandle(jlong handle)
{
    if (handle == 0)
        return nullptr;
    // Until the set confirms it, the pointer is only compared and not dereferenced, so a stale
    // handle does no harm here.
    WebViewImpl* impl = reinterpret_cast<WebViewImpl*>(static_cast<std::intptr_t>(handle));
    return liveImpls().count(impl) != 0 ? impl : nullptr;
}

} // pf
