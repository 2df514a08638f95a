#ifndef AUDIO_AUDIOCLIPINSTANCE_H
#define AUDIO_AUDIOCLIPINSTANCE_H

#include "audio/AudioBuffer.h"
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "lang/Ptr.h"
#include <atomic>

namespace audio
{

/**
 * One play of a clip: a value record copied between the mixer's start
 * queue and its playing list (the pointers are shared, not cloned).
 *
 * Clip, cursor, buffer, id, track and loop are fixed once the play is
 * queued. Volume, paused and ended are written under the mixer's lock by
 * the game thread (and ended also by the audio thread) and read by the
 * audio thread without it, so they are relaxed atomics.
 */
class AudioClipInstance
{
public:
    /** The empty instance: no clip, cursor or buffer. */
    AudioClipInstance();
    AudioClipInstance(const AudioClipInstance& other);
    AudioClipInstance& operator=(const AudioClipInstance& other);

    /**
     * Fills destination with up to length bytes of the play, from its
     * buffer when it has one, else from its clip. A play without loop is
     * asked once and ends when that yields nothing; a looping play rewinds
     * at the end and is asked until the length is filled, unless its clip
     * yields nothing right after a rewind (then the rest stays unfilled).
     * Returns the count.
     */
    int fetchData(void* destination, int length);

    float volume() const        {return m_volume.load(std::memory_order_relaxed);}
    void setVolume(float v)     {m_volume.store(v, std::memory_order_relaxed);}
    bool paused() const         {return m_paused.load(std::memory_order_relaxed);}
    void setPaused(bool p)      {m_paused.store(p, std::memory_order_relaxed);}
    bool ended() const          {return m_ended.load(std::memory_order_relaxed);}
    void setEnded(bool e)       {m_ended.store(e, std::memory_order_relaxed);}

    lang::Ptr<AudioClip> clip;
    lang::Ptr<AudioClipCursor> cursor;
    lang::Ptr<AudioBuffer> buffer;
    int id;
    int track;
    bool loop;

private:
    std::atomic<float> m_volume;
    std::atomic<bool> m_paused;
    std::atomic<bool> m_ended;
};

} // audio

#endif // AUDIO_AUDIOCLIPINSTANCE_H
