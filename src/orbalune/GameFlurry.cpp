/*
 * Forwards analytics sessions and events to a Java agent through JNI. A started flag and an
 * observer pointer are the only state kept between calls, and neither is locked. Each send looks
 * up its classes and methods again inside a local reference frame, and a guard around the Java
 * part confines a failure to that one call. The observer is told before the Java work and outside
 * the guard, so it also sees calls whose send then fails, and an exception of its own reaches the
 * caller.
 */
#include "orbalune/GameFlurry.h"

#include "io/Jni.h"
#include "lang/Debug.h"
#include "pf/Report.h"
#include <jni.h>

namespace orbalune
{

namespace
{

const char* const AGENT_CLASS = "com/flurry/android/FlurryAgent";

bool s_sessionStarted = false;
GameFlurry::Observer* s_observer = nullptr;

/** The application object (a local reference), through App's "getInstance". */
jobject application(JNIEnv* env)
{
    jclass appClass = io::Jni::findClass(env, "com/pelmo/vumi/App");
    jmethodID getInstance = io::Jni::staticMethod(env, appClass, "getInstance", "()Lcom/pelmo/vumi/App;");
    jobject app = env->CallStaticObjectMethod(appClass, getInstance);
    // Checked before the object is handed on, because JNI permits very few calls while a Java
    // exception is pending.
    io::Jni::check(env, "App.getInstance");
    return app;
}

/** A Java string of text up to its first zero byte. */
jstring javaText(JNIEnv* env, const lang::String& text)
{
    return io::Jni::newString(env, lang::String(text.c_str()));
}

} // namespace

GameFlurry::Observer::~Observer()
{
}

void GameFlurry::startSession(const char* key)
{
    if (s_sessionStarted)
        return;
    // Set before the Java call, so a start that fails still counts as open: it is not tried again
    // until endSession has cleared the flag.
    s_sessionStarted = true;
    // The key itself never goes into a diagnostic.
    lang::Debug::printf("Starting Flurry session\n");
    if (s_observer != nullptr)
        s_observer->sessionStarted(key);
    pf::Report::guardedQuietly("GameFlurry: the analytics session could not be opened\n", [&] {
        JNIEnv* env = io::Jni::rendererEnv();
        // The block obtains four objects: the agent class, the application's class, the
        // application object and the key string. They must not be used once the frame has closed.
        io::Jni::LocalFrame frame(env, 6);
        jclass agent = io::Jni::findClass(env, AGENT_CLASS);
        jmethodID start = io::Jni::staticMethod(env, agent, "onStartSession",
                                                "(Landroid/content/Context;Ljava/lang/String;)V");
        jobject app = application(env);
        env->CallStaticVoidMethod(agent, start, app, io::Jni::newString(env, lang::String(key != nullptr ? key : "")));
        io::Jni::check(env, "FlurryAgent.onStartSession");
    });
}

void GameFlurry::endSession()
{
    if (!s_sessionStarted)
        return;
    // Cleared first, so a failing end is not repeated and a later startSession can open a new
    // session.
    s_sessionStarted = false;
    lang::Debug::printf("Ending Flurry session\n");
    if (s_observer != nullptr)
        s_observer->sessionEnded();
    pf::Report::guarded("GameFlurry", "unknown exception while closing the session", [&] {
        JNIEnv* env = io::Jni::rendererEnv();
        io::Jni::LocalFrame frame(env, 6);
        jclass agent = io::Jni::findClass(env, AGENT_CLASS);
        jmethodID end = io::Jni::staticMethod(env, agent, "onEndSession", "(Landroid/content/Context;)V");
        jobject app = application(env);
        env->CallStaticVoidMethod(agent, end, app);
        io::Jni::check(env, "FlurryAgent.onEndSession");
    });
}

bool GameFlurry::isSessionStarted()
{
    return s_sessionStarted;
}

void GameFlurry::logEvent(const lang::String& event, const Parameters& parameters)
{
    if (s_observer != nullptr)
        s_observer->eventLogged(event, parameters);
    pf::Report::guarded("GameFlurry", "unknown exception while sending an event", [&] {
        JNIEnv* env = io::Jni::rendererEnv();
        io::Jni::LocalFrame frame(env, 8);
        jclass agent = io::Jni::findClass(env, AGENT_CLASS);
        jmethodID onEvent = io::Jni::staticMethod(env, agent, "onEvent", "(Ljava/lang/String;Ljava/util/Map;)V");
        jclass mapClass = io::Jni::findClass(env, "java/util/HashMap");
        jmethodID init = io::Jni::method(env, mapClass, "<init>", "()V");
        jmethodID put = io::Jni::method(env, mapClass, "put",
                                        "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
        jstring name = javaText(env, event);
        jobject map = env->NewObject(mapClass, init);
        io::Jni::check(env, "HashMap.<init>");
        for (Parameters::Iterator it = parameters.begin(); it; ++it)
        {
            // Each entry gets its own frame for three references: the key, the value and the
            // previous value that put returns. Without it they would pile up in the outer frame of
            // 8 as the number of parameters grows.
            io::Jni::LocalFrame entry(env, 3);
            jstring key = javaText(env, it.key());
            jstring value = javaText(env, it.value());
            env->CallObjectMethod(map, put, key, value);
            io::Jni::check(env, "HashMap.put");
        }
        env->CallStaticVoidMethod(agent, onEvent, name, map);
        io::Jni::check(env, "FlurryAgent.onEvent");
    });
}

void GameFlurry::logEvent(const lang::String& event)
{
    // The agent still receives a map here, an empty one rather than null.
    logEvent(event, Parameters());
}

void GameFlurry::logEvent(const lang::String& event, const lang::String& key, const lang::String& value)
{
    Parameters parameters;
    parameters[key] = value;
    logEvent(event, parameters);
}

void GameFlurry::setObserver(Observer* observer)
{
    // Only the address is kept, so an observer has to be removed with null before it is destroyed.
    s_observer = observer;
}

} // orbalune
