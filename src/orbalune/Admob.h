#ifndef ORBALUNE_ADMOB_H
#define ORBALUNE_ADMOB_H

#include "gr/Context.h"
#include "lang/String.h"
#include <jni.h>

namespace orbalune
{

class GameApp;
class GameLua;

/**
 * The ad bridge: a banner and a full-screen ad holder on the Java side, and
 * the callbacks through which they report back to the host. The application
 * creates it after the host, hands it to the host and deletes it at
 * shutdown.
 *
 * The Java side holds a com.pelmo.glimmerfox.AdViewWrapper (the banner) and
 * a com.pelmo.glimmerfox.InterstitialAdWrapper (full-screen ads and videos),
 * both made with this bridge's handle (its address as a 64-bit long). Their
 * reports come back through the four exported callbacks, which accept only
 * the handle of a live bridge (fromHandle). Every Java call goes through
 * io::Jni: a missing class or method, or a Java exception, is printed and
 * the call does nothing, so ads never stop the game. An installed observer
 * also sees each request (diagnostics of the tests).
 *
 * Renderer thread only.
 */
class Admob
{
public:
    /** Sees what the bridge would ask of the Java side. */
    class Observer
    {
    public:
        virtual ~Observer();
        /** The banner view is created with these four texts. */
        virtual void created(const Admob* bridge, const lang::String& a, const lang::String& b,
                             const lang::String& c, const lang::String& d) = 0;
        virtual void deleted(const Admob* bridge) = 0;
        /** One call on a Java ad view ("show", "hide", "requestAd", ...); id empty when none. */
        virtual void called(const char* method, const lang::String& id) = 0;
    };

    /** The four texts go to the banner view (the game passes its name, title, version and maker). */
    Admob(GameApp* app, GameLua* host, gr::Context* device, const lang::String& a, const lang::String& b,
          const lang::String& c, const lang::String& d);
    ~Admob();

    Admob(const Admob&) = delete;
    Admob& operator=(const Admob&) = delete;

    void showAd();
    void hideAd();
    void showVideoAd();
    void requestAd(const lang::String& id);
    void requestVideoAd(const lang::String& id);
    void requestAndShowVideo(const lang::String& id);

    // Reports of the ad views, forwarded to the host.
    void requestAdCallback(bool success);
    void hidingFinished();
    void fullScreenAdDisappeared(bool wasAd);
    void setVideoReady(bool ready);

    // Nothing calls these; they do nothing.
    void setOrientation(gr::Context::OrientationType orientation);
    void resumeUpdate();
    void stopUpdate();

    GameLua* host() const                       {return m_host;}

    /** The handle Java holds: the address widened to 64 bits with sign extension. */
    jlong handle() const;

    /** The live bridge whose handle this is, or null (0, a made-up or a deleted one). */
    static Admob* fromHandle(jlong handle);

    /** Installs the observer (not owned; null removes it). */
    static void setObserver(Observer* observer);

private:
    GameLua* m_host;
    GameApp* m_app;
    gr::Context* m_device;

    jobject m_banner;
    jobject m_interstitial;
    jmethodID m_bannerShow;
    jmethodID m_bannerHide;
    jmethodID m_bannerRequestAd;
    jmethodID m_requestVideoAd;
    jmethodID m_showVideoAd;
    jmethodID m_requestAndShowVideo;

    void createViews(const lang::String& a, const lang::String& b, const lang::String& c, const lang::String& d);
    /** Calls method on target (with id as a Java string when given); failures are printed. */
    void call(jobject target, jmethodID method, const char* name, const lang::String* id);
};

} // orbalune

#endif // ORBALUNE_ADMOB_H
