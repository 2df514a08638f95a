// Native methods of orbalune.testapp.AudioHooks: one audio output over the
// real Java track, steered by the Java tests from the thread that stored
// the renderer's environment (PfHooks.enter).

#include "JavaThrow.h"
#include "audio/AudioClip.h"
#include "audio/AudioOutput.h"
#include "lang/Throwable.h"
#include <jni.h>
#include <vector>

using testapp::throwJava;

namespace
{

// Null before createOutput and after destroyOutput; withOutput reports that state to Java as an
// exception.
lang::Ptr<audio::AudioOutput> s_output;
// Keeps a reference to each clip that playPcm makes, so the clip outlives that call's local
// pointer. The list grows with each play and is emptied by destroyOutput.
std::vector<lang::Ptr<audio::AudioClip> > s_clips;

/** Runs body with the output; a C++ failure becomes a Java RuntimeException. */
template <class Body>
void withOutput(JNIEnv* env, Body body)
{
    try
    {
        // throwJava only marks an exception as pending and C++ carries on, so the return is what
        // keeps body from running on a null output. The calling hook then returns the default it
        // set beforehand.
        if (s_output == nullptr)
        {
            throwJava(env, "no audio output");
            return;
        }
        body(*s_output);
    }
    catch (const lang::Throwable& error)
    {
        throwJava(env, error.getMessage().format().c_str());
    }
}

} // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_orbalune_testapp_AudioHooks_createOutput(JNIEnv* env, jclass, jint rate, jint channels,
                                                                       jint bits)
{
    try
    {
        // The old output is let go before the new one is built. If the constructor throws,
        // s_output stays null and later hooks raise "no audio output".
        s_output = nullptr;
        // Java passes rate, channels, bits, while the configuration takes channels, bits, rate.
        s_output = new audio::AudioOutput(audio::AudioConfiguration(channels, bits, rate));
        // Java gets a local reference of its own, which the VM frees; the reference held by the
        // implementation stays untouched.
        return env->NewLocalRef(s_output->impl()->javaObject());
    }
    catch (const lang::Throwable& error)
    {
        throwJava(env, error.getMessage().format().c_str());
        return nullptr;
    }
}

JNIEXPORT void JNICALL Java_orbalune_testapp_AudioHooks_destroyOutput(JNIEnv*, jclass)
{
    // Clips are built with a pointer to the output, so they are released first.
    s_clips.clear();
    s_output = nullptr;
}

JNIEXPORT jint JNICALL Java_orbalune_testapp_AudioHooks_playPcm(JNIEnv* env, jclass, jbyteArray pcm, jint channels,
                                                               jint bits, jint rate, jfloat volume, jboolean loop,
                                                               jint track)
{
    // Java sees -1 when there is no output or a step throws before playClip returns.
    jint id = -1;
    withOutput(env, [&](audio::AudioOutput& output) {
        const jsize n = env->GetArrayLength(pcm);
        std::vector<jbyte> bytes(static_cast<size_t>(n));
        // Copying the region leaves no array elements to release, even if the clip's constructor
        // throws.
        env->GetByteArrayRegion(pcm, 0, n, bytes.data());
        lang::Ptr<audio::AudioClip> clip =
            new audio::AudioClip(&output, bytes.data(), n, audio::AudioConfiguration(channels, bits, rate));
        s_clips.push_back(clip);
        id = output.playClip(clip, volume, loop == JNI_TRUE, track);
    });
    return id;
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_AudioHooks_isPlaying(JNIEnv* env, jclass, jint id)
{
    // Stays false when withOutput fails; an exception is then pending as well.
    bool playing = false;
    withOutput(env, [&](audio::AudioOutput& output) { playing = output.isClipPlaying(id); });
    return playing ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_AudioHooks_start(JNIEnv* env, jclass)
{
    withOutput(env, [](audio::AudioOutput& output) { output.startOutput(); });
}

JNIEXPORT void JNICALL Java_orbalune_testapp_AudioHooks_stop(JNIEnv* env, jclass)
{
    withOutput(env, [](audio::AudioOutput& output) { output.stopOutput(); });
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_AudioHooks_isStarted(JNIEnv* env, jclass)
{
    bool started = false;
    withOutput(env, [&](audio::AudioOutput& output) { started = output.isStarted(); });
    return started ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_AudioHooks_setVolumes(JNIEnv* env, jclass, jfloat master, jfloat track,
                                                                  jint trackNumber)
{
    withOutput(env, [&](audio::AudioOutput& output) {
        output.setMasterVolume(master);
        output.setTrackVolume(track, trackNumber);
    });
}

JNIEXPORT jint JNICALL Java_orbalune_testapp_AudioHooks_pullCount(JNIEnv* env, jclass)
{
    jint count = 0;
    withOutput(env, [&](audio::AudioOutput& output) { count = output.impl()->pullCount(); });
    return count;
}

} // extern "C"
