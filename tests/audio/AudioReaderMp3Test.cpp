// MP3 clips decoded through libmpg123 in feed mode, from files that sox and
// lame make at test time.

#include "AudioTestSupport.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using audio::AudioClip;
using audio::AudioMixer;
using audio::AudioReader;
using audiotest::Bytes;

namespace
{

lang::Ptr<io::InputStream> streamOf(const Bytes& bytes)
{
    return new io::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()));
}

lang::Ptr<AudioClip> mp3Clip(const Bytes& file)
{
    return new AudioClip(nullptr, streamOf(file), io::FILEFORMAT_MP3);
}

// The whole decode as the resources load a clip into memory: pieces of
// 4096 bytes at growing offsets until a short piece.
Bytes decodeInMemory(const Bytes& file)
{
    lang::Ptr<io::InputStream> stream = streamOf(file);
    // Reads through a bare AudioReader, without a clip or cursor, so the result can serve as the
    // reference for the clip's streamed path.
    AudioReader reader(stream, io::FILEFORMAT_MP3);
    Bytes out;
    for (;;)
    {
        const size_t at = out.size();
        // Grows by a full piece before the read and is then trimmed to what arrived; zero or a
        // negative result adds nothing. A decode of 10000 bytes comes as 4096, 4096 and 1808, and
        // the short last piece ends the loop.
        out.resize(at + 4096);
        const int n = reader.readData(out.data() + at, static_cast<int>(at), 4096);
        out.resize(at + static_cast<size_t>(n > 0 ? n : 0));
        if (n < 4096)
            break;
    }
    return out;
}

// The MP3 files are made once for the whole suite and kept as bytes in memory. The tests share
// them and must not change them; a test that needs a damaged file makes a copy.
class AudioReaderMp3Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_stereo = new Bytes(audiotest::readFile(audiotest::lameMp3(*s_dir, "stereo.mp3", 44100, 2, 1.5)));
        s_mono = new Bytes(audiotest::readFile(audiotest::lameMp3(*s_dir, "mono.mp3", 22050, 1, 1.0)));
    }

    static void TearDownTestSuite()
    {
        delete s_mono;
        delete s_stereo;
        delete s_dir;
    }

    static testsupport::TempDir* s_dir;
    static Bytes* s_stereo;
    static Bytes* s_mono;
};

// Null until SetUpTestSuite runs, so the files may be used inside the tests but not in static
// initialisers.
testsupport::TempDir* AudioReaderMp3Test::s_dir = nullptr;
Bytes* AudioReaderMp3Test::s_stereo = nullptr;
Bytes* AudioReaderMp3Test::s_mono = nullptr;

// An MP3 clip reports -1 as its size because the decoded length is not known on opening. The
// fields that a WAV header would supply stay 0, so callers must not divide by blockAlign or
// byteRate.
TEST_F(AudioReaderMp3Test, ReportsItsFormatAndAnUnknownSize)
{
    struct Case
    {
        const Bytes* file;
        int rate;
        int channels;
    };
    for (const Case& c : {Case{s_stereo, 44100, 2}, Case{s_mono, 22050, 1}})
    {
        lang::Ptr<AudioClip> clip = mp3Clip(*c.file);
        EXPECT_EQ(c.rate, clip->sampleRate());
        EXPECT_EQ(c.channels, clip->channels());
        EXPECT_EQ(16, clip->bitsPerSample());
        EXPECT_EQ(-1, clip->dataSize());
        EXPECT_EQ(0, clip->audioFormat());
        EXPECT_EQ(0, clip->byteRate());
        EXPECT_EQ(0, clip->blockAlign());
    }
}

// The size of the pulls must not show in the samples: a decoded frame that does not fit into one
// pull has to be carried over to the next without loss or repetition.
TEST_F(AudioReaderMp3Test, StreamedDecodingEqualsTheInMemoryDecodeAtEveryPullSize)
{
    for (const Bytes* file : {s_stereo, s_mono})
    {
        const Bytes whole = decodeInMemory(*file);
        const int channels = file == s_stereo ? 2 : 1;
        // About the tone's length (lame's delay and padding are removed).
        const double seconds = static_cast<double>(whole.size()) / (2 * channels * (file == s_stereo ? 44100 : 22050));
        // For the stereo file 1.5 s are about 1.5 * 44100 * 4 = 264600 bytes, for the mono one 1.0
        // * 22050 * 2 = 44100.
        EXPECT_NEAR(file == s_stereo ? 1.5 : 1.0, seconds, 0.03);
        // 4 bytes are one stereo frame of 16-bit samples, 7 cuts through a sample, and 65536 spans
        // many MP3 frames in a single pull.
        for (int size : {4, 1000, 4096, 7, 65536})
        {
            lang::Ptr<AudioClip> clip = mp3Clip(*file);
            EXPECT_TRUE(whole == audiotest::drain(*clip, size)) << "pulls of " << size << " bytes";
        }
    }
}

// Plays through a mixer of its own (volume 1 copies the samples); all of
// them read the one clip, so each read by another play seeks its decoder.
struct Listener
{
    AudioMixer mixer;
    // Stays -1 until run starts the play.
    int id = -1;
    Bytes heard;
    // Negative while the play has not ended; run also uses it to skip listeners that are done.
    int pullsUntilEnd = -1;
};

// A single play gives the reference. Two plays, 7 pulls apart and each with its own mixer, then
// take turns on the one clip and must each match it in length and samples.
TEST_F(AudioReaderMp3Test, OverlappingPlaysEachSoundLikeASinglePlay)
{
    const audio::AudioConfiguration config(2, 16, 44100);
    const int pull = 4096;
    lang::Ptr<AudioClip> clip = mp3Clip(*s_stereo);

    // The two vectors run in parallel: plays[i] starts at step startAt[i]. In each step every
    // listener that has started and not ended makes one pull, so the reads of the shared clip
    // alternate.
    auto run = [&](std::vector<Listener*> plays, std::vector<int> startAt) {
        for (int step = 0; step < 1000; ++step)
        {
            bool any = false;
            for (size_t i = 0; i < plays.size(); ++i)
            {
                Listener& l = *plays[i];
                if (step == startAt[i])
                {
                    l.mixer.start();
                    l.id = l.mixer.playClip(clip, 1.0f, false, 0);
                }
                if (step < startAt[i] || l.pullsUntilEnd >= 0)
                    continue;
                any = true;
                const Bytes piece = audiotest::pull16(l.mixer, config, pull);
                // The end is seen only after a pull, and that pull's piece is dropped. A value of
                // k therefore means that k pulls were kept, and the partly filled last one is not
                // compared.
                if (!l.mixer.isClipPlaying(l.id))
                    l.pullsUntilEnd = step - startAt[i];
                else
                    l.heard.insert(l.heard.end(), piece.begin(), piece.end());
            }
            // Having nobody active is not enough to finish, since a listener may still be waiting
            // for its start step.
            if (!any && step > *std::max_element(startAt.begin(), startAt.end()))
                return;
        }
        // Leaves only the lambda, not the test. 1000 pulls of 4096 bytes are over 23 s of sound,
        // far more than the clip's 1.5 s.
        FAIL() << "the plays never ended";
    };

    Listener single;
    run({&single}, {0});
    // The second listener starts at step 7, so the single play must last longer than that for the
    // two to overlap at all.
    ASSERT_GT(single.pullsUntilEnd, 10);

    Listener first;
    Listener second;
    run({&first, &second}, {0, 7});
    for (Listener* l : {&first, &second})
    {
        EXPECT_EQ(single.pullsUntilEnd, l->pullsUntilEnd);
        // Stops the test on a length mismatch, because the loop below indexes both sample lists by
        // the size of one.
        ASSERT_EQ(single.heard.size(), l->heard.size());
        const std::vector<int> expected = audiotest::samples16(single.heard);
        const std::vector<int> got = audiotest::samples16(l->heard);
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::abs(got[i] - expected[i]));
        // One step of a 16-bit sample is tolerated, since the decoder is moved back and forth
        // between the two plays.
        EXPECT_LE(worst, 1) << "largest difference from the single play";
    }

    // Two plays in one mixer: the pulls return and both end together with a single play's length.
    AudioMixer both;
    both.start();
    const int a = both.playClip(clip, 0.5f, false, 0);
    audiotest::pull16(both, config, pull);
    const int b = both.playClip(clip, 0.5f, true, 1);
    // Counts the pull made before the second play joined.
    int pulls = 1;
    while (both.isClipPlaying(a) && pulls < 1000)
    {
        audiotest::pull16(both, config, pull);
        ++pulls;
    }
    // pullsUntilEnd counts from 0 and this counter from 1: if the single play ended at step 64,
    // the pull that finds the end here is number 65.
    EXPECT_EQ(single.pullsUntilEnd + 1, pulls);
    EXPECT_TRUE(both.isClipPlaying(b)) << "the looping play goes on";
}

// Damage may end in an IOException or in a decode of limited length. Any other exception type
// fails the test, and a pull that never returned would hang it.
TEST_F(AudioReaderMp3Test, DamagedFilesFailWithIOExceptionOrReadShortAndEveryPullReturns)
{
    std::vector<Bytes> damaged;
    // The cuts run from an empty file to one that lacks only its last byte.
    for (size_t cut : std::vector<size_t>{0, 1, 10, 100, 417, 1000, 3000, s_stereo->size() / 2, s_stereo->size() - 1})
        damaged.push_back(Bytes(s_stereo->begin(), s_stereo->begin() + static_cast<long>(cut)));
    Bytes noise(20000);
    // A fixed seed makes the same noise on every run. The unsigned arithmetic wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t seed = 12345;
    for (unsigned char& b : noise)
    {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    damaged.push_back(noise);
    for (size_t step : std::vector<size_t>{7, 97, 1001})
    {
        Bytes corrupt = *s_stereo;
        // Starts at 2000 so that the beginning of the file stays intact and the damage strikes
        // after opening. XOR with a nonzero value changes every byte it touches.
        for (size_t i = 2000; i < corrupt.size(); i += step)
            corrupt[i] = static_cast<unsigned char>(corrupt[i] ^ 0x5A);
        damaged.push_back(corrupt);
    }
    Bytes truncatedHeaderOnly(s_stereo->begin(), s_stereo->begin() + 4);
    damaged.push_back(truncatedHeaderOnly);

    const Bytes whole = decodeInMemory(*s_stereo);
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        try
        {
            lang::Ptr<AudioClip> clip = mp3Clip(damaged[i]);
            const Bytes out = audiotest::drain(*clip, 4096, 10000);
            // Damaged input may decode to more than the intact file, but by no more than four
            // pulls, 16384 bytes.
            EXPECT_LE(out.size(), whole.size() + 4096 * 4) << "case " << i;
            // Reads at far or odd places return as well.
            Bytes piece(4096);
            lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
            // The positions jump back and forth: 1000000 lies far past the roughly 264600 decoded
            // bytes, 262144 close to their end, and 7 and 3 fall inside a sample.
            for (int position : {0, 1000000, 7, 262144, 3})
            {
                cursor->position = position;
                EXPECT_LE(clip->getData(piece.data(), 4096, cursor), 4096);
            }
        }
        catch (const io::IOException& e)
        {
            EXPECT_FALSE(e.getMessage().format().isEmpty()) << "case " << i;
        }
    }
    try
    {
        // The loop above accepts any non-empty message for the empty file; here the exact text is
        // required, including the stream's type name.
        mp3Clip(Bytes());
        ADD_FAILURE() << "an empty file opened";
    }
    catch (const io::IOException& e)
    {
        EXPECT_STREQ("Failed to read MP3 header while reading ByteArrayInputStream", e.getMessage().format().c_str());
    }
}

// Each MP3 reader adds one to the count and gives it back when destroyed. The test needs a count
// of 0 at its start, so a reader leaked by an earlier test in the same process would fail it too.
TEST_F(AudioReaderMp3Test, TheLibraryIsOpenWhileAnyMp3ReaderLives)
{
    EXPECT_EQ(0, AudioReader::sm_refCount);
    {
        lang::Ptr<AudioClip> a = mp3Clip(*s_stereo);
        EXPECT_EQ(1, AudioReader::sm_refCount);
        {
            lang::Ptr<AudioClip> b = mp3Clip(*s_mono);
            EXPECT_EQ(2, AudioReader::sm_refCount);
            lang::Ptr<AudioClip> wav = audiotest::rawClip(Bytes(4), 1, 16);
            // A raw PCM clip takes no hold on the MP3 library.
            EXPECT_EQ(2, AudioReader::sm_refCount);
        }
        EXPECT_EQ(1, AudioReader::sm_refCount);
        // A reader whose header fails gives its hold back.
        EXPECT_THROW(mp3Clip(Bytes(100, 0)), io::IOException);
        // The failed opening must not take away the hold of the clip that is still alive.
        EXPECT_EQ(1, AudioReader::sm_refCount);
    }
    EXPECT_EQ(0, AudioReader::sm_refCount);
    // Opening again after the library was ended works.
    lang::Ptr<AudioClip> again = mp3Clip(*s_mono);
    EXPECT_EQ(16, again->bitsPerSample());
}

} // namespace
