// The native method of com.pelmo.vumi.AudioOutput: the Java track's own
// thread pulls mixed PCM here. It uses the environment it is given (never
// the renderer's), calls no Java, and lets no C++ exception out.

#include "audio/AudioOutputEntryPoint.h"
#include "audio/AudioOutputImpl.h"

JNIEXPORT void JNICALL Java_com_pelmo_vumi_AudioOutput_nativeMixData(JNIEnv* env, jobject, jlong handle,
                                                                    jbyteArray buffer, jint bytes)
{
    audio::AudioOutputImpl* output = audio::AudioOutputImpl::fromHandle(handle);
    if (output == nullptr || buffer == nullptr)
        return;
    const jsize length = env->GetArrayLength(buffer);
    const int count = bytes < 0 ? 0 : (bytes > length ? length : bytes);
    jbyte* elements = env->GetByteArrayElements(buffer, nullptr);
    if (elements == nullptr)
        return;
    try
    {
        output->mixData(elements, count);
    }
    catch (...)
    {
        // The mixer ends plays whose reads fail; anything else is dropped
        // here rather than cross into Java.
    }
    env->ReleaseByteArrayElements(buffer, elements, 0);
}
