#ifndef AUDIO_AUDIOREADER_H
#define AUDIO_AUDIOREADER_H

#include "audio/AudioConfiguration.h"
#include "io/FileFormat.h"
#include "lang/Array.h"
#include "lang/Object.h"

struct mpg123_handle_struct;

namespace io
{
class InputStream;
}

namespace audio
{

/**
 * Reads PCM out of a stream: RIFF/WAVE files with PCM data, raw PCM of a
 * given configuration, or MP3 decoded on demand through libmpg123 in feed
 * mode (always as signed 16-bit samples).
 *
 * The stream is not owned; the clip that owns the reader keeps it alive.
 * A reader is used by one thread at a time.
 *
 * Failures: WAV format errors throw lang::Exception; short reads, MP3
 * errors and unsupported kinds throw io::IOException naming the stream.
 */
class AudioReader :
    public lang::Object
{
public:
    /** Every field 0; readData() fails until reset() is called. */
    AudioReader();

    /** Raw PCM of the configuration: the stream's available() bytes. */
    AudioReader(io::InputStream* in, const AudioConfiguration& config);

    /** A WAV or MP3 file; FILEFORMAT_UNKNOWN gives raw PCM of an all-zero configuration. */
    AudioReader(io::InputStream* in, io::FileFormat kind);

    ~AudioReader() override;

    /** Sets the stream and kind, zeroes the rest and reads the header of that kind. */
    void reset(io::InputStream* in, io::FileFormat kind, const AudioConfiguration& config);

    /**
     * Decoded PCM from a byte position: at most length bytes into
     * destination; the count, 0 at the end (or for a negative position).
     */
    int readData(void* destination, int position, int length);

    /** Reads exactly bytes bytes or throws io::IOException "Failed to read {0} bytes from {1}". */
    static void readFully(io::InputStream* in, void* destination, int bytes);

    static unsigned getUInt16LE(const void* data, int offset);
    static unsigned getUInt32LE(const void* data, int offset);

    int audioFormat() const     {return m_audioFormat;}
    int channels() const        {return m_channels;}
    int sampleRate() const      {return m_sampleRate;}
    int byteRate() const        {return m_byteRate;}
    int blockAlign() const      {return m_blockAlign;}
    int bitsPerSample() const   {return m_bitsPerSample;}
    /** PCM bytes, or -1 when unknown (MP3). */
    int dataSize() const        {return m_dataSize;}
    /** The byte position of the PCM data in the stream. */
    int dataOffset() const      {return m_dataOffset;}
    io::FileFormat kind() const {return m_kind;}

    /** The number of readers that hold the MP3 library open. */
    static int sm_refCount;

    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

private:
    io::InputStream* m_in;
    io::FileFormat m_kind;
    int m_audioFormat;
    int m_channels;
    int m_sampleRate;
    int m_byteRate;
    int m_blockAlign;
    int m_bitsPerSample;
    int m_dataSize;
    int m_dataOffset;
    mpg123_handle_struct* m_mp3;
    /** The byte position of the next PCM the decoder gives, or -1 when unknown. */
    long long m_mp3Position;

    void clear();
    void readRawHeader(const AudioConfiguration& config);
    void readWavHeader();
    void readMp3Header();
    int readPcm(void* destination, int position, int length);
    int readMp3(void* destination, int position, int length);
    int decodeMp3(unsigned char* destination, int length);
    void init_mp3();
    void deinit_mp3();
    [[noreturn]] void fail(const char* pattern) const;
};

} // audio

#endif // AUDIO_AUDIOREADER_H
