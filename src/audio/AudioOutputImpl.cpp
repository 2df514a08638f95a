/*
 * Ties a Java audio track to the mixer: creates the track object, starts and stops both together,
 * and passes each pull for PCM on to the mixer. This object's address travels to Java as a handle
 * and comes back with every pull. The mixer is started before the track and stopped after it, so
 * that pulls find it running.
 */
#include "audio/AudioOutputImpl.h"
#include "io/Jni.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <cstdint>

namespace audio
{

namespace
{

const char* const JAVA_CLASS = "com/pelmo/vumi/AudioOutput";

} // namespace

AudioOutputImpl::AudioOutputImpl(const AudioConfiguration& config) :
    m_config(config),
    m_started(false),
    m_masterVolume(1.0f),
    m_pulls(0),
    m_class(nullptr),
    m_object(nullptr),
    m_startOutput(nullptr),
    m_stopOutput(nullptr)
{
    checkConfiguration(config, "AudioOutput");
    const int bytes = bufferSize(config);

    JNIEnv* env = io::Jni::rendererEnv();
    // The new Java object is a local reference that ends with this frame, which is why a global
    // one is kept. Method ids are not references and need no such care.
    io::Jni::LocalFrame frame(env, 8);
    m_class = io::Jni::findClass(env, JAVA_CLASS);
    jmethodID init = io::Jni::method(env, m_class, "<init>", "(JIIII)V");
    m_startOutput = io::Jni::method(env, m_class, "startOutput", "()V");
    m_stopOutput = io::Jni::method(env, m_class, "stopOutput", "()V");
    // The handle leaves while the constructor is still running; the mixer and the atomics that
    // mixData() uses are already initialized by then.
    jobject object = env->NewObject(m_class, init, handle(), static_cast<jint>(config.samplesPerSecond),
                                    static_cast<jint>(config.channels), static_cast<jint>(config.bitsPerSample),
                                    static_cast<jint>(bytes));
    // JNI permits few calls while an exception is pending, so it is cleared before NewGlobalRef;
    // failure then shows as a null object.
    io::Jni::clearException(env);
    if (object != nullptr)
        m_object = env->NewGlobalRef(object);
    // The class is needed during construction only; the frame drops it.
    m_class = nullptr;
    if (m_object == nullptr)
        lang::throwError(lang::Exception(lang::Format("Failed to create com.pelmo.vumi.AudioOutput object")));
}

AudioOutputImpl::~AudioOutputImpl()
{
    try
    {
        // This must come before the global reference is deleted, because the Java stop call is
        // made on m_object.
        stopOutput();
    }
    catch (...)
    {
        // A destructor goes on: the Java side may already be gone.
    }
    JNIEnv* env = io::Jni::env();
    if (env != nullptr && m_object != nullptr)
        env->DeleteGlobalRef(m_object);
    m_object = nullptr;
}

void AudioOutputImpl::callJava(jmethodID method, const char* what)
{
    JNIEnv* env = io::Jni::rendererEnv();
    env->CallVoidMethod(m_object, method);
    io::Jni::check(env, what);
}

void AudioOutputImpl::startOutput()
{
    if (isStarted())
        return;
    // Pulls may begin before the Java call returns, so the flag and the mixer are set first.
    m_started.store(true, std::memory_order_relaxed);
    m_mixer.start();
    try
    {
        callJava(m_startOutput, "AudioOutput.startOutput");
    }
    catch (...)
    {
        // The track did not start: the output stays stopped.
        m_started.store(false, std::memory_order_relaxed);
        m_mixer.stop();
        throw;
    }
}

void AudioOutputImpl::stopOutput()
{
    if (!isStarted())
        return;
    // Cleared before the Java call: if that throws, the output already counts as stopped and
    // another stopOutput() does nothing.
    m_started.store(false, std::memory_order_relaxed);
    // The Java side returns once its pulling thread has ended.
    try
    {
        callJava(m_stopOutput, "AudioOutput.stopOutput");
    }
    catch (...)
    {
        m_mixer.stop();
        throw;
    }
    m_mixer.stop();
}

void AudioOutputImpl::mixData(void* destination, int bytes)
{
    m_pulls.fetch_add(1, std::memory_order_relaxed);
    // The master volume is read once per pull, so one buffer has one value and a change is heard
    // from the next pull.
    switch (m_config.bitsPerSample)
    {
    case 8:
        m_mixer.mixUnlimited8(m_config, destination, bytes, getMasterVolume());
        break;
    case 16:
        m_mixer.mixUnlimited16(m_config, destination, bytes, getMasterVolume());
        break;
    default:
        break;
    }
}

jlong AudioOutputImpl::handle() const
{
    // With 32-bit pointers, address 0x80001000 becomes 0xFFFFFFFF80001000, and the narrowing cast
    // in fromHandle() restores it.
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(this));
}

AudioOutputImpl* AudioOutputImpl::fromHandle(jlong handle)
{
    return reinterpret_cast<AudioOutputImpl*>(static_cast<std::intptr_t>(handle));
}

void AudioOutputImpl::checkConfiguration(const AudioConfiguration& config, const char* what)
{
    const lang::String name(what);
    if (config.channels != 1 && config.channels != 2)
        lang::throwError(lang::Exception(lang::Format("Unsupported count of channels while creating {0}", name)));
    if (config.bitsPerSample != 8 && config.bitsPerSample != 16)
        lang::throwError(lang::Exception(lang::Format("Unsupported bits per sample while creating {0}", name)));
    if (!AudioConfiguration::isSupportedRate(config.samplesPerSecond))
        lang::throwError(lang::Exception(lang::Format("Unsupported samples per second while creating {0}", name)));
}

int AudioOutputImpl::bufferSize(const AudioConfiguration& config)
{
    const int frame = config.channels * (config.bitsPerSample / 8);
    // A zero frame, as from fewer than 8 bits, would divide by zero in the remainder below.
    if (frame <= 0 || config.samplesPerSecond <= 0)
        return 0;
    // Computed in 64 bits so that the product cannot overflow int. For 44100 Hz 16-bit stereo: 4 *
    // 44100 / 5 = 35280 bytes, already whole frames, which grows to 65536.
    long long n = static_cast<long long>(frame) * config.samplesPerSecond / 5;
    if (n % frame != 0)
        n += frame - n % frame;
    // Checked configurations have frames of 1, 2 or 4 bytes, so the power of two still holds whole
    // frames.
    long long size = 1;
    while (size < n)
        size <<= 1;
    return static_cast<int>(size);
}

} // audio
