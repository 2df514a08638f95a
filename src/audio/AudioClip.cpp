/*
 * Serves PCM from a reader over a byte stream, which may be a caller's stream, bytes in memory or
 * a file. getData keeps no position in the clip: it reads at the cursor passed in and moves that
 * cursor by what it got. The format queries pass through to the reader and give 0 when there is
 * none.
 */
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include <climits>

namespace audio
{

AudioClip::AudioClip()
{
}

AudioClip::AudioClip(AudioOutput*, io::InputStream* stream, io::FileFormat kind) :
    m_in(stream)
{
    m_reader = new AudioReader(stream, kind);
}

AudioClip::AudioClip(AudioOutput*, const void* pcm, int bytes, const AudioConfiguration& config)
{
    m_in = new io::ByteArrayInputStream(pcm, bytes > 0 ? bytes : 0);
    m_reader = new AudioReader(m_in, config);
}

AudioClip::AudioClip(AudioOutput*, const lang::String& fileName)
{
    m_in = new io::FileInputStream(fileName);
    m_reader = new AudioReader(m_in, io::guessFileFormat(fileName));
}

AudioClip::~AudioClip()
{
    // The reader works on the stream, so it has to go first.
    m_reader = nullptr;
    m_in = nullptr;
}

int AudioClip::getData(void* destination, int length, AudioClipCursor* cursor)
{
    if (m_reader == nullptr || length <= 0)
        return 0;
    const int n = m_reader->readData(destination, cursor->position, length);
    if (n <= 0)
        return 0;
    // Saturates instead of overflowing: at position 2147483600 a read of 100 bytes gives
    // 2147483647.
    cursor->position = cursor->position > INT_MAX - n ? INT_MAX : cursor->position + n;
    return n;
}

int AudioClip::audioFormat() const
{
    return m_reader != nullptr ? m_reader->audioFormat() : 0;
}

int AudioClip::channels() const
{
    return m_reader != nullptr ? m_reader->channels() : 0;
}

int AudioClip::sampleRate() const
{
    return m_reader != nullptr ? m_reader->sampleRate() : 0;
}

int AudioClip::byteRate() const
{
    return m_reader != nullptr ? m_reader->byteRate() : 0;
}

int AudioClip::blockAlign() const
{
    return m_reader != nullptr ? m_reader->blockAlign() : 0;
}

int AudioClip::bitsPerSample() const
{
    return m_reader != nullptr ? m_reader->bitsPerSample() : 0;
}

int AudioClip::dataSize() const
{
    return m_reader != nullptr ? m_reader->dataSize() : 0;
}

} // audio
