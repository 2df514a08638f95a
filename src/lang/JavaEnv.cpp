/*
 * Defines the JNI handles that native code shares.
 */
#include "lang/JavaEnv.h"

// Null until a renderer entry point stores it.
JNIEnv* s_env = nullptr;
jobject s_activityObject = nullptr;
