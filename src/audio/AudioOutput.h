#ifndef AUDIO_AUDIOOUTPUT_H
#define AUDIO_AUDIOOUTPUT_H

#include "audio/AudioConfiguration.h"
#include "audio/AudioOutputImpl.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio
{

class AudioClip;
class AudioMixer;

/**
 * PCM output through the Java audio track with an eight-track mixer: the
 * facade that the 2D resources create and the game drives (renderer thread
 * only). Every operation forwards to the implementation or its mixer.
 *
 * Volumes: a play sounds at its volume x its track's volume x the master
 * volume. Track volumes are kept within 0...1; play and master volumes are
 * stored as given and the mixer clamps the resulting gain.
 */
class AudioOutput :
    public lang::Object
{
public:
    /**
     * Checks the configuration (1 or 2 channels, 8 or 16 bits, one of the
     * twelve rates of AudioConfiguration) and creates the Java track;
     * throws lang::Exception on failure.
     */
    explicit AudioOutput(const AudioConfiguration& config);
    ~AudioOutput() override;

    /** Starts the mixer, then the Java track; nothing when started. */
    void startOutput();
    /** Stops the Java track (it returns once no pull can come), then the mixer; nothing when stopped. */
    void stopOutput();
    bool isStarted() const;

    void setMasterVolume(float volume);
    float getMasterVolume() const;

    /** The new play's id, or -1 when stopped or when the track is at its limit. */
    int playClip(AudioClip* clip, float volume, bool loop, int track);
    int getPlayingClipCount(int track);
    float getTrackVolume(int track);
    void setTrackVolume(float volume, int track);
    void setClipCountLimit(int track, int limit);

    bool isClipPlaying(int id);
    void stopClip(int id);
    void pauseClip(int id);
    void resumeClip(int id);
    void setClipVolume(int id, float volume);

    bool isClipPlaying(AudioClip* clip);
    void stopClip(AudioClip* clip);
    void pauseClip(AudioClip* clip);
    void setClipVolume(AudioClip* clip, float volume);

    void stopClips();
    void pauseClips();
    void resumeClips();

    const AudioConfiguration& configuration() const;
    AudioMixer& mixer();
    AudioOutputImpl* impl() const {return m_impl;}

private:
    lang::Ptr<AudioOutputImpl> m_impl;
};

} // audio

#endif // AUDIO_AUDIOOUTPUT_H
