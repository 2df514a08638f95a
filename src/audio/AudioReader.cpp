#include "audio/AudioReader.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <climits>
#include <cstdint>
#include <cstring>
#include <mpg123.h>
#include <mutex>

namespace audio
{

int AudioReader::sm_refCount = 0;

namespace
{

/** Input is handed to the MP3 decoder this many bytes at a time. */
const int MP3_FEED_BYTES = 2048;

/** The payload of a "fmt " chunk that is kept; the rest is skipped. */
const int FMT_BUFFER_BYTES = 128;

/**
 * Guards sm_refCount together with mpg123_init and mpg123_exit: a clip's
 * last play may be dropped (and its reader destroyed) on the audio thread
 * while the renderer thread creates another MP3 reader.
 */
std::mutex& mp3LibraryLock()
{
    static std::mutex lock;
    return lock;
}

/** Skips an unsigned 32-bit count in int-sized steps; false when the stream ended first. */
bool skipFully(io::InputStream* in, std::uint32_t bytes)
{
    while (bytes > 0)
    {
        const int step = bytes > 0x40000000u ? 0x40000000 : static_cast<int>(bytes);
        const int skipped = in->skip(step);
        if (skipped <= 0)
            return false;
        bytes -= static_cast<std::uint32_t>(skipped);
    }
    return true;
}

/** True when four bytes can be a RIFF chunk id: printable ASCII, as every id is. */
bool isChunkId(const unsigned char* id)
{
    for (int i = 0; i < 4; ++i)
    {
        if (id[i] < 0x20 || id[i] > 0x7e)
            return false;
    }
    return true;
}

} // namespace

AudioReader::AudioReader()
{
    m_in = nullptr;
    m_kind = io::FILEFORMAT_UNKNOWN;
    m_mp3 = nullptr;
    clear();
}

AudioReader::AudioReader(io::InputStream* in, const AudioConfiguration& config) :
    AudioReader()
{
    reset(in, io::FILEFORMAT_UNKNOWN, config);
}

AudioReader::AudioReader(io::InputStream* in, io::FileFormat kind) :
    AudioReader()
{
    reset(in, kind, AudioConfiguration());
}

AudioReader::~AudioReader()
{
    deinit_mp3();
}

void AudioReader::clear()
{
    m_audioFormat = 0;
    m_channels = 0;
    m_sampleRate = 0;
    m_byteRate = 0;
    m_blockAlign = 0;
    m_bitsPerSample = 0;
    m_dataSize = 0;
    m_dataOffset = 0;
    m_mp3Position = -1;
}

void AudioReader::reset(io::InputStream* in, io::FileFormat kind, const AudioConfiguration& config)
{
    deinit_mp3();
    m_in = in;
    m_kind = kind;
    clear();
    switch (kind)
    {
    case io::FILEFORMAT_WAV:
        readWavHeader();
        break;
    case io::FILEFORMAT_MP3:
        init_mp3();
        try
        {
            readMp3Header();
        }
        catch (...)
        {
            // A constructor that throws runs no destructor: give the decoder back here.
            deinit_mp3();
            throw;
        }
        break;
    case io::FILEFORMAT_UNKNOWN:
        readRawHeader(config);
        break;
    default:
        fail("Unsupported audio file format while reading {0}");
    }
}

void AudioReader::fail(const char* pattern) const
{
    const lang::String name = m_in != nullptr ? m_in->toString() : lang::String("(no stream)");
    lang::throwError(io::IOException(lang::Format(lang::String(pattern), name)));
}

void AudioReader::readRawHeader(const AudioConfiguration& config)
{
    m_audioFormat = 1;
    m_channels = config.channels;
    m_sampleRate = config.samplesPerSecond;
    m_bitsPerSample = config.bitsPerSample;
    m_blockAlign = config.channels * config.bitsPerSample / 8;
    m_byteRate = static_cast<int>(static_cast<long long>(m_blockAlign) * m_sampleRate);
    const int available = m_in != nullptr ? m_in->available() : 0;
    m_dataSize = available > 0 ? available : 0;
    m_dataOffset = 0;
    m_kind = io::FILEFORMAT_WAV;
}

void AudioReader::readWavHeader()
{
    const int startCount = m_in->available();
    unsigned char riff[12];
    readFully(m_in, riff, sizeof(riff));
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        lang::throwError(lang::Exception(lang::Format("Only RIFF/WAVE sounds are currently supported")));

    bool formatSeen = false;
    // RIFF pads a chunk of odd size with one byte to an even length. Some
    // writers leave the pad out, so after an odd chunk the next header is
    // taken one byte on only when that byte is zero and the four after it
    // make a chunk id.
    bool padPossible = false;
    while (m_in->available() > (padPossible ? 1 : 0))
    {
        unsigned char chunk[8];
        readFully(m_in, chunk, sizeof(chunk));
        if (padPossible && chunk[0] == 0 && isChunkId(chunk + 1))
        {
            std::memmove(chunk, chunk + 1, sizeof(chunk) - 1);
            readFully(m_in, chunk + sizeof(chunk) - 1, 1);
        }
        const std::uint32_t size = getUInt32LE(chunk, 4);
        padPossible = (size & 1u) != 0;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            // A payload shorter than 16 bytes reads as zeros beyond its end.
            unsigned char fmt[FMT_BUFFER_BYTES];
            std::memset(fmt, 0, sizeof(fmt));
            const int wanted = size < FMT_BUFFER_BYTES ? static_cast<int>(size) : FMT_BUFFER_BYTES;
            int got = 0;
            while (got < wanted)
            {
                const int n = m_in->read(fmt + got, wanted - got);
                if (n <= 0)
                    break;
                got += n;
            }
            if (size > FMT_BUFFER_BYTES)
                skipFully(m_in, size - FMT_BUFFER_BYTES);
            const unsigned tag = getUInt16LE(fmt, 0);
            if (tag != 1)
            {
                lang::throwError(lang::Exception(
                    lang::Format("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", static_cast<int>(tag))));
            }
            m_audioFormat = 1;
            m_channels = static_cast<int>(getUInt16LE(fmt, 2));
            m_sampleRate = static_cast<int>(getUInt32LE(fmt, 4));
            m_byteRate = static_cast<int>(getUInt32LE(fmt, 8));
            m_blockAlign = static_cast<int>(getUInt16LE(fmt, 12));
            m_bitsPerSample = static_cast<int>(getUInt16LE(fmt, 14));
            formatSeen = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!formatSeen)
                lang::throwError(lang::Exception(lang::Format("Missing fmt chunk before data chunk in wav file")));
            // The size is unsigned and may lie: the data never reaches past the stream's end.
            const int left = m_in->available();
            const std::uint32_t after = left > 0 ? static_cast<std::uint32_t>(left) : 0u;
            m_dataSize = static_cast<int>(size < after ? size : after);
            m_dataOffset = startCount - left;
            return;
        }
        else if (!skipFully(m_in, size))
        {
            break;
        }
    }
    // No "data" chunk: an empty clip.
    m_dataSize = 0;
}

void AudioReader::init_mp3()
{
    std::lock_guard<std::mutex> hold(mp3LibraryLock());
    if (sm_refCount == 0 && mpg123_init() != MPG123_OK)
    {
        m_kind = io::FILEFORMAT_UNKNOWN;
        fail("Failed to initialize MPG123 while reading {0}");
    }
    ++sm_refCount;
}

void AudioReader::deinit_mp3()
{
    if (m_kind != io::FILEFORMAT_MP3)
        return;
    std::lock_guard<std::mutex> hold(mp3LibraryLock());
    if (m_mp3 != nullptr)
    {
        mpg123_delete(m_mp3);
        m_mp3 = nullptr;
    }
    if (sm_refCount > 0 && --sm_refCount == 0)
        mpg123_exit();
    m_kind = io::FILEFORMAT_UNKNOWN;
}

void AudioReader::readMp3Header()
{
    int error = MPG123_OK;
    m_mp3 = mpg123_new(nullptr, &error);
    if (m_mp3 == nullptr || error != MPG123_OK)
        fail("Failed to allocate MPG123 while reading {0}");
    // Quiet (damaged input is reported through results, not on stderr), and
    // signed 16-bit samples at whatever rate and channel count the file has.
    mpg123_param(m_mp3, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(m_mp3);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(m_mp3, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(m_mp3) != MPG123_OK)
        fail("Failed to open MPG123 feed while reading {0}");

    unsigned char input[MP3_FEED_BYTES];
    for (;;)
    {
        const int n = m_in->read(input, sizeof(input));
        if (n <= 0)
            fail("Failed to read MP3 header while reading {0}");
        size_t done = 0;
        const int result = mpg123_decode(m_mp3, input, static_cast<size_t>(n), nullptr, 0, &done);
        if (result == MPG123_NEW_FORMAT)
            break;
        if (result != MPG123_NEED_MORE)
            fail("Failed to read MP3 header while reading {0}");
    }

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_mp3, &rate, &channels, &encoding) != MPG123_OK)
        fail("Failed to read MP3 header while reading {0}");
    m_sampleRate = static_cast<int>(rate);
    m_channels = channels;
    if ((encoding & MPG123_ENC_16) != 0)
        m_bitsPerSample = 16;
    else if ((encoding & MPG123_ENC_32) != 0)
        m_bitsPerSample = 32;
    else
        fail("Invalid bits per sample while reading {0}");
    m_dataSize = -1;
    m_mp3Position = 0;
}

int AudioReader::readData(void* destination, int position, int length)
{
    switch (m_kind)
    {
    case io::FILEFORMAT_WAV:
        return readPcm(destination, position, length);
    case io::FILEFORMAT_MP3:
        return readMp3(destination, position, length);
    default:
        fail("Unsupported audio file format while reading {0}");
    }
}

int AudioReader::readPcm(void* destination, int position, int length)
{
    if (position < 0 || length <= 0 || position >= m_dataSize)
        return 0;
    const int left = m_dataSize - position;
    const int count = length < left ? length : left;
    const long long at = static_cast<long long>(m_dataOffset) + position;
    if (at > INT_MAX || !m_in->seek(static_cast<int>(at), io::InputStream::SEEKMODE_BEGIN))
        return 0;
    const int n = m_in->read(destination, count);
    return n > 0 ? n : 0;
}

int AudioReader::decodeMp3(unsigned char* destination, int length)
{
    int total = 0;
    size_t done = 0;
    int result = mpg123_decode(m_mp3, nullptr, 0, destination, static_cast<size_t>(length), &done);
    total += static_cast<int>(done);
    // A format announcement after a seek repeats the same format: decode on.
    int announcements = 0;
    while (total < length && (result == MPG123_NEED_MORE || (result == MPG123_NEW_FORMAT && announcements++ < 4)))
    {
        if (result == MPG123_NEED_MORE)
        {
            unsigned char input[MP3_FEED_BYTES];
            const int n = m_in->read(input, sizeof(input));
            if (n <= 0)
                break;
            result = mpg123_decode(m_mp3, input, static_cast<size_t>(n), destination + total,
                                   static_cast<size_t>(length - total), &done);
        }
        else
        {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(m_mp3, &rate, &channels, &encoding) != MPG123_OK || rate != m_sampleRate ||
                channels != m_channels)
                break;
            result = mpg123_decode(m_mp3, nullptr, 0, destination + total, static_cast<size_t>(length - total), &done);
        }
        total += static_cast<int>(done);
    }
    return total;
}

int AudioReader::readMp3(void* destination, int position, int length)
{
    const int frameBytes = m_channels * (m_bitsPerSample / 8);
    if (position < 0 || length <= 0 || frameBytes <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(destination);
    if (position != m_mp3Position)
    {
        // Seek once: the decoder names the input offset its next bytes must
        // come from; the stream goes there and decoding goes on from it.
        const off_t target = static_cast<off_t>(position / frameBytes);
        off_t inputOffset = 0;
        m_mp3Position = -1;
        const off_t reached = mpg123_feedseek(m_mp3, target, SEEK_SET, &inputOffset);
        if (reached < 0 || inputOffset < 0 || inputOffset > INT_MAX ||
            !m_in->seek(static_cast<int>(inputOffset), io::InputStream::SEEKMODE_BEGIN))
            return 0;
        m_mp3Position = static_cast<long long>(target) * frameBytes;
        // A position inside a sample frame: decode the frame's first bytes away.
        int skip = position - static_cast<int>(m_mp3Position);
        while (skip > 0)
        {
            unsigned char scratch[16];
            const int n = decodeMp3(scratch, skip < 16 ? skip : 16);
            if (n <= 0)
            {
                m_mp3Position = -1;
                return 0;
            }
            skip -= n;
            m_mp3Position += n;
        }
    }
    const int n = decodeMp3(out, length);
    m_mp3Position += n;
    return n;
}

void AudioReader::readFully(io::InputStream* in, void* destination, int bytes)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    int got = 0;
    while (got < bytes)
    {
        const int n = in->read(out + got, bytes - got);
        if (n <= 0)
            lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from {1}", bytes, in->toString())));
        got += n;
    }
}

unsigned AudioReader::getUInt16LE(const void* data, int offset)
{
    const unsigned char* p = static_cast<const unsigned char*>(data) + offset;
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

unsigned AudioReader::getUInt32LE(const void* data, int offset)
{
    const unsigned char* p = static_cast<const unsigned char*>(data) + offset;
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) | (static_cast<unsigned>(p[2]) << 16) |
           (static_cast<unsigned>(p[3]) << 24);
}

} // audio
