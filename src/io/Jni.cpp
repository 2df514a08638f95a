/*
 * Wraps JNI calls so that a Java failure is cleared first and then thrown as a lang::Exception.
 * The lookup helpers clear through clearException() and name the missing item, while check() also
 * asks describe() for the exception's own text. Strings are copied through temporary UTF-16
 * arrays, and LocalFrame releases the local references made during its lifetime.
 */
#include "io/Jni.h"
#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/JavaEnv.h"

namespace io
{

namespace
{

/** The text of a pending exception's toString(), without leaving anything pending. */
lang::String describe(JNIEnv* env, jthrowable error)
{
    // Each failure below is cleared and answered with a fixed text, so describing one exception
    // cannot raise another.
    if (error == nullptr)
        return lang::String("(unknown)");
    lang::String text("(no description)");
    jclass objectClass = env->FindClass("java/lang/Object");
    if (env->ExceptionCheck())
    {
        env->ExceptionClear();
        return text;
    }
    jmethodID toStringMethod = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || toStringMethod == nullptr)
    {
        env->ExceptionClear();
        env->DeleteLocalRef(objectClass);
        return text;
    }
    jstring description = static_cast<jstring>(env->CallObjectMethod(error, toStringMethod));
    if (env->ExceptionCheck())
        env->ExceptionClear();
    else if (description != nullptr)
        text = Jni::toString(env, description);
    env->DeleteLocalRef(description);
    env->DeleteLocalRef(objectClass);
    return text;
}

} // namespace

JNIEnv* Jni::env()
{
    return s_env;
}

jobject Jni::object()
{
    // A global reference held by the entry layer from start-up to shutdown,
    // so it stays valid for callbacks that run after an entry point returned.
    return s_activityObject;
}

JNIEnv* Jni::rendererEnv()
{
    JNIEnv* env = Jni::env();
    if (env == nullptr)
        lang::throwError(lang::Exception(lang::Format("No Java environment: no renderer call has run")));
    return env;
}

jobject Jni::rendererObject()
{
    jobject renderer = Jni::object();
    if (renderer == nullptr)
        lang::throwError(lang::Exception(lang::Format("No Java renderer object")));
    return renderer;
}

bool Jni::clearException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

void Jni::check(JNIEnv* env, const char* what)
{
    if (!env->ExceptionCheck())
        return;
    // The reference is taken before the clear, which would otherwise lose the exception. The clear
    // must come before describe(), because JNI forbids most calls, FindClass among them, while an
    // exception is pending.
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    const lang::String text = describe(env, error);
    env->DeleteLocalRef(error);
    lang::throwError(lang::Exception(lang::Format("Java exception in {0}: {1}", what, text)));
}

jclass Jni::findClass(JNIEnv* env, const char* name)
{
    jclass cls = env->FindClass(name);
    // clearException() stands first on purpose: a failed lookup returns null and also leaves an
    // exception pending, and testing for null first would skip the clear.
    if (clearException(env) || cls == nullptr)
        lang::throwError(lang::Exception(lang::Format("Java class {0} not found", name)));
    return cls;
}

jmethodID Jni::method(JNIEnv* env, jclass cls, const char* name, const char* signature)
{
    jmethodID id = env->GetMethodID(cls, name, signature);
    if (clearException(env) || id == nullptr)
        lang::throwError(lang::Exception(lang::Format("Java method {0} {1} not found", name, signature)));
    return id;
}

jmethodID Jni::staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature)
{
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (clearException(env) || id == nullptr)
        lang::throwError(lang::Exception(lang::Format("Java method {0} {1} not found", name, signature)));
    return id;
}

lang::String Jni::toString(JNIEnv* env, jstring text)
{
    if (text == nullptr)
        return lang::String();
    const jsize length = env->GetStringLength(text);
    // One unit more than the length, for the zero that ends the text; GetStringRegion is not
    // relied on to write it, and fromUTF16() is given no length.
    lang::Array<short> units(length + 1);
    if (length > 0)
        env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (clearException(env))
        return lang::String();
    units[length] = 0;
    return lang::String::fromUTF16(units.data());
}

jstring Jni::newString(JNIEnv* env, const lang::String& text)
{
    // A UTF-8 byte never yields more than one UTF-16 unit.
    lang::Array<short> units(text.length() + 1);
    const int count = text.getUTF16(units.data(), units.size());
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), count);
    check(env, "NewString");
    return result;
}

Jni::LocalFrame::LocalFrame(JNIEnv* env, int capacity) :
    m_env(env)
{
    // A failed push normally leaves an OutOfMemoryError pending, which check() clears and throws;
    // the second throw covers a failure without one. Either way the constructor does not finish,
    // so the destructor never pops a frame that was not pushed.
    if (env->PushLocalFrame(capacity) != 0)
    {
        check(env, "PushLocalFrame");
        lang::throwError(lang::Exception(lang::Format("Java local frame could not be made")));
    }
}

Jni::LocalFrame::~LocalFrame()
{
    // Null means no reference is carried out of the frame, so local references made inside it must
    // not be used afterwards.
    m_env->PopLocalFrame(nullptr);
}

} // io
