#ifndef MAIN_RENDEREROBJECT_H
#define MAIN_RENDEREROBJECT_H

#include <jni.h>

namespace entry
{

/**
 * Keeps s_env and s_activityObject for the rest of the system. s_env is the
 * renderer thread's environment, stored on every entry point. The renderer
 * object is held as a JNI global reference: a local reference would die
 * when the entry point returns, yet Java callbacks delivered later on the
 * renderer thread (web view, alert) still read files through it.
 */
class RendererObject
{
public:
    /**
     * Stores the environment, and makes a global reference to renderer when
     * none is held or when it is a different object than the one held (the
     * old reference is deleted). When the reference cannot be made, none is
     * held.
     */
    static void enter(JNIEnv* env, jobject renderer);

    /** Deletes the global reference (at shutdown); none is held afterwards. */
    static void release(JNIEnv* env);

    RendererObject() = delete;
};

} // entry

#endif // MAIN_RENDEREROBJECT_H
