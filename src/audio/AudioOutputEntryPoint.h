#ifndef AUDIO_AUDIOOUTPUTENTRYPOINT_H
#define AUDIO_AUDIOOUTPUTENTRYPOINT_H

#include <jni.h>

extern "C" {

/**
 * com.pelmo.vumi.AudioOutput.nativeMixData(long handle, byte[] buffer, int
 * bytes): mixes min(max(bytes, 0), buffer.length) bytes of PCM into the
 * array for the output whose handle it is (audio::AudioOutputImpl). Called
 * on the Java track's own thread.
 */
JNIEXPORT void JNICALL Java_com_pelmo_vumi_AudioOutput_nativeMixData(JNIEnv* env, jobject track, jlong handle,
                                                                    jbyteArray buffer, jint bytes);
}

#endif // AUDIO_AUDIOOUTPUTENTRYPOINT_H
