#ifndef AUDIO_COMPOSITEAUDIOCLIP_H
#define AUDIO_COMPOSITEAUDIOCLIP_H

#include "audio/AudioClip.h"
#include "lang/Array.h"

namespace audio
{

/**
 * Clips played back to back, through one cursor whose sub-clip index says
 * which one plays. The format accessors answer for the first sub-clip.
 */
class CompositeAudioClip :
    public AudioClip
{
public:
    /** Keeps a copy of the list. */
    CompositeAudioClip(AudioOutput* output, const lang::Array<lang::Ptr<AudioClip> >& clips);

    /**
     * Fills from the sub-clip at the cursor and, when that one ends, from
     * the next ones in the same call; 0 only once the last one has ended.
     */
    int getData(void* destination, int length, AudioClipCursor* cursor) override;

    int audioFormat() const override;
    int channels() const override;
    int sampleRate() const override;
    int byteRate() const override;
    int blockAlign() const override;
    int bitsPerSample() const override;
    /** The sum of the sub-clips' sizes; -1 as soon as one of them is -1. */
    int dataSize() const override;

    const lang::Array<lang::Ptr<AudioClip> >& clips() const {return m_clips;}

private:
    const AudioClip* first() const;

    lang::Array<lang::Ptr<AudioClip> > m_clips;
};

} // audio

#endif // AUDIO_COMPOSITEAUDIOCLIP_H
