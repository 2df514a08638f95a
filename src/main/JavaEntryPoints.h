#ifndef MAIN_JAVAENTRYPOINTS_H
#define MAIN_JAVAENTRYPOINTS_H

#include <jni.h>

// The native methods of com.pelmo.vumi.MyRenderer. Called one at a time on
// the Java renderer thread; no C++ exception leaves them.

extern "C" {

/** Start-up with the surface size and the application data folder; false when it failed. */
JNIEXPORT jboolean JNICALL Java_com_pelmo_vumi_MyRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                     jint height, jstring path);

/** One frame; false once the application asked to quit or the frame failed. */
JNIEXPORT jboolean JNICALL Java_com_pelmo_vumi_MyRenderer_nativeUpdate(JNIEnv* env, jobject thiz);

/** A touch: action 0 down, 1 up, 2 to 4 move; other actions are ignored. */
JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeInput(JNIEnv* env, jobject thiz, jint action, jfloat x,
                                                                  jfloat y, jint pointer);

/** An Android key code; only back (4) and menu (82) are passed on. */
JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeKeyInput(JNIEnv* env, jobject thiz, jint code,
                                                                     jboolean down);

/** A new surface size for the device; returns 1. */
JNIEXPORT jint JNICALL Java_com_pelmo_vumi_MyRenderer_nativeResize(JNIEnv* env, jobject thiz, jint width,
                                                                   jint height);

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativePause(JNIEnv* env, jobject thiz);

JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeResume(JNIEnv* env, jobject thiz);

/** Shutdown; a later start-up starts over. */
JNIEXPORT void JNICALL Java_com_pelmo_vumi_MyRenderer_nativeDeinit(JNIEnv* env, jobject thiz);

} // extern "C"

#endif // MAIN_JAVAENTRYPOINTS_H
