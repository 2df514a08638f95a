#ifndef TESTAPP_JAVATHROW_H
#define TESTAPP_JAVATHROW_H

#include <jni.h>

namespace testapp
{

/** Raises a Java RuntimeException with message, unless one is already pending. */
inline void throwJava(JNIEnv* env, const char* message)
{
    if (env->ExceptionCheck())
        return;
    jclass cls = env->FindClass("java/lang/RuntimeException");
    if (cls != nullptr)
        env->ThrowNew(cls, message);
}

} // namespace testapp

#endif
