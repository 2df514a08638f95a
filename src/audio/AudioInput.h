#ifndef AUDIO_AUDIOINPUT_H
#define AUDIO_AUDIOINPUT_H

#include "audio/AudioInputImpl.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio
{

/** The recording counterpart of AudioOutput (see AudioInputImpl); game thread only. */
class AudioInput :
    public lang::Object
{
public:
    /** Throws lang::Exception for an unsupported configuration. */
    explicit AudioInput(const AudioConfiguration& config);
    ~AudioInput() override;

    bool startInput();
    void stopInput();
    bool isStarted() const;

    void addListener(AudioInputListener* listener);
    void removeListener(AudioInputListener* listener);

    int recordClip(float seconds);
    void stopRecord(int handle);

    AudioInputImpl* impl() const {return m_impl;}

private:
    lang::Ptr<AudioInputImpl> m_impl;
};

} // audio

#endif // AUDIO_AUDIOINPUT_H
