#ifndef AUDIO_AUDIOCLIP_H
#define AUDIO_AUDIOCLIP_H

#include "audio/AudioConfiguration.h"
#include "audio/AudioReader.h"
#include "io/FileFormat.h"
#include "io/InputStream.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace audio
{

class AudioClipCursor;
class AudioOutput;

/**
 * Sound data that the mixer reads at a play's cursor: a byte stream and a
 * reader over it. The output given to the constructors is accepted and not
 * kept, so a clip's last play, which may end on the audio thread, never
 * takes an output with it.
 */
class AudioClip :
    public lang::Object
{
public:
    /** No stream and no reader (the base of composite clips). */
    AudioClip();

    /** Keeps the stream and reads it as the kind says (WAV, MP3, or raw with a zero configuration). */
    AudioClip(AudioOutput* output, io::InputStream* stream, io::FileFormat kind);

    /** A copy of the PCM bytes, read as raw PCM of the configuration. */
    AudioClip(AudioOutput* output, const void* pcm, int bytes, const AudioConfiguration& config);

    /** The whole shipped file (io::FileInputStream), of the kind its name ends in. */
    AudioClip(AudioOutput* output, const lang::String& fileName);

    /** Releases the reader, then the stream. */
    ~AudioClip() override;

    /** Up to length PCM bytes at the cursor, which advances by the count; 0 at the end. */
    virtual int getData(void* destination, int length, AudioClipCursor* cursor);

    virtual int audioFormat() const;
    virtual int channels() const;
    virtual int sampleRate() const;
    virtual int byteRate() const;
    virtual int blockAlign() const;
    virtual int bitsPerSample() const;
    /** PCM bytes, or -1 when unknown (MP3). */
    virtual int dataSize() const;

    /** The reader (null in a composite clip). */
    AudioReader* reader() const {return m_reader;}

protected:
    lang::Ptr<io::InputStream> m_in;
    lang::Ptr<AudioReader> m_reader;
};

} // audio

#endif // AUDIO_AUDIOCLIP_H
