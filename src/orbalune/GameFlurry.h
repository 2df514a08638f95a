#ifndef ORBALUNE_GAMEFLURRY_H
#define ORBALUNE_GAMEFLURRY_H

#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

namespace orbalune
{

/**
 * The analytics bridge: one session at a time and events with text
 * parameters. A repeated start or end is ignored; events go out whether or
 * not a session is open.
 *
 * The calls go to the Java analytics agent com.flurry.android.FlurryAgent
 * through io::Jni, with the application object (com.pelmo.vumi.App) as the
 * context. A missing class or method, or a Java exception, is printed and the
 * call does nothing: analytics never stop the game. An installed observer
 * also sees what is sent (diagnostics of the tests). Nothing here prints or
 * keeps the application key: a failing session start prints a fixed line.
 *
 * Renderer thread only.
 */
class GameFlurry
{
public:
    typedef lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > Parameters;

    /** Sees what the bridge would send. */
    class Observer
    {
    public:
        virtual ~Observer();
        virtual void sessionStarted(const char* key) = 0;
        virtual void sessionEnded() = 0;
        virtual void eventLogged(const lang::String& event, const Parameters& parameters) = 0;
    };

    /** Opens the session with the application key, unless one is open. */
    static void startSession(const char* key);
    /** Closes the session when one is open. */
    static void endSession();
    static bool isSessionStarted();

    static void logEvent(const lang::String& event, const Parameters& parameters);
    static void logEvent(const lang::String& event);
    static void logEvent(const lang::String& event, const lang::String& key, const lang::String& value);

    /** Installs the observer (not owned; null removes it). */
    static void setObserver(Observer* observer);

    GameFlurry() = delete;
};

} // orbalune

#endif // ORBALUNE_GAMEFLURRY_H
