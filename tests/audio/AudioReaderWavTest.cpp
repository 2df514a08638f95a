// RIFF/WAVE and raw PCM reading: sox's files against sox's own raw
// conversion, built files for the chunk rules, and damaged headers.

#include "AudioTestSupport.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include <gtest/gtest.h>

using audio::AudioClip;
using audio::AudioReader;
using audiotest::Bytes;

namespace
{

// Copies the text into a std::string, because the c_str() pointer is good only as long as the
// string that format() returns.
std::string messageOf(const lang::Exception& e)
{
    return e.getMessage().format().c_str();
}

lang::Ptr<io::InputStream> streamOf(const Bytes& bytes)
{
    return new io::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()));
}

lang::Ptr<AudioClip> wavClip(const Bytes& file)
{
    return new AudioClip(nullptr, streamOf(file), io::FILEFORMAT_WAV);
}

// Lowest byte first, as RIFF stores numbers: 22050 is 0x5622 and is written as 22 56 00 00.
void putU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Holds 16 bits; anything above 0xffff is cut off.
void putU16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Filled by position in the tests: id, payload, claimed, pad. The last two are usually left at
// their defaults. The id must have four characters, since riff writes it as it is.
struct Chunk
{
    std::string id;
    Bytes payload;
    // The size written in the header; the payload's own size when negative.
    long long claimed = -1;
    // A zero byte after the payload, as RIFF asks after an odd size.
    bool pad = false;
};

// Gives the 16 bytes of a plain fmt chunk, with byte rate and block size worked out from the rest:
// 22050 Hz, mono, 16 bits give 44100 and 2.
Bytes fmtPayload(unsigned tag, unsigned channels, unsigned rate, unsigned bits)
{
    Bytes p;
    putU16(p, tag);
    putU16(p, channels);
    putU32(p, rate);
    putU32(p, rate * channels * bits / 8);
    putU16(p, channels * bits / 8);
    putU16(p, bits);
    return p;
}

// Writes a 12-byte head and then, for each chunk, 8 bytes of id and size followed by the payload.
// Odd payloads get no pad byte unless the chunk asks for one, so both styles of file can be built.
Bytes riff(const std::vector<Chunk>& chunks, const char* riffTag = "RIFF", const char* waveTag = "WAVE")
{
    Bytes out(riffTag, riffTag + 4);
    putU32(out, 0);   // the RIFF size is not used
    out.insert(out.end(), waveTag, waveTag + 4);
    for (const Chunk& c : chunks)
    {
        out.insert(out.end(), c.id.begin(), c.id.end());
        putU32(out, c.claimed >= 0 ? static_cast<std::uint32_t>(c.claimed) : static_cast<std::uint32_t>(c.payload.size()));
        out.insert(out.end(), c.payload.begin(), c.payload.end());
        if (c.pad)
            out.push_back(0);
    }
    return out;
}

// Covers each supported rate with 8 and 16 bits, mono and stereo. The derived header fields are
// worked out here independently: stereo at 16 bits gives a block of 4 bytes.
TEST(AudioReaderWavTest, SoxFilesReadAsSoxsRawConversionAtEveryRateAndLayout)
{
    testsupport::TempDir dir;
    for (int rate : audio::AudioConfiguration::SUPPORTED_RATES)
    {
        for (int bits : {8, 16})
        {
            for (int channels : {1, 2})
            {
                const std::string format = "-r " + std::to_string(rate) + " -b " + std::to_string(bits) + " -c " +
                                           std::to_string(channels);
                // Every round writes the same file name, so the file must be read and converted
                // before the next round replaces it.
                const std::string path = audiotest::soxTone(dir, "tone.wav", format, 0.03);
                const Bytes raw = audiotest::soxRaw(dir, path);
                lang::Ptr<AudioClip> clip = wavClip(audiotest::readFile(path));
                SCOPED_TRACE(format);
                EXPECT_EQ(1, clip->audioFormat());
                EXPECT_EQ(channels, clip->channels());
                EXPECT_EQ(rate, clip->sampleRate());
                EXPECT_EQ(bits, clip->bitsPerSample());
                EXPECT_EQ(channels * bits / 8, clip->blockAlign());
                EXPECT_EQ(rate * channels * bits / 8, clip->byteRate());
                EXPECT_EQ(static_cast<int>(raw.size()), clip->dataSize());
                // Without this, two empty results would pass the comparison below.
                ASSERT_FALSE(raw.empty());
                // Pulls of 333 bytes end in the middle of 16-bit samples and stereo frames, so the
                // pieces must join up at any byte.
                EXPECT_EQ(raw, audiotest::drain(*clip, 333));
            }
        }
    }
}

TEST(AudioReaderWavTest, SoxEncodingsOtherThanPcmNameTheirFormatTag)
{
    testsupport::TempDir dir;
    struct Case
    {
        const char* format;
        const char* tag;
    };
    // The last two are PCM by content, but sox writes 24-bit and three-channel files with the
    // extensible tag 0xfffe. The reader goes by the tag and refuses them.
    const Case cases[] = {
        {"-e floating-point -b 32", "0x3"},
        {"-e u-law -b 8", "0x7"},
        {"-e a-law -b 8", "0x6"},
        {"-b 24", "0xfffe"},
        {"-c 3 -b 16", "0xfffe"},
    };
    for (const Case& c : cases)
    {
        const std::string path = audiotest::soxTone(dir, "other.wav", std::string("-r 8000 ") + c.format, 0.01);
        // The IOException handler stands first because that type is a lang::Exception as well;
        // after the general handler it would never be reached.
        try
        {
            wavClip(audiotest::readFile(path));
            ADD_FAILURE() << c.format << " accepted";
        }
        catch (const io::IOException& e)
        {
            ADD_FAILURE() << c.format << ": a format error is not an IOException: " << messageOf(e);
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(std::string("WAV was not PCM! RIFF AudioEncoding TwoCC value: ") + c.tag, messageOf(e));
        }
    }
}

TEST(AudioReaderWavTest, ChunkRules)
{
    const Bytes pcm = {1, 2, 3, 4, 5, 6};
    const Bytes fmtMono = fmtPayload(1, 1, 22050, 16);
    Bytes longFmt = fmtPayload(1, 2, 8000, 8);
    // 16 real bytes and 184 of filler. If the part beyond 128 bytes were not skipped, the filler
    // would be taken for the next chunk's header.
    longFmt.resize(200, 0x77);
    Bytes shortFmt = fmtPayload(1, 2, 11025, 16);
    // Keeps tag, channels and rate and cuts off the rest, so the bit depth has to come out as 0
    // instead of some leftover value.
    shortFmt.resize(8);
    struct Case
    {
        const char* what;
        Bytes file;
        int channels;
        int rate;
        int bits;
        Bytes data;
    };
    // Each case gives a file and the format and data expected from it. The third value of a chunk
    // overrides its size field: a claim of 0xFFFFFFFF over six bytes yields those six, and a claim
    // of 4 yields only the first four.
    const Case cases[] = {
        {"other chunks before fmt and data", riff({{"LIST", Bytes(10, 'x')}, {"fmt ", fmtMono}, {"fact", Bytes(4)}, {"data", pcm}}),
         1, 22050, 16, pcm},
        {"an odd chunk is skipped by its size, without padding", riff({{"junk", Bytes(3, 'j')}, {"fmt ", fmtMono}, {"data", pcm}}),
         1, 22050, 16, pcm},
        {"a fmt payload over 128 bytes has its excess skipped", riff({{"fmt ", longFmt}, {"data", pcm}}), 2, 8000, 8, pcm},
        {"a short fmt payload reads as zeros beyond its end", riff({{"fmt ", shortFmt}, {"data", pcm}}), 2, 11025, 0, pcm},
        {"a later fmt chunk is read again", riff({{"fmt ", fmtMono}, {"fmt ", fmtPayload(1, 2, 48000, 8)}, {"data", pcm}}),
         2, 48000, 8, pcm},
        {"a data size past the end is cut to the bytes there", riff({{"fmt ", fmtMono}, {"data", pcm, 0xFFFFFFFFll}}), 1, 22050, 16,
         pcm},
        {"a data size below the bytes there is kept", riff({{"fmt ", fmtMono}, {"data", pcm, 4}}), 1, 22050, 16, Bytes{1, 2, 3, 4}},
        {"a huge chunk runs to the end: no data", riff({{"fmt ", fmtMono}, {"huge", Bytes(5), 0xFFFFFFF0ll}, {"data", pcm}}), 1,
         22050, 16, Bytes()},
        {"a chunk size with the top bit set is no negative skip", riff({{"fmt ", fmtMono}, {"neg ", Bytes(), 0x80000004ll}}), 1,
         22050, 16, Bytes()},
        {"no data chunk: an empty clip", riff({{"fmt ", fmtMono}}), 1, 22050, 16, Bytes()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        lang::Ptr<AudioClip> clip = wavClip(c.file);
        EXPECT_EQ(c.channels, clip->channels());
        EXPECT_EQ(c.rate, clip->sampleRate());
        EXPECT_EQ(c.bits, clip->bitsPerSample());
        EXPECT_EQ(static_cast<int>(c.data.size()), clip->dataSize());
        // Pulls of 4 bytes split the six-byte data into 4 and 2, so the short last pull is covered
        // too.
        EXPECT_EQ(c.data, audiotest::drain(*clip, 4));
    }
}

// Some writers add the pad byte after an odd chunk and some do not, and the size field does not
// tell which. The reader must find the next chunk either way, which each case checks against the
// same file without odd chunks.
TEST(AudioReaderWavTest, OddChunksReadWithOrWithoutTheirPadByte)
{
    const Bytes pcm = audiotest::pcm16({0, 1200, -1200, 32767, -32768, 77, -5, 3000});
    const Bytes fmt = fmtPayload(1, 2, 22050, 16);
    Bytes oddFmt = fmt;
    // Now 17 bytes, so the fmt chunk itself is the odd one.
    oddFmt.push_back(0x55);
    const Bytes plain = riff({{"fmt ", fmt}, {"data", pcm}});
    struct Case
    {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"an odd chunk before fmt with its pad", riff({{"LIST", Bytes(3, 'l'), -1, true}, {"fmt ", fmt}, {"data", pcm}})},
        {"an odd chunk before fmt without its pad", riff({{"LIST", Bytes(3, 'l')}, {"fmt ", fmt}, {"data", pcm}})},
        {"an odd chunk before data with its pad", riff({{"fmt ", fmt}, {"LIST", Bytes(3, 'l'), -1, true}, {"data", pcm}})},
        {"an odd chunk before data without its pad", riff({{"fmt ", fmt}, {"LIST", Bytes(3, 'l')}, {"data", pcm}})},
        {"an odd fmt chunk with its pad", riff({{"fmt ", oddFmt, -1, true}, {"data", pcm}})},
        {"an odd fmt chunk without its pad", riff({{"fmt ", oddFmt}, {"data", pcm}})},
        {"two padded odd chunks", riff({{"junk", Bytes(1, 'j'), -1, true}, {"fmt ", fmt}, {"LIST", Bytes(5, 'l'), -1, true},
                                        {"data", pcm}})},
    };
    lang::Ptr<AudioClip> reference = wavClip(plain);
    const Bytes samples = audiotest::drain(*reference, 6);
    // Checks the reference before the cases rely on it.
    ASSERT_EQ(pcm, samples);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        lang::Ptr<AudioClip> clip = wavClip(c.file);
        EXPECT_EQ(2, clip->channels());
        EXPECT_EQ(22050, clip->sampleRate());
        EXPECT_EQ(16, clip->bitsPerSample());
        EXPECT_EQ(reference->dataSize(), clip->dataSize());
        // The data chunk comes last, so its payload starts at file size minus payload size. The
        // plain file gives 12 + 24 + 8 = 44; a padded 3-byte LIST chunk moves that to 56. An error
        // of one byte would shift every sample.
        EXPECT_EQ(static_cast<int>(c.file.size() - pcm.size()), clip->reader()->dataOffset());
        EXPECT_EQ(samples, audiotest::drain(*clip, 6));
    }

    // A pad byte that ends the file leaves no chunk after it: an empty clip.
    lang::Ptr<AudioClip> empty = wavClip(riff({{"fmt ", fmt}, {"LIST", Bytes(3, 'l'), -1, true}}));
    EXPECT_EQ(0, empty->dataSize());
}

// The handler takes the general exception type, because only the texts are compared here and not
// which class carries them.
TEST(AudioReaderWavTest, HeaderErrorsHaveTheirMessages)
{
    const Bytes fmt = fmtPayload(1, 1, 22050, 16);
    struct Case
    {
        const char* what;
        Bytes file;
        const char* message;
    };
    // The format errors come up while the fmt chunk is read, so those files need no data chunk.
    const Case cases[] = {
        {"data before fmt", riff({{"data", Bytes(4)}, {"fmt ", fmt}}), "Missing fmt chunk before data chunk in wav file"},
        {"not RIFF", riff({{"fmt ", fmt}}, "RIFX"), "Only RIFF/WAVE sounds are currently supported"},
        {"not WAVE", riff({{"fmt ", fmt}}, "RIFF", "AVI "), "Only RIFF/WAVE sounds are currently supported"},
        {"format tag 3", riff({{"fmt ", fmtPayload(3, 1, 22050, 32)}}), "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
        {"an empty fmt payload has tag 0", riff({{"fmt ", Bytes()}}), "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x0"},
    };
    for (const Case& c : cases)
    {
        try
        {
            wavClip(c.file);
            ADD_FAILURE() << c.what << " accepted";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(c.message, messageOf(e)) << c.what;
        }
    }
}

// A cut file may either fail with one of the known messages or open with no more data than is
// left. Every length is tried, so each header field is cut at each of its bytes.
TEST(AudioReaderWavTest, AHeaderCutAtEveryLengthFailsCleanlyOrGivesTheBytesThere)
{
    testsupport::TempDir dir;
    const Bytes sox = audiotest::readFile(audiotest::soxTone(dir, "cut.wav", "-r 8000 -b 16 -c 2", 0.01));
    // 79 bytes long with its data at offset 59, so a cut at 69 may leave at most 10 bytes of data.
    // The padded version is one byte longer.
    const Bytes built = riff({{"LIST", Bytes(7, 'l')}, {"fmt ", fmtPayload(1, 1, 8000, 8)}, {"data", Bytes(20, 9)}});
    const Bytes padded = riff({{"LIST", Bytes(7, 'l'), -1, true}, {"fmt ", fmtPayload(1, 1, 8000, 8)}, {"data", Bytes(20, 9)}});
    for (const Bytes* file : {&sox, &built, &padded})
    {
        // Runs up to and including the full size, so the uncut file is tried as well.
        for (size_t cut = 0; cut <= file->size(); ++cut)
        {
            const Bytes head(file->begin(), file->begin() + static_cast<long>(cut));
            try
            {
                lang::Ptr<AudioClip> clip = wavClip(head);
                const int offset = clip->reader()->dataOffset();
                EXPECT_GE(clip->dataSize(), 0) << cut;
                EXPECT_LE(clip->dataSize(), static_cast<int>(cut) - offset) << cut;
                // The reported size must match what can really be read, not just stay within its
                // bounds.
                EXPECT_EQ(static_cast<size_t>(clip->dataSize()), audiotest::drain(*clip, 64).size()) << cut;
            }
            catch (const io::IOException& e)
            {
                // Position 0 means that the message starts with these words; what follows them
                // varies with the place of the cut.
                EXPECT_EQ(0u, messageOf(e).find("Failed to read ")) << cut << ": " << messageOf(e);
            }
            catch (const lang::Exception& e)
            {
                // A "fmt " payload cut before its format tag reads as tag 0.
                EXPECT_EQ("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x0", messageOf(e)) << cut;
            }
        }
    }
}

TEST(AudioReaderWavTest, ReadsAreClippedToTheData)
{
    Bytes data(1000);
    // Multiplying by 7 and keeping the low byte gives a sequence that repeats only after 256
    // bytes, so a read from a nearby wrong offset is noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    // The chunk after the data gives a read that runs too far real bytes to return, so a missing
    // limit shows up as a wrong count.
    const Bytes file = riff({{"fmt ", fmtPayload(1, 1, 22050, 8)}, {"data", data}, {"tail", Bytes(50, 1)}});
    lang::Ptr<io::InputStream> stream = streamOf(file);
    AudioReader reader(stream, io::FILEFORMAT_WAV);
    Bytes out(400, 0);
    struct Case
    {
        int position;
        int length;
        int expected;
    };
    // With 1000 bytes of data, 400 from position 900 give 100. A position at the end, past it or
    // below zero gives 0 and no exception.
    const Case cases[] = {{900, 400, 100}, {1000, 400, 0}, {0, 400, 400}, {999, 1, 1}, {-5, 10, 0}, {10, 0, 0}, {2000, 4, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, reader.readData(out.data(), c.position, c.length)) << c.position << "+" << c.length;
        // Also keeps the iterators below valid: position -5 would point before the start of the
        // data.
        if (c.expected > 0)
        {
            EXPECT_EQ(Bytes(data.begin() + c.position, data.begin() + c.position + c.expected),
                      Bytes(out.begin(), out.begin() + c.expected));
        }
    }
}

// Raw PCM has no header, so the format comes from the caller's configuration and the size from the
// stream. At 22050 Hz, mono, 16 bits, the byte rate is 22050 * 2 = 44100.
TEST(AudioReaderWavTest, RawPcmTakesItsConfiguration)
{
    const Bytes pcm(4410, 3);
    lang::Ptr<AudioClip> clip = audiotest::rawClip(pcm, 1, 16, 22050);
    EXPECT_EQ(1, clip->audioFormat());
    EXPECT_EQ(2, clip->blockAlign());
    EXPECT_EQ(44100, clip->byteRate());
    EXPECT_EQ(4410, clip->dataSize());
    EXPECT_EQ(pcm, audiotest::drain(*clip, 1000));

    // Kind 0 over a stream: raw PCM of an all-zero configuration, mixed as it stands.
    lang::Ptr<AudioClip> unknown = new AudioClip(nullptr, streamOf(Bytes{1, 2, 3}), io::FILEFORMAT_UNKNOWN);
    EXPECT_EQ(0, unknown->channels());
    EXPECT_EQ(0, unknown->bitsPerSample());
    EXPECT_EQ(0, unknown->sampleRate());
    EXPECT_EQ(3, unknown->dataSize());
    // Reading works on bytes and must not depend on the block size, which such a configuration
    // cannot supply. The three bytes come as 2 and 1.
    EXPECT_EQ((Bytes{1, 2, 3}), audiotest::drain(*unknown, 2));
}

// A kind that is not audio is refused in the constructor, so no half-built reader is left behind.
// Objects made without a stream can exist and fail or stay silent only when read.
TEST(AudioReaderWavTest, OtherKindsAndUnsetReadersAreRefused)
{
    const char* expected = "Unsupported audio file format while reading ByteArrayInputStream";
    for (io::FileFormat kind : {io::FILEFORMAT_PNG, io::FILEFORMAT_HGR, io::FILEFORMAT_BMP})
    {
        try
        {
            AudioReader reader(streamOf(Bytes(64, 0)), kind);
            ADD_FAILURE() << "kind " << kind << " accepted";
        }
        catch (const io::IOException& e)
        {
            EXPECT_EQ(expected, messageOf(e));
        }
    }
    // A reader without a stream reports a size of 0 but throws when read, so a size of 0 does not
    // mean that readData may be called.
    AudioReader unset;
    Bytes out(4);
    EXPECT_EQ(0, unset.dataSize());
    EXPECT_THROW(unset.readData(out.data(), 0, 4), io::IOException);
    // A clip without a reader behaves differently from the reader itself: it returns 0 bytes and
    // throws nothing.
    AudioClip empty;
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    EXPECT_EQ(0, empty.getData(out.data(), 4, cursor));
}

} // namespace
