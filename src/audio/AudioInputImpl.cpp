/*
 * Makes silent recordings. recordClip builds a zero-filled record and returns its handle; nothing
 * is delivered until stopRecord finds that handle, passes the bytes to the listeners and drops the
 * record. The lists and the handle counter are used without locks, so the calls must come from one
 * thread.
 */
#include "audio/AudioInputImpl.h"
#include "audio/AudioOutputImpl.h"
#include <climits>

namespace audio
{

int AudioInputImpl::m_nextAvailableHandle = 0;

AudioInputImpl::AudioInputImpl(const AudioConfiguration& config) :
    m_config(config),
    m_bufferBytes(0),
    m_bufferCount(0),
    m_started(false)
{
    AudioOutputImpl::checkConfiguration(config, "AudioInput");
}

AudioInputImpl::~AudioInputImpl()
{
}

bool AudioInputImpl::startInput()
{
    return true;
}

void AudioInputImpl::stopInput()
{
}

void AudioInputImpl::addListener(AudioInputListener* listener)
{
    if (m_listeners.indexOf(listener) < 0)
        m_listeners.add(listener);
}

void AudioInputImpl::removeListener(AudioInputListener* listener)
{
    const int index = m_listeners.indexOf(listener);
    if (index >= 0)
        m_listeners.remove(index);
}

int AudioInputImpl::recordingBytes(const AudioConfiguration& config, float seconds)
{
    // Half a second of 16-bit stereo at 44100 gives 2 x 0.5 x 2 x 44100 = 88200 bytes.
    const float bytes = static_cast<float>(config.bitsPerSample / 8) * seconds * static_cast<float>(config.channels) *
                        static_cast<float>(config.samplesPerSecond);
    // Also false for NaN.
    if (!(bytes >= 1.0f))
        return 0;
    // The literal rounds to 2147483648 as a float, so a value that passes this test fits in an
    // int.
    if (bytes >= 2147483647.0f)
        return INT_MAX;
    return static_cast<int>(bytes);
}

int AudioInputImpl::recordClip(float seconds)
{
    lang::Ptr<RecordInfo> record = new RecordInfo;
    record->data.resize(recordingBytes(m_config, seconds), 0);
    record->handle = m_nextAvailableHandle++;
    m_recordings.add(record);
    return record->handle;
}

void AudioInputImpl::stopRecord(int handle)
{
    for (int i = 0; i < m_recordings.size(); ++i)
    {
        lang::Ptr<RecordInfo> record = m_recordings[i];
        if (record->handle != handle)
            continue;
        for (int k = 0; k < m_listeners.size(); ++k)
            m_listeners[k]->recordingFinished(record->data.data(), record->data.size(), m_config, handle);
        // Looked up again because a listener may have changed the list during the callbacks.
        m_recordings.remove(m_recordings.indexOf(record));
        return;
    }
}

} // audio
