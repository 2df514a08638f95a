#ifndef IO_JNI_H
#define IO_JNI_H

#include "lang/String.h"
#include <jni.h>

namespace io
{

/**
 * Helpers of every call from native code into Java. Each Java call is
 * followed by a check for a pending Java exception, which is cleared; a
 * missing class or method, or a Java exception, becomes a lang::Exception
 * that names what failed, so nothing returns into Java with an exception
 * pending and nothing dereferences a missing method. Strings cross as
 * UTF-16, so characters above U+FFFF survive both ways.
 *
 * The renderer thread only: the environment is the one the renderer entry
 * points store (s_env), and the renderer object the global reference that
 * the entry layer holds (s_activityObject); this class is the one place
 * through which the library reads them.
 */
class Jni
{
public:
    /** The saved Java environment, or null when no entry point stored one. */
    static JNIEnv* env();

    /** The renderer's Java object, or null when there is none. */
    static jobject object();

    /** The renderer thread's Java environment; throws lang::Exception when none was stored. */
    static JNIEnv* rendererEnv();

    /** The renderer's Java object (a global reference); throws lang::Exception when there is none. */
    static jobject rendererObject();

    /** Clears a pending Java exception; true when one was pending. */
    static bool clearException(JNIEnv* env);

    /**
     * When a Java exception is pending: clears it and throws lang::Exception
     * "Java exception in {0}: {1}" ({0} what, {1} the exception's text).
     */
    static void check(JNIEnv* env, const char* what);

    /** FindClass; a missing class throws lang::Exception "Java class {0} not found". */
    static jclass findClass(JNIEnv* env, const char* name);

    /** GetMethodID; a missing method throws lang::Exception "Java method {0} {1} not found". */
    static jmethodID method(JNIEnv* env, jclass cls, const char* name, const char* signature);

    /** GetStaticMethodID; a missing method throws as method() does. */
    static jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature);

    /** The text of a Java string, read as UTF-16; the empty text for null. */
    static lang::String toString(JNIEnv* env, jstring text);

    /** A new Java string from the text's UTF-16 form; failures throw as check() does. */
    static jstring newString(JNIEnv* env, const lang::String& text);

    /**
     * A frame of local references around a stretch of Java calls, popped on
     * every way out (C++ exceptions included). Failing to push throws.
     */
    class LocalFrame
    {
    public:
        LocalFrame(JNIEnv* env, int capacity);
        ~LocalFrame();

        LocalFrame(const LocalFrame&) = delete;
        LocalFrame& operator=(const LocalFrame&) = delete;

    private:
        JNIEnv* m_env;
    };

    Jni() = delete;
};

} // io

#endif // IO_JNI_H
