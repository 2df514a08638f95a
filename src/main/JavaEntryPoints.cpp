// The renderer's native methods (com.pelmo.vumi.MyRenderer): start-up, one
// update per frame, touch and key input, resize, pause, resume, shutdown.
// All run one at a time on the Java renderer thread; nothing here locks.
//
// No C++ exception leaves these functions: init and update report it and
// return false; the others report it and go on.

#include "framework/AndroidOSInterface.h"
#include "framework/App.h"
#include "framework/AppFactory.h"
#include "framework/FrameProbe.h"
#include "io/Jni.h"
#include "gr/Context.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Exception.h"
#include "lang/GlobalStorage.h"
#include "lang/Math.h"
#include "lang/Ptr.h"
#include "lang/lang_Globals.h"
#include "main/DeviceFactory.h"
#include "main/Diagnostics.h"
#include "main/FrameClock.h"
#include "main/JavaEntryPoints.h"
#include "main/RendererObject.h"
#include <cstdint>
#include <jni.h>

namespace
{

framework::App* s_app = nullptr;
framework::App::Configuration s_config;
lang::Ptr<gr::Context> s_context;
lang::Ptr<hgr::DefaultResourceManager> s_defResMgr;
framework::AndroidOSInterface s_os;
std::uint64_t s_oldtime = 0;

// Android's key codes of the two keys passed on.
const int ANDROID_KEYCODE_BACK = 4;
const int ANDROID_KEYCODE_MENU = 82;

/** Runs body; a C++ exception is reported with the two lines given. True when none escaped. */
template <class Body>
bool guarded(const char* throwableLine, const char* unknownLine, Body body)
{
    try
    {
        body();
        return true;
    }
    catch (const lang::Throwable& error)
    {
        entry::Diagnostics::reportThrowable(throwableLine, error);
    }
    catch (...)
    {
        entry::Diagnostics::printf("%s", unknownLine);
    }
    return false;
}

/**
 * The application's activate, then activateAudio, when there is an
 * application. Each is guarded on its own with the two lines given, so that
 * a failing activate (a script error in the pause handler) still stops or
 * starts the audio.
 */
void activate(bool active, const char* throwableLine, const char* unknownLine)
{
    if (s_app == nullptr)
        return;
    guarded(throwableLine, unknownLine, [active] { s_app->activate(active); });
    if (s_app != nullptr)
        guarded(throwableLine, unknownLine, [active] { s_app->activateAudio(active); });
}

/** Releases what a start-up created: resource manager, application, device, globals. */
void releaseAll()
{
    s_defResMgr = nullptr;
    s_app = nullptr;
    s_config = framework::App::Configuration();
    if (framework::App::initialized())
        framework::App::deleteApp();
    hgr::Globals::cleanup();
    s_context = nullptr;
    hgr::Globals::cleanup();
    lang::lang_Globals::cleanup();
    lang::GlobalStorage::release();
}

/**
 * The shutdown sequence: the application deactivated (an exception there
 * is reported and the rest still runs), the resource manager, the
 * application and the device released, and the globals cleaned up.
 */
void shutdown()
{
    const char* const throwableLine = "Throwable from shutdown, going on...\n";
    const char* const unknownLine = "Unknown exception from shutdown, going on...\n";
    if (s_app != nullptr)
    {
        guarded(throwableLine, unknownLine, [] { s_app->activateAudio(false); });
        guarded(throwableLine, unknownLine, [] { s_app->activate(false); });
    }
    guarded(throwableLine, unknownLine, [] { releaseAll(); });
}

/** True while a device, a resource manager or an application of an earlier start-up is still held. */
bool anythingHeld()
{
    const hgr::Globals* globals = lang::GlobalStorage::sm_instance.m_hgrGlobals;
    return s_app != nullptr || framework::App::initialized() || s_context || s_defResMgr ||
           (globals != nullptr && globals->m_defaultResourceManager);
}

void startUp(JNIEnv* env, jint width, jint height, jstring path)
{
    // A start-up over a running application, or after a failed one that
    // left its device and resource manager behind, ends that one first: two
    // applications never exist at once, and the old device is gone before
    // the new one is made (its release resets the GL state mirror, which
    // must then describe the new device's context).
    if (anythingHeld())
    {
        entry::Diagnostics::printf("init: shutting down the running application first\n");
        shutdown();
    }

    // As UTF-16: modified UTF-8 would mangle characters above U+FFFF.
    const lang::String dataPath = io::Jni::toString(env, path);
    entry::Diagnostics::printf("init");

    framework::configure(s_config, s_os);

    io::AppDataInputStream::setRootPath(dataPath);
    io::AppDataOutputStream::setRootPath(dataPath);

    s_context = entry::DeviceFactory::create(width, height, gr::Context::ORIENTATION_0);

    s_defResMgr = new hgr::DefaultResourceManager(s_context);
    hgr::DefaultResourceManager::set(s_defResMgr);

    s_app = framework::init(&s_os, s_context);
    if (s_app == nullptr)
        lang::throwError(lang::Exception(lang::Format("Creating app failed")));

    s_oldtime = entry::FrameClock::now();

    s_app->activate(true);
    s_app->activateAudio(true);

    entry::Diagnostics::printf("init successful");
}

bool frame()
{
    const std::uint64_t previous = s_oldtime;
    const std::uint64_t now = entry::FrameClock::now();
    s_oldtime = now;
    if (s_app == nullptr || !s_context || !s_context->ready())
        return true;
    const float step = entry::FrameClock::step(previous, now);
    s_context->setTime(s_context->time() + step);
    framework::FrameProbe::Scope probe(framework::FrameProbe::FRAME);
    s_app->update(step, s_context, 3);
    return !s_app->quitRequested();
}

void touch(jint action, jfloat fx, jfloat fy, jint pointer)
{
    if (s_app == nullptr)
        return;
    const int x = lang::Math::toInt32(fx);
    const int y = lang::Math::toInt32(fy);
    const framework::TouchEvent event(pointer, x, y);
    switch (action)
    {
    case 0:
        s_app->touchBegan(event);
        if (pointer == 0 && !s_app->isKeyDown(framework::App::LBUTTON))
        {
            s_app->mouseMove(x, y);
            s_app->keyDown(framework::App::LBUTTON);
            s_app->setKeyDown(framework::App::LBUTTON, true);
        }
        break;
    case 1:
        s_app->touchEnded(event);
        if (pointer == 0 && s_app->isKeyDown(framework::App::LBUTTON))
        {
            s_app->mouseMove(x, y);
            s_app->keyUp(framework::App::LBUTTON);
            s_app->setKeyDown(framework::App::LBUTTON, false);
        }
        break;
    case 2:
    case 3:
    case 4:
        s_app->touchMoved(event);
        if (pointer == 0)
            s_app->mouseMove(x, y);
        break;
    default:
        break;
    }
}

void key(jint code, bool down)
{
    if (s_app == nullptr)
        return;
    framework::App::KeyType key;
    if (code == ANDROID_KEYCODE_BACK)
        key = framework::App::KEY_BACK;
    else if (code == ANDROID_KEYCODE_MENU)
        key = framework::App::KEY_MENU;
    else
        return;
    const bool wasDown = s_app->isKeyDown(key);
    if (down && !wasDown)
        s_app->keyDown(key);
    else if (!down && wasDown)
        s_app->keyUp(key);
    s_app->setKeyDown(key, down);
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_pelmo_vumi_MyRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                     jint height, jstring path)
{
    entry::RendererObject::enter(env, thiz);
    const bool ok = guarded("Throwable from initialization, exiting...\n",
                            "Unknown exception from initialization, exiting...\n",
                            [&] { startUp(env, width, height, path); });
    return ok ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_pelmo_vumi_MyRenderer_nativeUpdate(JNIEnv* env, jobject thiz)
{
    entry::RendererObject::enter(env, thiz);
    bool keepRunning = false;
    const bool ok = guarded("Throwable from mainloop, exiting...\n", "Unknown exception from mainloop, exiting...\n",
                            [&] { keepRunning = frame(); });
    return ok && keepRunning ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeInput(JNIEnv* env, jobject thiz, jint action, jfloat x,
                                                                  jfloat y, jint pointer)
{
    entry::RendererObject::enter(env, thiz);
    guarded("Throwable from input, going on...\n", "Unknown exception from input, going on...\n",
            [&] { touch(action, x, y, pointer); });
}

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeKeyInput(JNIEnv* env, jobject thiz, jint code,
                                                                     jboolean down)
{
    entry::RendererObject::enter(env, thiz);
    guarded("Throwable from key input, going on...\n", "Unknown exception from key input, going on...\n",
            [&] { key(code, down != JNI_FALSE); });
}

JNIEXPORT jint JNICALL Java_com_pelmo_vumi_MyRenderer_nativeResize(JNIEnv* env, jobject thiz, jint width,
                                                                   jint height)
{
    entry::RendererObject::enter(env, thiz);
    guarded("Throwable from resize, going on...\n", "Unknown exception from resize, going on...\n", [&]
    {
        entry::Diagnostics::printf("resize (%d, %d)", static_cast<int>(width), static_cast<int>(height));
        if (s_context)
            s_context->reset(width, height);
    });
    return 1;
}

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativePause(JNIEnv* env, jobject thiz)
{
    entry::RendererObject::enter(env, thiz);
    activate(false, "Throwable from pause, going on...\n", "Unknown exception from pause, going on...\n");
}

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeResume(JNIEnv* env, jobject thiz)
{
    entry::RendererObject::enter(env, thiz);
    activate(true, "Throwable from resume, going on...\n", "Unknown exception from resume, going on...\n");
}

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeDeinit(JNIEnv* env, jobject thiz)
{
    entry::RendererObject::enter(env, thiz);
    entry::Diagnostics::printf("Deinit");
    shutdown();
    entry::Diagnostics::printf("deinit done");
    entry::RendererObject::release(env);
}

} // extern "C"
