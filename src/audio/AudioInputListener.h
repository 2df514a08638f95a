#ifndef AUDIO_AUDIOINPUTLISTENER_H
#define AUDIO_AUDIOINPUTLISTENER_H

#include "audio/AudioConfiguration.h"

namespace audio
{

/** Receives finished recordings of an audio input (not reference-counted; the input does not own it). */
class AudioInputListener
{
public:
    virtual ~AudioInputListener() {}

    /** A recording is done: its bytes, their count, the input's configuration and the recording's handle. */
    virtual void recordingFinished(const void* data, int bytes, const AudioConfiguration& config, int handle) = 0;
};

} // audio

#endif // AUDIO_AUDIOINPUTLISTENER_H
