#ifndef AUDIO_AUDIOCLIPCURSOR_H
#define AUDIO_AUDIOCLIPCURSOR_H

#include "lang/Object.h"

namespace audio
{

/**
 * Where one play of a clip stands: a byte offset into the clip's PCM and,
 * for composite clips, the index of the sub-clip being played. Each play has
 * its own cursor, so plays of one clip advance independently. Only the
 * thread that mixes (or pumps) the play moves it.
 */
class AudioClipCursor :
    public lang::Object
{
public:
    AudioClipCursor() :
        position(0),
        subClip(0)
    {
    }

    /** Back to the start of the first sub-clip. */
    void rewind()
    {
        position = 0;
        subClip = 0;
    }

    int position;
    int subClip;
};

} // audio

#endif // AUDIO_AUDIOCLIPCURSOR_H
