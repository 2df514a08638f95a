/*
 * Builds the Java strings for a dialog and calls the renderer's showAlert. The alert and the
 * listener travel as plain addresses that hold no reference, and the same numbers are cast back to
 * pointers when the answer arrives.
 */
#include "pf/AlertBoxImpl.h"
#include "pf/AlertBox.h"
#include "io/Jni.h"
#include <cstdint>

namespace pf
{

namespace
{

// Rows are indexed by the AlertBoxType value and columns by button index, so the order must match
// both the enum and AlertBox::resultOf().
const char* const s_captions[5][3] =
{
    {"Ok", nullptr, nullptr},
    {"Ok", "Cancel", nullptr},
    {"Abort", "Retry", "Ignore"},
    {"Yes", "No", nullptr},
    {"Retry", "Cancel", nullptr},
};

jlong handle(const void* p)
{
    // Addresses travel sign-extended, so 32-bit ARM and x86_64 agree.
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(p));
}

} // namespace

void AlertBoxImpl::show(AlertBox* alert, const lang::String& title, const lang::String& message, int type,
                        AlertBoxListener* listener)
{
    JNIEnv* env = io::Jni::rendererEnv();
    jobject renderer = io::Jni::rendererObject();
    io::Jni::LocalFrame frame(env, 8);
    jclass cls = env->GetObjectClass(renderer);
    jmethodID method = io::Jni::method(env, cls, "showAlert",
        "(JJILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    jstring jtitle = io::Jni::newString(env, title);
    jstring jmessage = io::Jni::newString(env, message);
    // Unused buttons reach Java as null; a type outside 0 to 4 sends three nulls instead of
    // reading past the table.
    jstring captions[3] = {nullptr, nullptr, nullptr};
    if (type >= 0 && type < 5)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (s_captions[type][i] != nullptr)
                captions[i] = io::Jni::newString(env, lang::String(s_captions[type][i]));
        }
    }
    env->CallVoidMethod(renderer, method, handle(alert), handle(listener), static_cast<jint>(type),
                        jtitle, jmessage, captions[0], captions[1], captions[2]);
    // A Java exception stays pending after the call, so it is checked here and reaches
    // AlertBox::show() as a C++ exception.
    io::Jni::check(env, "showAlert");
}

} // pf
