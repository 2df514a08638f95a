/*
 * Mixes the running plays into one PCM block. playClip puts a play in a queue; a mix call moves
 * the queue into the playing list and drops ended plays, then fetches each active play into a
 * scratch buffer, scales it by an integer gain and adds it to 64-bit sums, which are clamped once
 * into the output. The control methods only set flags or volumes on plays, under m_lock. The
 * mixing loop walks the playing list without that lock, so mix calls must come from one thread.
 */
#include "audio/AudioMixer.h"
#include "audio/AudioClip.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <mutex>

namespace audio
{

namespace
{

using Hold = std::lock_guard<lang::Mutex>;

/** The largest gain: unity at scale 4096 (or 256) times sixteen (or 256). */
const float MAX_GAIN = 65536.0f;

// The bytes are little-endian and the casts restore the sign: 0x00, 0x80 is 0x8000, which reads as
// -32768.
inline int sample16(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

/** Adds v to entry k, or for a mono play spread over stereo to both entries of frame k. */
inline void addSample(std::int64_t* acc, int k, std::int64_t v, bool spread)
{
    if (spread)
    {
        acc[2 * k] += v;
        acc[2 * k + 1] += v;
    }
    else
    {
        acc[k] += v;
    }
}

inline std::int64_t clamp(std::int64_t v, std::int64_t low, std::int64_t high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

AudioMixer::AudioMixer() :
    m_nextId(0),
    m_started(false)
{
    for (int i = 0; i < TRACK_COUNT; ++i)
    {
        m_trackVolumes[i].store(1.0f, std::memory_order_relaxed);
        m_trackClipLimits[i].store(-1, std::memory_order_relaxed);
    }
}

AudioMixer::~AudioMixer()
{
    Hold hold(m_lock);
    stop();
}

void AudioMixer::start()
{
    m_started.store(true, std::memory_order_relaxed);
    if (m_pump != nullptr)
        m_pump->start();
}

void AudioMixer::stop()
{
    // The play lists are left as they are, and the mix methods do not test this flag; it only
    // makes playClip refuse new plays.
    m_started.store(false, std::memory_order_relaxed);
    if (m_pump != nullptr)
        m_pump->stop();
}

void AudioMixer::checkTrack(int track) const
{
    if (track < 0 || track >= TRACK_COUNT)
    {
        lang::throwError(
            lang::Exception(lang::Format("Track {0} out of bounds! Range [0-{1}]", track, TRACK_COUNT - 1)));
    }
}

int AudioMixer::playClip(AudioClip* clip, float volume, bool loop, int track)
{
    if (!isStarted())
        return -1;
    const int count = getPlayingClipCount(track);
    // Compared unsigned: -1 (and every negative limit) means no limit.
    const unsigned limit = static_cast<unsigned>(m_trackClipLimits[track].load(std::memory_order_relaxed));
    // With limit 2 and two live plays, 2 >= 2 refuses the third; limit 0 refuses every play.
    if (static_cast<unsigned>(count) >= limit || clip == nullptr)
        return -1;

    // No buffer is set, so fetchData reads the clip directly during the mix.
    AudioClipInstance play;
    play.clip = clip;
    play.cursor = new AudioClipCursor;
    play.setVolume(volume);
    play.id = m_nextId++;
    play.track = track;
    play.loop = loop;
    Hold hold(m_lock);
    m_queue.add(play);
    return play.id;
}

int AudioMixer::getPlayingClipCount(int track)
{
    checkTrack(track);
    int count = 0;
    // Queued and paused plays count; ended ones do not, so a stopped play frees its place before
    // the next mix removes it.
    forEach([&](AudioClipInstance& play) {
        if (play.track == track && !play.ended())
            ++count;
    });
    return count;
}

float AudioMixer::getTrackVolume(int track)
{
    checkTrack(track);
    return m_trackVolumes[track].load(std::memory_order_relaxed);
}

void AudioMixer::setTrackVolume(float volume, int track)
{
    checkTrack(track);
    const float v = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
    m_trackVolumes[track].store(v, std::memory_order_relaxed);
}

void AudioMixer::setClipCountLimit(int track, int limit)
{
    checkTrack(track);
    // Tested only when a play starts, so a lower limit does not end plays already running.
    m_trackClipLimits[track].store(limit, std::memory_order_relaxed);
}

int AudioMixer::getClipCountLimit(int track)
{
    checkTrack(track);
    return m_trackClipLimits[track].load(std::memory_order_relaxed);
}

// Covers playing and queued plays, so a play can be controlled before its first mix. The queue is
// moved within one hold of the same lock, so no play is visited twice or missed. An action must
// not call a mixer method that takes m_lock.
template <class Action>
void AudioMixer::forEach(Action action)
{
    Hold hold(m_lock);
    for (int i = 0; i < m_playing.size(); ++i)
        action(m_playing[i]);
    for (int i = 0; i < m_queue.size(); ++i)
        action(m_queue[i]);
}

bool AudioMixer::isClipPlaying(int id)
{
    bool playing = false;
    forEach([&](AudioClipInstance& play) {
        if (play.id == id && !play.ended())
            playing = true;
    });
    return playing;
}

void AudioMixer::stopClip(int id)
{
    // Only marks the play; the next flush removes it. An id that is no longer listed matches
    // nothing.
    forEach([&](AudioClipInstance& play) {
        if (play.id == id)
            play.setEnded(true);
    });
}

void AudioMixer::pauseClip(int id)
{
    forEach([&](AudioClipInstance& play) {
        if (play.id == id)
            play.setPaused(true);
    });
}

void AudioMixer::resumeClip(int id)
{
    forEach([&](AudioClipInstance& play) {
        if (play.id == id)
            play.setPaused(false);
    });
}

// Not limited to 0..1 like a track volume; gain() turns negative products into 0 and caps large
// ones.
void AudioMixer::setClipVolume(int id, float volume)
{
    forEach([&](AudioClipInstance& play) {
        if (play.id == id)
            play.setVolume(volume);
    });
}

bool AudioMixer::isClipPlaying(AudioClip* clip)
{
    bool playing = false;
    forEach([&](AudioClipInstance& play) {
        if (play.clip == clip && !play.ended())
            playing = true;
    });
    return playing;
}

void AudioMixer::stopClip(AudioClip* clip)
{
    forEach([&](AudioClipInstance& play) {
        if (play.clip == clip)
            play.setEnded(true);
    });
}

void AudioMixer::pauseClip(AudioClip* clip)
{
    forEach([&](AudioClipInstance& play) {
        if (play.clip == clip)
            play.setPaused(true);
    });
}

void AudioMixer::setClipVolume(AudioClip* clip, float volume)
{
    forEach([&](AudioClipInstance& play) {
        if (play.clip == clip)
            play.setVolume(volume);
    });
}

void AudioMixer::stopClips()
{
    forEach([](AudioClipInstance& play) { play.setEnded(true); });
}

void AudioMixer::pauseClips()
{
    forEach([](AudioClipInstance& play) { play.setPaused(true); });
}

void AudioMixer::resumeClips()
{
    forEach([](AudioClipInstance& play) { play.setPaused(false); });
}

void AudioMixer::flushQueueAndRemoveEndedClips()
{
    Hold hold(m_lock);
    // Queued plays join before ended ones are dropped, so a play stopped while queued is never
    // mixed.
    for (int i = 0; i < m_queue.size(); ++i)
        m_playing.add(m_queue[i]);
    // Backwards, so that removing entry i does not shift entries still to be checked.
    for (int i = m_playing.size() - 1; i >= 0; --i)
    {
        if (m_playing[i].ended())
            m_playing.remove(i);
    }
    m_queue.clear();
}

int AudioMixer::gain(float volumes, int scale)
{
    // At scale 4096, volume 0.5 gives 2048; 0.0001 gives 0.4096, which truncates to 0 and mixes as
    // silence.
    const float g = volumes * static_cast<float>(scale);
    // Also false for NaN.
    if (!(g > 0.0f))
        return 0;
    return g < MAX_GAIN ? static_cast<int>(g) : static_cast<int>(MAX_GAIN);
}

int AudioMixer::playGain(const AudioClipInstance& play, float masterVolume, int scale) const
{
    return gain(play.volume() * m_trackVolumes[play.track].load(std::memory_order_relaxed) * masterVolume, scale);
}

void AudioMixer::beginMix(int bytes, int entries)
{
    if (m_scratch.size() < bytes)
        m_scratch.resize(bytes, 0);
    if (m_accumulator.size() < entries)
        m_accumulator.resize(entries, 0);
    // The resize above runs only when the array is too small, so the sums of the last mix may
    // still be there.
    for (int i = 0; i < entries; ++i)
        m_accumulator[i] = 0;
    flushQueueAndRemoveEndedClips();
}

int AudioMixer::fetch(AudioClipInstance& play, int bytes)
{
    try
    {
        return play.fetchData(m_scratch.data(), bytes);
    }
    catch (...)
    {
        // A read error ends this play; the others mix on.
        play.setEnded(true);
        return 0;
    }
}

void AudioMixer::store16(void* destination, int entries) const
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    for (int i = 0; i < entries; ++i)
    {
        // Clamped only after all plays are summed, so 30000 + 10000 - 20000 comes out as 20000
        // instead of being cut midway.
        const int v = static_cast<int>(clamp(m_accumulator[i], -32768, 32767));
        out[2 * i] = static_cast<unsigned char>(v & 0xff);
        out[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    }
}

template <class Add>
void AudioMixer::mixPlays(float masterVolume, int scale, bool spreadMono, int bytes, int monoBytes, Add add)
{
    for (int i = 0; i < m_playing.size(); ++i)
    {
        AudioClipInstance& play = m_playing[i];
        // Skipped before the fetch, so a paused play keeps its position.
        if (play.paused() || play.ended())
            continue;
        const int g = playGain(play, masterVolume, scale);
        // A mono play going to stereo asks for half the bytes, since each sample fills two
        // entries.
        const bool spread = spreadMono && play.clip->channels() == 1;
        // The play advances even when it is silent.
        const int n = fetch(play, spread ? monoBytes : bytes);
        if (g >= 1)
            add(static_cast<std::int64_t>(g), spread, n);
    }
}

void AudioMixer::mixUnlimited16(const AudioConfiguration& config, void* destination, int bytes, float masterVolume)
{
    if (destination == nullptr || bytes <= 0)
        return;
    const int entries = bytes / 2;
    beginMix(bytes, entries);
    // Taken after beginMix, whose resize may move the storage.
    std::int64_t* acc = m_accumulator.data();
    const unsigned char* in = m_scratch.data();
    mixPlays(masterVolume, 4096, config.channels == 2, bytes, bytes / 2, [&](std::int64_t g, bool spread, int n) {
        // The shift by 12 undoes scale 4096: gain 2048 on sample 10000 gives 20480000 >> 12 =
        // 5000. An odd last byte is ignored.
        const int samples = n / 2;
        for (int k = 0; k < samples; ++k)
            addSample(acc, k, (g * sample16(in + 2 * k)) >> 12, spread);
    });
    store16(destination, entries);
}

void AudioMixer::mixUnlimited8(const AudioConfiguration&, void* destination, int bytes, float masterVolume)
{
    if (destination == nullptr || bytes <= 0)
        return;
    beginMix(bytes, bytes);
    std::int64_t* acc = m_accumulator.data();
    const unsigned char* in = m_scratch.data();
    // Byte by byte, whatever the clip's channels.
    mixPlays(masterVolume, 256, false, bytes, bytes, [&](std::int64_t g, bool, int n) {
        // Unsigned bytes rest at 128, which is taken off here and put back on output: byte 192 at
        // gain 128 adds 32 and alone comes out as 160.
        for (int k = 0; k < n; ++k)
            acc[k] += (g * (static_cast<int>(in[k]) - 128)) >> 8;
    });
    unsigned char* out = static_cast<unsigned char*>(destination);
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(clamp(acc[i] + 128, 0, 255));
}

void AudioMixer::mixUnlimited8to16(const AudioConfiguration& config, void* destination, int bytes, float masterVolume)
{
    if (destination == nullptr || bytes <= 0)
        return;
    const int entries = bytes / 2;
    beginMix(bytes, entries);
    std::int64_t* acc = m_accumulator.data();
    const unsigned char* in = m_scratch.data();
    // One source byte makes one 16-bit entry: for 400 output bytes a stereo play is asked for 200
    // bytes and a mono one for 100. The gain of 256 at full volume also widens the sample, so
    // nothing is shifted back: byte 192 becomes 64 x 256 = 16384.
    mixPlays(masterVolume, 256, config.channels == 2, bytes / 2, bytes / 4, [&](std::int64_t g, bool spread, int n) {
        for (int k = 0; k < n; ++k)
            addSample(acc, k, (static_cast<int>(in[k]) - 128) * g, spread);
    });
    store16(destination, entries);
}

} // audio
