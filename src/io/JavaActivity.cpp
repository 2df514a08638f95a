/*
 * Returns the stored pointers unchecked, so callers must test for null.
 */
#include "io/JavaActivity.h"
#include "lang/JavaEnv.h"

namespace io
{

JNIEnv* JavaActivity::env()
{
    return s_env;
}

jobject JavaActivity::object()
{
    return s_activityObject;
}

} // io
