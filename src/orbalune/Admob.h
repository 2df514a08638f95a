#ifndef ORBALUNE_ADMOB_H
#define ORBALUNE_ADMOB_H

#include "gr/Context.h"
#include "lang/String.h"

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
 * This build opens no Java ad view yet: the operations hand what they would
 * ask of Java to the installed observer (tests watch through it), and the
 * callbacks forward to the host as the ad views will.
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

    /** Installs the observer (not owned; null removes it). */
    static void setObserver(Observer* observer);

private:
    GameLua* m_host;
    GameApp* m_app;
    gr::Context* m_device;

    void call(const char* method, const lang::String& id = lang::String());
};

} // orbalune

#endif // ORBALUNE_ADMOB_H
