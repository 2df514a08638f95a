#ifndef AUDIO_AUDIOMIXER_H
#define AUDIO_AUDIOMIXER_H

#include "audio/AudioBufferPump.h"
#include "audio/AudioClipInstance.h"
#include "audio/AudioConfiguration.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include <atomic>
#include <cstdint>

namespace audio
{

class AudioClip;

/**
 * The software mixer of eight tracks. The game thread plays, pauses,
 * resumes, stops and re-levels plays; the audio thread mixes them into
 * PCM. There is no resampling: clips are expected at the output's rate
 * and sample format; a mono 16-bit clip is spread over both channels of
 * 16-bit stereo output.
 *
 * The lock guards the start queue and the shape of the playing list; the
 * game thread changes flags and volumes under it, the audio thread reads
 * them without it. Track volumes, clip limits and the started flag are
 * relaxed atomics read and written without the lock.
 *
 * Gains are fixed point: volume x track volume x master volume, scaled by
 * 4096 (16-bit output) or 256 (8-bit output), clamped to 0...65536 (NaN
 * gives 0) and truncated. Sums are kept in 64 bits and clamped on output.
 */
class AudioMixer :
    public lang::Object
{
public:
    enum
    {
        TRACK_COUNT = 8
    };

    AudioMixer();
    /** Takes the lock, stops, and frees the lists and the pump. */
    ~AudioMixer() override;

    /** Sets the started flag (and starts the pump when there is one). */
    void start();
    /** Clears the started flag (and stops the pump when there is one). */
    void stop();
    bool isStarted() const {return m_started.load(std::memory_order_relaxed);}

    /**
     * A new play of the clip on the track; its id, or -1 when not started
     * or when the track holds as many plays as its limit.
     */
    int playClip(AudioClip* clip, float volume, bool loop, int track);

    /** Plays of the track that have not ended, queued or playing, paused ones included. */
    int getPlayingClipCount(int track);

    float getTrackVolume(int track);
    /** Stored clamped to 0...1 (NaN gives 0). */
    void setTrackVolume(float volume, int track);
    /** A negative limit means no limit. */
    void setClipCountLimit(int track, int limit);
    int getClipCountLimit(int track);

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

    /** Moves the queued plays to the playing list and drops the ended ones. */
    void flushQueueAndRemoveEndedClips();

    /** Mixes bytes bytes of 8-bit output (audio thread). */
    void mixUnlimited8(const AudioConfiguration& config, void* destination, int bytes, float masterVolume = 1.0f);
    /** Mixes bytes bytes of 16-bit output (audio thread). */
    void mixUnlimited16(const AudioConfiguration& config, void* destination, int bytes, float masterVolume = 1.0f);
    /** Mixes 8-bit clips into bytes bytes of 16-bit output (audio thread). */
    void mixUnlimited8to16(const AudioConfiguration& config, void* destination, int bytes, float masterVolume = 1.0f);

    /** The fixed-point gain of a product of volumes at a scale (4096 or 256). */
    static int gain(float volumes, int scale);

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

private:
    lang::Ptr<AudioBufferPump> m_pump;
    mutable lang::Mutex m_lock;
    std::atomic<float> m_trackVolumes[TRACK_COUNT];
    std::atomic<int> m_trackClipLimits[TRACK_COUNT];
    lang::Array<unsigned char> m_scratch;
    lang::Array<std::int64_t> m_accumulator;
    lang::Array<AudioClipInstance> m_playing;
    lang::Array<AudioClipInstance> m_queue;
    int m_nextId;
    std::atomic<bool> m_started;

    void checkTrack(int track) const;
    /** Readies the scratch buffer for bytes and the accumulator's first entries, then flushes. */
    void beginMix(int bytes, int entries);
    /** The play's gain: its volume x its track's volume x the master volume, at the scale. */
    int playGain(const AudioClipInstance& play, float masterVolume, int scale) const;
    /** Fetches a play's bytes into the scratch buffer; a read error ends the play. */
    int fetch(AudioClipInstance& play, int bytes);
    /** Stores the first entries of the accumulator, clamped, as 16-bit little-endian samples. */
    void store16(void* destination, int entries) const;

    template <class Action>
    void forEach(Action action);
    /**
     * For each play that is neither paused nor ended: fetches bytes (or
     * monoBytes for a mono clip when spreadMono) and, when its gain at the
     * scale is at least 1, calls add(gain, spread, fetched).
     */
    template <class Add>
    void mixPlays(float masterVolume, int scale, bool spreadMono, int bytes, int monoBytes, Add add);
};

} // audio

#endif // AUDIO_AUDIOMIXER_H
