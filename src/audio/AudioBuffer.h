#ifndef AUDIO_AUDIOBUFFER_H
#define AUDIO_AUDIOBUFFER_H

#include "lang/Mutex.h"
#include "lang/Object.h"

namespace audio
{

class AudioBufferPump;
class AudioClip;
class AudioClipCursor;

/**
 * A ring buffer of a clip's PCM, filled ahead of the mixer (by a buffer
 * pump's worker, or by the reader itself when it runs short) and read by
 * the mixer in place of the clip. The pump, clip and cursor are not owned.
 * All state is guarded by the buffer's own lock.
 */
class AudioBuffer :
    public lang::Object
{
public:
    /** size bytes of storage, empty; registered with the pump when one is given. */
    AudioBuffer(AudioBufferPump* pump, AudioClip* clip, int size, AudioClipCursor* cursor);

    /** Unregisters from the pump and frees the storage. */
    ~AudioBuffer() override;

    /**
     * Reads from the clip at the cursor into the free space (in up to two
     * pieces around the storage end); marks the end reached when the clip
     * gives less than was free. Nothing when full or at the end.
     */
    void fillBuffer();

    /**
     * Fills while fewer than min(length, capacity) bytes are held and the
     * end is not reached, then copies up to length held bytes out; returns
     * the count.
     */
    int get(void* destination, int length);

    /**
     * get() in pieces of at most the capacity until length bytes are copied
     * or a piece comes back short; then clears the end mark, so that a
     * rewound cursor fills again. Returns the count.
     */
    int getData(void* destination, int length);

    int capacity() const {return m_capacity;}
    /** The bytes held now. */
    int filled() const;
    bool endReached() const;

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

private:
    AudioBufferPump* m_pump;
    int m_capacity;
    int m_filled;
    unsigned char* m_start;
    unsigned char* m_read;
    unsigned char* m_write;
    bool m_endReached;
    AudioClipCursor* m_cursor;
    AudioClip* m_clip;
    mutable lang::Mutex m_lock;
};

} // audio

#endif // AUDIO_AUDIOBUFFER_H
