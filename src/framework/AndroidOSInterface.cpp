/*
 * Answers the platform questions of the application on Android, where only isSilentProfile()
 * crosses into Java and the other methods do nothing or return constants.
 */
#include "framework/AndroidOSInterface.h"
#include "io/Jni.h"

namespace framework
{

AndroidOSInterface::AndroidOSInterface()
{
}

AndroidOSInterface::~AndroidOSInterface()
{
}

void AndroidOSInterface::loadShaders(const lang::String&, bool)
{
}

lang::String AndroidOSInterface::getDefaultDataPath()
{
    return lang::String();
}

void AndroidOSInterface::setResolution(int, int)
{
}

void AndroidOSInterface::setOrientation(gr::Context::OrientationType)
{
}

void AndroidOSInterface::allowSleep(bool)
{
}

bool AndroidOSInterface::isSilentProfile()
{
    JNIEnv* env = io::Jni::rendererEnv();
    jobject renderer = io::Jni::rendererObject();
    io::Jni::LocalFrame frame(env, 2);
    jclass cls = env->GetObjectClass(renderer);
    // The signature stands for no arguments and a boolean result, so it must agree with both the
    // Java method and CallBooleanMethod below.
    jmethodID method = io::Jni::method(env, cls, "isSilentProfile", "()Z");
    const jboolean silent = env->CallBooleanMethod(renderer, method);
    // Must directly follow the call: while a Java exception is pending the result means nothing
    // and most JNI functions may not be called.
    io::Jni::check(env, "isSilentProfile");
    return silent != JNI_FALSE;
}

void AndroidOSInterface::startUpdate()
{
}

void AndroidOSInterface::stopUpdate()
{
}

void AndroidOSInterface::setFullscreen(bool)
{
}

bool AndroidOSInterface::isFullscreen() const
{
    return true;
}

bool AndroidOSInterface::captureMouse(bool)
{
    return true;
}

bool AndroidOSInterface::isMouseCaptured() const
{
    return false;
}

void AndroidOSInterface::setCursor(const lang::String&)
{
}

} // framework
