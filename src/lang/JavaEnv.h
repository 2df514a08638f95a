#ifndef LANG_JAVAENV_H
#define LANG_JAVAENV_H

#include <jni.h>

/**
 * The Java environment of the renderer thread. Each renderer entry point
 * stores its JNIEnv argument here as its first action; nothing clears it.
 * It is valid only on the renderer thread while an entry point (or something
 * it calls) runs. The audio entry point and the Java callbacks of the web
 * view, alert box and ad wrappers do not store it.
 */
extern JNIEnv* s_env;

/**
 * The renderer's Java object, stored by the same entry points right after
 * s_env. It is a global reference held by the entry layer (made at start-up,
 * replaced when another renderer object calls, deleted at shutdown), so the
 * Java callbacks that run after an entry point has returned can still use
 * it. The file layer calls its "readFile" method to read shipped files.
 */
extern jobject s_activityObject;

#endif // LANG_JAVAENV_H
