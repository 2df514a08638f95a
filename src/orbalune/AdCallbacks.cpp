// The Java ad views' reports. The handle is the Admob given to the wrappers'
// constructors; one that belongs to no live bridge (0, made up, or of a
// bridge already deleted) reaches nothing. A script failure of the function
// a report calls is printed and goes no further: nothing crosses into Java.

#include "orbalune/Admob.h"
#include "pf/Report.h"
#include <jni.h>

// javac's declarations of the four natives: a definition below whose name or
// signature differs from them leaves a declared function undefined, and the
// table at the end then fails the link.
#include "com_pelmo_glimmerfox_AdViewWrapper.h"
#include "com_pelmo_glimmerfox_InterstitialAdWrapper.h"

namespace
{

template <class Body>
void report(jlong handle, Body body)
{
    orbalune::Admob* bridge = orbalune::Admob::fromHandle(handle);
    if (bridge == nullptr)
        return;
    pf::Report::guarded("Admob", "unknown exception in an ad report", [&] { body(bridge); });
}

} // namespace

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_glimmerfox_AdViewWrapper_requestAdCallback(
    JNIEnv*, jobject, jlong handle, jboolean success)
{
    report(handle, [&](orbalune::Admob* bridge) { bridge->requestAdCallback(success != JNI_FALSE); });
}

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_glimmerfox_AdViewWrapper_hidingFinishedCallback(
    JNIEnv*, jobject, jlong handle)
{
    report(handle, [&](orbalune::Admob* bridge) { bridge->hidingFinished(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_glimmerfox_InterstitialAdWrapper_fullScreenAdDisappeared(
    JNIEnv*, jobject, jlong handle, jboolean wasAd)
{
    report(handle, [&](orbalune::Admob* bridge) { bridge->fullScreenAdDisappeared(wasAd != JNI_FALSE); });
}

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_glimmerfox_InterstitialAdWrapper_setVideoReady(
    JNIEnv*, jobject, jlong handle, jboolean ready)
{
    report(handle, [&](orbalune::Admob* bridge) { bridge->setVideoReady(ready != JNI_FALSE); });
}

namespace
{

// Names every native javac declared (see the includes above).
__attribute__((used)) void* const s_adExports[] = {
    reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_AdViewWrapper_requestAdCallback),
    reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_AdViewWrapper_hidingFinishedCallback),
    reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_InterstitialAdWrapper_fullScreenAdDisappeared),
    reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_InterstitialAdWrapper_setVideoReady),
};

} // namespace
