#ifndef IO_JAVAACTIVITY_H
#define IO_JAVAACTIVITY_H

#include <jni.h>

namespace io
{

/**
 * The one place through which the file layer reaches the Java side: the
 * environment of the running renderer entry point and the renderer's Java
 * object, on whose class "readFile" is looked up. Both are valid only on
 * the renderer thread while an entry point (or something it calls) runs.
 */
class JavaActivity
{
public:
    /** The saved Java environment, or null when no entry point stored one. */
    static JNIEnv* env();

    /** The renderer's Java object, or null when none was stored. */
    static jobject object();
};

} // io

#endif // IO_JAVAACTIVITY_H
