#ifndef AUDIO_RECORDINFO_H
#define AUDIO_RECORDINFO_H

#include "lang/Array.h"
#include "lang/Object.h"

namespace audio
{

/** One recording of an audio input: its handle (-1 until stored) and its bytes. */
class RecordInfo :
    public lang::Object
{
public:
    RecordInfo() :
        handle(-1)
    {
    }

    int handle;
    lang::Array<unsigned char> data;
};

} // audio

#endif // AUDIO_RECORDINFO_H
