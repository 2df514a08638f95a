#ifndef AUDIO_AUDIOINPUTIMPL_H
#define AUDIO_AUDIOINPUTIMPL_H

#include "audio/AudioConfiguration.h"
#include "audio/AudioInputListener.h"
#include "audio/RecordInfo.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio
{

/**
 * The recording side on this platform: nothing is captured; a recording is
 * silence of the requested length, handed to the listeners when it is
 * stopped. Game thread only.
 */
class AudioInputImpl :
    public lang::Object
{
public:
    /** Checks the configuration as AudioOutput does, naming AudioInput. */
    explicit AudioInputImpl(const AudioConfiguration& config);
    ~AudioInputImpl() override;

    /** True; captures nothing. */
    bool startInput();
    void stopInput();
    /** Never set on this platform. */
    bool isStarted() const {return m_started;}

    /** Appends the listener unless it is there already. */
    void addListener(AudioInputListener* listener);
    /** Removes the listener's entry; the others keep their order. */
    void removeListener(AudioInputListener* listener);

    /**
     * A recording of seconds of silence: (bits / 8) x seconds x channels x
     * rate zero bytes, truncated and saturated (NaN and negatives give 0).
     * Returns its handle.
     */
    int recordClip(float seconds);

    /** Hands the recording to every listener, in order, and forgets it; an unknown handle does nothing. */
    void stopRecord(int handle);

    const AudioConfiguration& configuration() const {return m_config;}
    int listenerCount() const {return m_listeners.size();}
    int recordingCount() const {return m_recordings.size();}

    /** The next recording handle, process-wide. */
    static int m_nextAvailableHandle;

    /** The byte count of a recording of seconds in the configuration. */
    static int recordingBytes(const AudioConfiguration& config, float seconds);

private:
    AudioConfiguration m_config;
    lang::Array<AudioInputListener*> m_listeners;
    lang::Array<lang::Ptr<RecordInfo> > m_recordings;
    // Capture state of platforms that record; unused here.
    lang::Ptr<lang::Object> m_device;
    lang::Ptr<lang::Object> m_current;
    lang::Mutex m_deviceLock;
    lang::Mutex m_recordLock;
    int m_bufferBytes;
    int m_bufferCount;
    bool m_started;
};

} // audio

#endif // AUDIO_AUDIOINPUTIMPL_H
