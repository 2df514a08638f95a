/*
 * Opens a URL by calling the renderer object's Java method over JNI. The local frame is set up
 * before the class and string references that live in it.
 */
#include "pf/LauncherImpl.h"
#include "io/Jni.h"

namespace pf
{

void LauncherImpl::openURL(const lang::String& url)
{
    JNIEnv* env = io::Jni::rendererEnv();
    jobject renderer = io::Jni::rendererObject();
    io::Jni::LocalFrame frame(env, 4);
    jclass cls = env->GetObjectClass(renderer);
    jmethodID method = io::Jni::method(env, cls, "openURL", "(Ljava/lang/String;)V");
    jstring jurl = io::Jni::newString(env, url);
    env->CallVoidMethod(renderer, method, jurl);
    // A Java exception stays pending after CallVoidMethod returns, so it has to be picked up here.
    io::Jni::check(env, "openURL");
}

} // pf
