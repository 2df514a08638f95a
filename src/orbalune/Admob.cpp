/*
 * Links the game with two Java ad objects, one for banners and one for interstitial and video ads.
 * Calls from the game pass through call(), which tells the observer and then invokes the Java
 * method under a guard. Reports from Java carry the bridge's address as a number; fromHandle()
 * looks it up among the live bridges, and the bridge passes the report on to its GameLua host. The
 * set of live bridges and the observer are shared by all bridges and kept without locks.
 */
#include "orbalune/Admob.h"

#include "io/Jni.h"
#include "lang/Debug.h"
#include "orbalune/GameLua.h"
#include "pf/Report.h"
#include <cstdint>
#include <set>

namespace orbalune
{

namespace
{

const char* const APP_CLASS = "com/pelmo/vumi/App";
const char* const BANNER_CLASS = "com/pelmo/glimmerfox/AdViewWrapper";
const char* const INTERSTITIAL_CLASS = "com/pelmo/glimmerfox/InterstitialAdWrapper";

// Not owned: nothing here deletes it.
Admob::Observer* s_observer = nullptr;

// The bridges Java may hold handles of (renderer thread only).
std::set<Admob*>& liveBridges()
{
    static std::set<Admob*> s_live;
    return s_live;
}

void deleteGlobal(jobject& ref)
{
    // Null when the view was never created, so the destructor can pass both references
    // unconditionally.
    if (ref == nullptr)
        return;
    if (JNIEnv* env = io::Jni::env())
        env->DeleteGlobalRef(ref);
    ref = nullptr;
}

} // namespace

Admob::Observer::~Observer()
{
}

Admob::Admob(GameApp* app, GameLua* host, gr::Context* device, const lang::String& a, const lang::String& b,
             const lang::String& c, const lang::String& d) :
    m_host(host),
    m_app(app),
    m_device(device),
    m_banner(nullptr),
    m_interstitial(nullptr),
    m_bannerShow(nullptr),
    m_bannerHide(nullptr),
    m_bannerRequestAd(nullptr),
    m_requestVideoAd(nullptr),
    m_showVideoAd(nullptr),
    m_requestAndShowVideo(nullptr)
{
    lang::Debug::printf("Admob::Admob\n");
    // Registered before the views exist, because their Java constructors receive the handle and a
    // report made with it must already find this bridge.
    liveBridges().insert(this);
    if (s_observer != nullptr)
        s_observer->created(this, a, b, c, d);
    // Without the Java ad views the game runs on; every call then does nothing.
    pf::Report::guarded("Admob", "unknown exception while creating the ad views", [&] { createViews(a, b, c, d); });
}

// Looks up all classes and methods before creating either object, so an exception during the
// lookups leaves both references null and call() inert. The banner is stored before the
// interstitial is created and stays usable if the second step throws.
void Admob::createViews(const lang::String& a, const lang::String& b, const lang::String& c, const lang::String& d)
{
    JNIEnv* env = io::Jni::rendererEnv();
    // Ten local references are made below: three classes, the App, four strings and the two ad
    // objects.
    io::Jni::LocalFrame frame(env, 12);
    jclass appClass = io::Jni::findClass(env, APP_CLASS);
    jmethodID getInstance = io::Jni::staticMethod(env, appClass, "getInstance", "()Lcom/pelmo/vumi/App;");
    jobject application = env->CallStaticObjectMethod(appClass, getInstance);
    io::Jni::check(env, "App.getInstance");

    jclass bannerClass = io::Jni::findClass(env, BANNER_CLASS);
    jclass interstitialClass = io::Jni::findClass(env, INTERSTITIAL_CLASS);
    // The signature must match the Java constructor exactly: the App, the handle as a long (J),
    // then the four strings.
    jmethodID bannerInit = io::Jni::method(env, bannerClass, "<init>",
        "(Lcom/pelmo/vumi/App;JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    jmethodID interstitialInit = io::Jni::method(env, interstitialClass, "<init>", "(Lcom/pelmo/vumi/App;J)V");
    jmethodID show = io::Jni::method(env, bannerClass, "show", "()V");
    jmethodID hide = io::Jni::method(env, bannerClass, "hide", "()V");
    jmethodID requestAd = io::Jni::method(env, bannerClass, "requestAd", "(Ljava/lang/String;)V");
    jmethodID requestVideoAd = io::Jni::method(env, interstitialClass, "requestVideoAd", "(Ljava/lang/String;)V");
    jmethodID showVideoAd = io::Jni::method(env, interstitialClass, "showVideoAd", "()V");
    jmethodID requestAndShowVideo = io::Jni::method(env, interstitialClass, "requestAndShowVideo",
                                                    "(Ljava/lang/String;)V");

    jstring sa = io::Jni::newString(env, a);
    jstring sb = io::Jni::newString(env, b);
    jstring sc = io::Jni::newString(env, c);
    jstring sd = io::Jni::newString(env, d);
    jobject banner = env->NewObject(bannerClass, bannerInit, application, handle(), sa, sb, sc, sd);
    io::Jni::check(env, "AdViewWrapper.<init>");
    // Later calls need the object after its local reference has gone, hence a global one, which
    // deleteGlobal() releases. It also keeps the class loaded, and with it the method IDs stored
    // next.
    m_banner = env->NewGlobalRef(banner);
    io::Jni::check(env, "NewGlobalRef");
    m_bannerShow = show;
    m_bannerHide = hide;
    m_bannerRequestAd = requestAd;

    jobject interstitial = env->NewObject(interstitialClass, interstitialInit, application, handle());
    io::Jni::check(env, "InterstitialAdWrapper.<init>");
    m_interstitial = env->NewGlobalRef(interstitial);
    io::Jni::check(env, "NewGlobalRef");
    m_requestVideoAd = requestVideoAd;
    m_showVideoAd = showVideoAd;
    m_requestAndShowVideo = requestAndShowVideo;
}

Admob::~Admob()
{
    lang::Debug::printf("Admob::~Admob\n");
    // Taken out first, so that a report arriving with this handle from now on finds no bridge.
    liveBridges().erase(this);
    deleteGlobal(m_banner);
    deleteGlobal(m_interstitial);
    if (s_observer != nullptr)
        s_observer->deleted(this);
}

jlong Admob::handle() const
{
    // fromHandle() compares the results of this same conversion, so both sides match whatever the
    // pointer's width.
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(this));
}

Admob* Admob::fromHandle(jlong handle)
{
    if (handle == 0)
        return nullptr;
    // Compared by value only: a stale or made-up handle is never dereferenced.
    for (Admob* bridge : liveBridges())
    {
        if (bridge->handle() == handle)
            return bridge;
    }
    return nullptr;
}

// Common path of the calls to Java. A null id selects a method without arguments, otherwise the
// string is its only argument; name serves the observer and the error check, not the method
// lookup.
void Admob::call(jobject target, jmethodID method, const char* name, const lang::String* id)
{
    // Comes before the null test, so the observer hears of a call even when the Java view could
    // not be created.
    if (s_observer != nullptr)
        s_observer->called(name, id != nullptr ? *id : lang::String());
    if (target == nullptr || method == nullptr)
        return;
    pf::Report::guarded("Admob", "unknown exception in a call of an ad view", [&] {
        JNIEnv* env = io::Jni::rendererEnv();
        io::Jni::LocalFrame frame(env, 2);
        if (id != nullptr)
            env->CallVoidMethod(target, method, io::Jni::newString(env, *id));
        else
            env->CallVoidMethod(target, method);
        // A Java exception stays pending after the call and has to be dealt with before further
        // JNI work.
        io::Jni::check(env, name);
    });
}

void Admob::showAd()
{
    lang::Debug::printf("Admob::showAd\n");
    // If creating the banner failed, both members are still null and only the observer notices the
    // call.
    call(m_banner, m_bannerShow, "show", nullptr);
}

void Admob::hideAd()
{
    lang::Debug::printf("Admob::hideAd\n");
    call(m_banner, m_bannerHide, "hide", nullptr);
}

void Admob::showVideoAd()
{
    lang::Debug::printf("Admob::showVideoAd\n");
    call(m_interstitial, m_showVideoAd, "showVideoAd", nullptr);
}

void Admob::requestAd(const lang::String& id)
{
    lang::Debug::printf("Admob::requestAd\n");
    call(m_banner, m_bannerRequestAd, "requestAd", &id);
}

void Admob::requestVideoAd(const lang::String& id)
{
    lang::Debug::printf("Admob::requestVideoAd\n");
    call(m_interstitial, m_requestVideoAd, "requestVideoAd", &id);
}

void Admob::requestAndShowVideo(const lang::String& id)
{
    lang::Debug::printf("Admob::requestAndShowVideo\n");
    call(m_interstitial, m_requestAndShowVideo, "requestAndShowVideo", &id);
}

// Reached from Java through fromHandle(). This and the three reports below use m_host unchecked,
// so the host must be non-null and outlive the bridge.
void Admob::requestAdCallback(bool success)
{
    m_host->requestAdCallback(success);
}

void Admob::hidingFinished()
{
    m_host->hidingFinished();
}

void Admob::fullScreenAdDisappeared(bool wasAd)
{
    lang::Debug::printf("Admob::fullScreenAdDisappeared\n");
    m_host->fullScreenAdDisappeared(wasAd);
}

void Admob::setVideoReady(bool ready)
{
    lang::Debug::printf("Admob::setVideoReady\n");
    m_host->setVideoReady(ready);
}

// Writes to the debug log only: neither Java nor the observer hears of it, and the same goes for
// the next two methods.
void Admob::setOrientation(gr::Context::OrientationType)
{
    lang::Debug::printf("Admob::setOrientation\n");
}

void Admob::resumeUpdate()
{
    lang::Debug::printf("Admob::resumeUpdate\n");
}

void Admob::stopUpdate()
{
    lang::Debug::printf("Admob::stopUpdate\n");
}

void Admob::setObserver(Observer* observer)
{
    // Replaces the previous observer; null ends the notifications. Bridges that already exist are
    // not announced to the new one, though their later calls and deletion are. The observer must
    // stay alive until it is replaced.
    s_observer = observer;
}

} // orbalune
