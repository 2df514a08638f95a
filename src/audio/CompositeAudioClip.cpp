/*
 * Plays a list of clips as one: getData() reads from the sub-clip the cursor points at and moves
 * the cursor on when that one gives nothing more. The play state is kept in the cursor, so reading
 * changes no field here. The format accessors go through first(), and data of a sub-clip with
 * another format is passed on unconverted.
 */
#include "audio/CompositeAudioClip.h"
#include "audio/AudioClipCursor.h"
#include <climits>

namespace audio
{

CompositeAudioClip::CompositeAudioClip(AudioOutput*, const lang::Array<lang::Ptr<AudioClip> >& clips) :
    m_clips(clips)
{
}

int CompositeAudioClip::getData(void* destination, int length, AudioClipCursor* cursor)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    int total = 0;
    while (total < length && cursor->subClip >= 0 && cursor->subClip < m_clips.size())
    {
        AudioClip* clip = m_clips[cursor->subClip];
        const int n = clip != nullptr ? clip->getData(out + total, length - total, cursor) : 0;
        // A short read does not end a sub-clip; only a count of 0 or less does. For length 100, a
        // clip giving 60 is asked again for 40, and after its 0 the next clip fills from out + 60.
        if (n > 0)
        {
            total += n;
            continue;
        }
        // The index stays on the last sub-clip, so later calls ask it again instead of running
        // past the list.
        if (cursor->subClip + 1 >= m_clips.size())
            break;
        ++cursor->subClip;
        cursor->position = 0;
    }
    return total;
}

const AudioClip* CompositeAudioClip::first() const
{
    return m_clips.size() > 0 ? m_clips[0].ptr() : nullptr;
}

int CompositeAudioClip::audioFormat() const
{
    const AudioClip* clip = first();
    return clip != nullptr ? clip->audioFormat() : 0;
}

int CompositeAudioClip::channels() const
{
    const AudioClip* clip = first();
    return clip != nullptr ? clip->channels() : 0;
}

int CompositeAudioClip::sampleRate() const
{
    const AudioClip* clip = first();
    return clip != nullptr ? clip->sampleRate() : 0;
}

int CompositeAudioClip::byteRate() const
{
    const AudioClip* clip = first();
    return clip != nullptr ? clip->byteRate() : 0;
}

int CompositeAudioClip::blockAlign() const
{
    const AudioClip* clip = first();
    return clip != nullptr ? clip->blockAlign() : 0;
}

int CompositeAudioClip::bitsPerSample() const
{
    const AudioClip* clip = first();
    return clip != nullptr ? clip->bitsPerSample() : 0;
}

int CompositeAudioClip::dataSize() const
{
    // Summed in 64 bits so that the total can be clamped to INT_MAX instead of overflowing.
    long long sum = 0;
    for (const lang::Ptr<AudioClip>& clip : m_clips)
    {
        const int size = clip != nullptr ? clip->dataSize() : 0;
        if (size < 0)
            return -1;
        sum += size;
    }
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

} // audio
