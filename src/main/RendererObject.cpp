/*
 * Maintains the shared environment pointer and the one global reference to the renderer, replacing
 * the reference only when the object changes.
 */
#include "main/RendererObject.h"
#include "lang/JavaEnv.h"

namespace entry
{

void RendererObject::enter(JNIEnv* env, jobject renderer)
{
    s_env = env;
    // Two references to one object may differ as pointers, so IsSameObject has to compare them.
    if (s_activityObject != nullptr && env->IsSameObject(s_activityObject, renderer))
        return;
    jobject held = renderer != nullptr ? env->NewGlobalRef(renderer) : nullptr;
    if (env->ExceptionCheck())
    {
        // A pending exception would forbid most later JNI calls.
        env->ExceptionClear();
        held = nullptr;
    }
    if (s_activityObject != nullptr)
        env->DeleteGlobalRef(s_activityObject);
    s_activityObject = held;
}

void RendererObject::release(JNIEnv* env)
{
    if (s_activityObject != nullptr)
        env->DeleteGlobalRef(s_activityObject);
    s_activityObject = nullptr;
}

} // entry
