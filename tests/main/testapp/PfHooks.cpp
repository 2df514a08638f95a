// Native methods of orbalune.testapp.PfHooks: the platform services and the
// "WebView" module, driven by the Java tests.

#include "JavaThrow.h"
#include "io/Jni.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "main/RendererObject.h"
#include "pf/AlertBox.h"
#include "pf/AlertBoxListener.h"
#include "pf/DeviceID.h"
#include "pf/Launcher.h"
#include "pf/LocalNotifications.h"
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerObserver.h"
#include "pf/WebViewLuaInterface.h"
#include <cstdint>
#include <jni.h>
#include <memory>
#include <string>
#include <vector>

using testapp::throwJava;

namespace
{

// Stores each result as two consecutive entries, the alert's address and then the result code, so
// two answered alerts give four entries. The address can be matched with the first value of
// lastAlertHandles.
class RecordingListener :
    public pf::AlertBoxListener
{
public:
    void onAlertResult(pf::AlertBox* alert, int result) override
    {
        results.push_back(static_cast<jlong>(reinterpret_cast<std::intptr_t>(alert)));
        results.push_back(result);
    }

    std::vector<jlong> results;
};

class CountingObserver :
    public pf::VideoPlayerObserver
{
public:
    void videoPlayEnded() override
    {
        ++ended;
    }

    int ended = 0;
};

// Static, so the pointer given to an alert stays valid after showAlert has returned.
RecordingListener s_listener;
// Keeps the shown alerts referenced until reset, since the local pointer in showAlert ends with
// that call.
std::vector<lang::Ptr<pf::AlertBox>> s_alerts;
jlong s_lastAlert = 0;
jlong s_lastListener = 0;
// Built on the raw pointer of s_lua, so the two are opened and closed together, by luaOpen and
// closeLua.
std::unique_ptr<lua::WebViewLuaInterface> s_module;
lang::Ptr<lua::LuaState> s_lua;

void closeLua()
{
    // The module goes first because it was given the interpreter's raw pointer; the other order
    // could leave it pointing at a destroyed state.
    s_module.reset();
    s_lua = nullptr;
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_orbalune_testapp_PfHooks_enter(JNIEnv* env, jclass, jobject renderer)
{
    entry::RendererObject::enter(env, renderer);
}

JNIEXPORT void JNICALL Java_orbalune_testapp_PfHooks_leave(JNIEnv* env, jclass)
{
    // The interpreter and its module are torn down while the renderer's environment is still
    // entered.
    closeLua();
    entry::RendererObject::release(env);
}

// Clears only the alert bookkeeping; an open interpreter is left as it is. Handles read after this
// are 0 until the next showAlert.
JNIEXPORT void JNICALL Java_orbalune_testapp_PfHooks_reset(JNIEnv*, jclass)
{
    s_alerts.clear();
    s_listener.results.clear();
    s_lastAlert = 0;
    s_lastListener = 0;
}

JNIEXPORT jint JNICALL Java_orbalune_testapp_PfHooks_showAlert(JNIEnv* env, jclass, jstring title,
                                                              jstring message, jint type, jboolean withListener)
{
    lang::Ptr<pf::AlertBox> alert = new pf::AlertBox;
    s_alerts.push_back(alert);
    pf::AlertBoxListener* listener = withListener ? &s_listener : nullptr;
    // Both handles are stored before show runs, so they already describe this alert if show calls
    // back into Java. Without a listener the second handle is 0.
    s_lastAlert = static_cast<jlong>(reinterpret_cast<std::intptr_t>(alert.ptr()));
    s_lastListener = static_cast<jlong>(reinterpret_cast<std::intptr_t>(listener));
    return alert->show(io::Jni::toString(env, title), io::Jni::toString(env, message), type, listener);
}

JNIEXPORT jlongArray JNICALL Java_orbalune_testapp_PfHooks_lastAlertHandles(JNIEnv* env, jclass)
{
    jlong values[2] = {s_lastAlert, s_lastListener};
    jlongArray array = env->NewLongArray(2);
    // NewLongArray returns null with an OutOfMemoryError pending; the null is passed on and Java
    // sees that error.
    if (array != nullptr)
        env->SetLongArrayRegion(array, 0, 2, values);
    return array;
}

JNIEXPORT jlongArray JNICALL Java_orbalune_testapp_PfHooks_takeAlertResults(JNIEnv* env, jclass)
{
    std::vector<jlong> values;
    // Swapping with an empty vector hands out each result once. With entries {a, 1, b, 0} stored,
    // this call returns all four and the next one, if nothing new arrived, returns an array of
    // length 0 rather than null.
    values.swap(s_listener.results);
    jlongArray array = env->NewLongArray(static_cast<jsize>(values.size()));
    if (array != nullptr && !values.empty())
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_PfHooks_openURL(JNIEnv* env, jclass, jstring url)
{
    pf::Launcher launcher;
    return launcher.openURL(io::Jni::toString(env, url)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_PfHooks_deviceIdHash(JNIEnv* env, jclass)
{
    pf::DeviceID id;
    lang::String hash = id.getDeviceIDHash();
    // The bytes as Latin-1 characters, so the Java side sees each byte.
    std::vector<jchar> units;
    // The cast stops sign extension where char is signed: byte 0xE9 would be -23 and widen to
    // 0xFFE9, but through unsigned char it becomes 0x00E9.
    for (int i = 0; i < hash.length(); ++i)
        units.push_back(static_cast<unsigned char>(hash[i]));
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

JNIEXPORT jbyteArray JNICALL Java_orbalune_testapp_PfHooks_deviceId(JNIEnv* env, jclass)
{
    pf::DeviceID id;
    lang::Array<unsigned char> bytes = id.getDeviceID();
    jbyteArray array = env->NewByteArray(bytes.size());
    // Taking the address of bytes[0] needs at least one element, so an empty ID skips the copy and
    // yields an empty array.
    if (array != nullptr && bytes.size() > 0)
        env->SetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<const jbyte*>(&bytes[0]));
    return array;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_PfHooks_unavailableServices(JNIEnv* env, jclass)
{
    pf::LocalNotifications notifications;
    pf::VideoPlayer player;
    pf::Launcher launcher;
    CountingObserver observer;
    auto b = [](bool value) { return value ? "true" : "false"; };
    std::string text = std::string("notifications=") + b(notifications.isAvailable()) +
        " add=" + b(notifications.addNotificationAfter("id", 1.0f, "text")) +
        " remove=" + b(notifications.removeNotification("id"));
    // These two calls return nothing to report, so they add no field to the text; the test only
    // shows that they come back.
    notifications.removeAllNotifications();
    notifications.checkForNotifications();
    text += std::string(" video=") + b(player.playFullscreen("intro.mp4", &observer)) +
        " ended=" + std::to_string(observer.ended) +
        " open=" + b(launcher.open("x")) + " program=" + b(launcher.openProgram("x")) +
        " sms=" + b(launcher.openSMS("1", "2", "3", "4"));
    return env->NewStringUTF(text.c_str());
}

JNIEXPORT void JNICALL Java_orbalune_testapp_PfHooks_luaOpen(JNIEnv* env, jclass)
{
    try
    {
        // Closing first makes a repeated luaOpen start from a fresh interpreter, with no globals
        // left from the previous one.
        closeLua();
        s_lua = new lua::LuaState;
        s_module.reset(new lua::WebViewLuaInterface(s_lua.ptr()));
    }
    catch (const lang::Throwable& error)
    {
        throwJava(env, error.getMessage().format().c_str());
    }
}

JNIEXPORT void JNICALL Java_orbalune_testapp_PfHooks_luaClose(JNIEnv*, jclass)
{
    closeLua();
}

// Compiles the text as a chunk named "test". A failure thrown by compile comes back as the
// returned message, and an empty string means nothing was thrown; only a missing interpreter
// raises a Java exception.
JNIEXPORT jstring JNICALL Java_orbalune_testapp_PfHooks_lua(JNIEnv* env, jclass, jstring code)
{
    if (s_lua == nullptr)
    {
        throwJava(env, "no interpreter");
        return nullptr;
    }
    lang::String text = io::Jni::toString(env, code);
    lang::String error;
    try
    {
        s_lua->compile(text.c_str(), text.length(), "test", nullptr);
    }
    catch (const lang::Throwable& e)
    {
        error = e.getMessage().format();
    }
    return io::Jni::newString(env, error);
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_PfHooks_luaGlobal(JNIEnv* env, jclass, jstring name)
{
    if (s_lua == nullptr)
    {
        throwJava(env, "no interpreter");
        return nullptr;
    }
    lua_State* L = s_lua->getState();
    lang::String key = io::Jni::toString(env, name);
    // Pushes exactly one value, nil if the global is unset. The lua_pop below balances it, so
    // luaTop reads the same before and after this hook.
    lua_getfield(L, LUA_GLOBALSINDEX, key.c_str());
    lang::String value("(none)");
    // lua_isstring also accepts numbers, and lua_tolstring then converts the stack copy in place:
    // a global 12 is returned as "12". Nil, tables and functions match neither branch and give
    // "(none)".
    if (lua_isstring(L, -1))
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // The characters belong to Lua and are only sure to last while the value is on the stack,
        // so they are copied before the pop. The explicit length keeps embedded zero bytes.
        value = lang::String(text, static_cast<int>(length));
    }
    else if (lua_isboolean(L, -1))
    {
        value = lua_toboolean(L, -1) ? "true" : "false";
    }
    lua_pop(L, 1);
    return io::Jni::newString(env, value);
}

// Lets a test check that earlier calls left no values behind on the stack. The -1 comes with a
// pending exception, as a real count is never negative.
JNIEXPORT jint JNICALL Java_orbalune_testapp_PfHooks_luaTop(JNIEnv* env, jclass)
{
    if (s_lua == nullptr)
    {
        throwJava(env, "no interpreter");
        return -1;
    }
    return lua_gettop(s_lua->getState());
}

} // extern "C"
