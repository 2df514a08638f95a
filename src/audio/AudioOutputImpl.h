#ifndef AUDIO_AUDIOOUTPUTIMPL_H
#define AUDIO_AUDIOOUTPUTIMPL_H

#include "audio/AudioConfiguration.h"
#include "audio/AudioMixer.h"
#include "lang/Object.h"
#include <atomic>
#include <jni.h>

namespace audio
{

/**
 * The audio output over the Java track com.pelmo.vumi.AudioOutput: its
 * mixer, its started flag and master volume, and the Java object (a global
 * reference). Construction, start, stop and destruction run on the renderer
 * thread and call Java through io::Jni; the Java track's own thread pulls
 * PCM through mixData() and calls no Java. After the Java stopOutput has
 * returned no pull comes, so the output may be destroyed right after it.
 */
class AudioOutputImpl :
    public lang::Object
{
public:
    /** Checks the configuration, then creates the Java track (see AudioOutput). */
    explicit AudioOutputImpl(const AudioConfiguration& config);

    /** Stops when started and drops the Java object. */
    ~AudioOutputImpl() override;

    void startOutput();
    void stopOutput();
    bool isStarted() const {return m_started.load(std::memory_order_relaxed);}

    void setMasterVolume(float volume) {m_masterVolume.store(volume, std::memory_order_relaxed);}
    float getMasterVolume() const {return m_masterVolume.load(std::memory_order_relaxed);}

    /** Mixes bytes bytes of PCM in the output's format (audio thread); other formats leave it as it is. */
    void mixData(void* destination, int bytes);

    AudioMixer& mixer() {return m_mixer;}
    /** The Java track (a global reference owned by this object). */
    jobject javaObject() const {return m_object;}
    /** How many pulls mixData has served (diagnostics and tests). */
    int pullCount() const {return m_pulls.load(std::memory_order_relaxed);}
    const AudioConfiguration& configuration() const {return m_config;}

    /** The handle the Java track hands back: this object's address, sign-extended. */
    jlong handle() const;
    /** The output behind a handle (0 gives null). */
    static AudioOutputImpl* fromHandle(jlong handle);

    /**
     * Throws lang::Exception "Unsupported count of channels while creating
     * {0}", "Unsupported bits per sample while creating {0}" or "Unsupported
     * samples per second while creating {0}" (in that order of checks), {0}
     * being what is created.
     */
    static void checkConfiguration(const AudioConfiguration& config, const char* what);

    /**
     * The Java track's buffer: 0.2 s of frames, rounded up to whole frames
     * and then to a power of two.
     */
    static int bufferSize(const AudioConfiguration& config);

    AudioOutputImpl(const AudioOutputImpl&) = delete;
    AudioOutputImpl& operator=(const AudioOutputImpl&) = delete;

private:
    AudioConfiguration m_config;
    AudioMixer m_mixer;
    std::atomic<bool> m_started;
    std::atomic<float> m_masterVolume;
    std::atomic<int> m_pulls;
    jclass m_class;
    jobject m_object;
    jmethodID m_startOutput;
    jmethodID m_stopOutput;

    void callJava(jmethodID method, const char* what);
};

} // audio

#endif // AUDIO_AUDIOOUTPUTIMPL_H
