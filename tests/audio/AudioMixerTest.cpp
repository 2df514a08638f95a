// The mixer's arithmetic and bookkeeping, on in-memory raw clips.

#include "AudioTestSupport.h"
#include "audio/AudioOutput.h"
#include "audio/AudioOutputImpl.h"
#include "audio/CompositeAudioClip.h"
#include "lang/Exception.h"
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using audio::AudioConfiguration;
using audio::AudioMixer;
using audiotest::Bytes;
using audiotest::pcm16;
using audiotest::pull16;
using audiotest::rawClip;
using audiotest::samples16;

namespace
{

const AudioConfiguration MONO16(1, 16, 22050);
const AudioConfiguration STEREO16(2, 16, 22050);
const AudioConfiguration MONO8(1, 8, 22050);

// Copies the text into a std::string, so it stays valid after the temporary message objects are
// gone.
std::string messageOf(const lang::Exception& e)
{
    return e.getMessage().format().c_str();
}

TEST(AudioOutputConfigurationTest, BufferSizeIsAFifthOfASecondRoundedToAPowerOfTwo)
{
    // Expected: the next power of two at or above rate / 5 frames.
    for (int rate : AudioConfiguration::SUPPORTED_RATES)
    {
        for (int bits : {8, 16})
        {
            for (int channels : {1, 2})
            {
                const int frame = channels * bits / 8;
                // For 44100 Hz, 16 bits and 2 channels: a frame is 4 bytes, a fifth of a second is
                // 35280 bytes, and doubling from 1 stops at 65536. A value that is already a power
                // of two would stay as it is.
                const long long fifth = static_cast<long long>(frame) * rate / 5;
                long long expected = 1;
                while (expected < fifth)
                    expected *= 2;
                const int size = audio::AudioOutputImpl::bufferSize(AudioConfiguration(channels, bits, rate));
                EXPECT_EQ(expected, size) << rate << " Hz " << bits << " bits " << channels << " ch";
                // Frames here are 1, 2 or 4 bytes, so the buffer must hold a whole number of them.
                EXPECT_EQ(0, size % frame);
            }
        }
    }
    // Fixed numbers beside the computed ones, so that a mistake shared by the loop above and the
    // implementation would still be noticed.
    EXPECT_EQ(65536, audio::AudioOutputImpl::bufferSize(AudioConfiguration(2, 16, 44100)));
    EXPECT_EQ(16384, audio::AudioOutputImpl::bufferSize(AudioConfiguration(1, 16, 22050)));
    EXPECT_EQ(2048, audio::AudioOutputImpl::bufferSize(AudioConfiguration(1, 8, 8000)));
}

TEST(AudioOutputConfigurationTest, UnsupportedConfigurationsAreRefusedInOrderBeforeAnyJavaCall)
{
    struct Case
    {
        AudioConfiguration config;
        const char* message;
    };
    // The second row is wrong in all three values and must report the channels, which fixes the
    // order of the checks: channels, then bits, then rate.
    const Case cases[] = {
        {AudioConfiguration(3, 16, 22050), "Unsupported count of channels while creating AudioOutput"},
        {AudioConfiguration(0, 7, 1), "Unsupported count of channels while creating AudioOutput"},
        {AudioConfiguration(2, 24, 22050), "Unsupported bits per sample while creating AudioOutput"},
        {AudioConfiguration(1, 16, 44000), "Unsupported samples per second while creating AudioOutput"},
        {AudioConfiguration(1, 8, -8000), "Unsupported samples per second while creating AudioOutput"},
    };
    for (const Case& c : cases)
    {
        try
        {
            audio::AudioOutput output(c.config);
            ADD_FAILURE() << "accepted " << c.message;
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(c.message, messageOf(e));
        }
    }
}

TEST(AudioMixerTest, SixteenBitGainsFollowTheFixedPointFormula)
{
    struct Case
    {
        float volume;
        float track;
        float master;
        std::vector<int> in;
        std::vector<int> out;
    };
    // The gain is volume x 4096 cut to an integer, and the product is shifted right by 12, which
    // rounds down. For 0.3 the gain is 1228: 1000 gives 299.8, so 299, while -1000 gives -299.8,
    // so -300. The huge and infinite volumes stop at a gain of 65536, 16 times the sample, so 1
    // becomes 16; NaN and negative volumes are silent.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, {1000, -1000, 32767, -32768, 1, -1}, {1000, -1000, 32767, -32768, 1, -1}},
        {0.3f, 1.0f, 1.0f, {1000, -1000}, {299, -300}},
        // volume x track x master: 0.5 x 0.5 x 0.5 = 0.125, gain 512
        {0.5f, 0.5f, 0.5f, {1000, -1000, 8}, {125, -125, 1}},
        // track volumes are kept within 0...1: 2 counts as 1
        {0.5f, 2.0f, 1.0f, {1000, -3}, {500, -2}},
        // a play volume above 1 amplifies and clamps
        {4.0f, 1.0f, 1.0f, {1000, 10000, -10000}, {4000, 32767, -32768}},
        {1.0f, 1.0f, 0.0f, {1000}, {0}},
        {-1.0f, 1.0f, 1.0f, {1000}, {0}},
        // out-of-range volumes from scripts: clamped gains, no overflow
        {1e9f, 1.0f, 1.0f, {1, -1, 32767, -32768, 0}, {16, -16, 32767, -32768, 0}},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, {1000}, {0}},
        {std::numeric_limits<float>::infinity(), 1.0f, 1.0f, {1000}, {16000}},
        {1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), {1000}, {0}},
    };
    for (const Case& c : cases)
    {
        // A fresh mixer for each row: no play or track volume carries over, and the id is 0 again,
        // as the ASSERT below expects.
        AudioMixer mixer;
        mixer.start();
        mixer.setTrackVolume(c.track, 3);
        lang::Ptr<audio::AudioClip> clip = rawClip(pcm16(c.in), 1, 16);
        ASSERT_EQ(0, mixer.playClip(clip, c.volume, false, 3));
        // Two bytes are pulled per input sample, so the output has exactly as many entries as the
        // row's input.
        const Bytes out = pull16(mixer, MONO16, static_cast<int>(2 * c.in.size()), c.master);
        EXPECT_EQ(c.out, samples16(out)) << "volume " << c.volume << " track " << c.track << " master " << c.master;
    }
}

TEST(AudioMixerTest, PlaysSumAndClampInsteadOfWrapping)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> high = rawClip(pcm16({30000, -30000, 100}), 1, 16);
    mixer.playClip(high, 1.0f, false, 0);
    mixer.playClip(high, 1.0f, false, 1);
    // 30000 + 30000 is 60000, which must stop at 32767 instead of wrapping to a negative sample;
    // 100 + 100 stays below the limit and comes out as 200.
    EXPECT_EQ((std::vector<int>{32767, -32768, 200}), samples16(pull16(mixer, MONO16, 6)));

    // Many loud plays at once: the 64-bit sums still clamp.
    AudioMixer crowd;
    crowd.start();
    // At the highest gain one play adds 30000 x 65536 = 1,966,080,000 before the shift, so two of
    // them already exceed 32 bits. Even the quiet third sample reaches 100 x 16 x 64 = 102400 and
    // clamps.
    for (int i = 0; i < 64; ++i)
        crowd.playClip(high, 1e9f, true, i % 8);
    EXPECT_EQ((std::vector<int>{32767, -32768, 32767}), samples16(pull16(crowd, MONO16, 6)));
}

TEST(AudioMixerTest, MonoIntoStereoSoundsInBothChannelsForItsOwnDuration)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> mono = rawClip(pcm16({100, -200, 300, -400, 500}), 1, 16);
    // One stereo frame, so it adds 7 to the left and 9 to the right of the first frame only: 100
    // becomes 107 and 109.
    lang::Ptr<audio::AudioClip> stereo = rawClip(pcm16({7, 9}), 2, 16);
    const int monoId = mixer.playClip(mono, 1.0f, false, 0);
    mixer.playClip(stereo, 1.0f, false, 1);
    // 3 frames: the mono clip gives 3 samples, each in both channels.
    EXPECT_EQ((std::vector<int>{107, 109, -200, -200, 300, 300}), samples16(pull16(mixer, STEREO16, 12)));
    EXPECT_EQ((std::vector<int>{-400, -400, 500, 500, 0, 0}), samples16(pull16(mixer, STEREO16, 12)));
    // The pull above used up the last mono sample but was only partly filled. The play still
    // counts as playing, and it takes one more pull, which finds no data, to end it.
    EXPECT_TRUE(mixer.isClipPlaying(monoId));
    EXPECT_EQ((std::vector<int>{0, 0}), samples16(pull16(mixer, STEREO16, 4)));
    EXPECT_FALSE(mixer.isClipPlaying(monoId));
}

TEST(AudioMixerTest, ZeroTrackVolumeStillAdvancesThePlay)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(pcm16({1, 2, 3, 4, 5, 6}), 1, 16);
    // Both plays use the same clip object, so the test also depends on each play keeping its own
    // position.
    mixer.setTrackVolume(0.0f, 2);
    const int silent = mixer.playClip(clip, 1.0f, false, 2);
    const int audible = mixer.playClip(clip, 1.0f, false, 0);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), samples16(pull16(mixer, MONO16, 8)));
    EXPECT_EQ((std::vector<int>{5, 6, 0, 0}), samples16(pull16(mixer, MONO16, 8)));
    // This pull finds both plays without data. Had the muted play not been read in the earlier
    // pulls, it would still have samples left here and count as playing.
    pull16(mixer, MONO16, 8);
    EXPECT_FALSE(mixer.isClipPlaying(silent));
    EXPECT_FALSE(mixer.isClipPlaying(audible));
}

TEST(AudioMixerTest, EightBitOutputCentresOn128)
{
    struct Case
    {
        float volume;
        std::vector<unsigned char> in;
        std::vector<unsigned char> out;
    };
    // At full volume the gain is 256. With 128, input 0 gives -16384 >> 8 = -64, so 64, and 127
    // gives -128 >> 8 = -1, so 127, while 129 rounds down to the centre. At 1e9 a single step from
    // the centre must reach the end of the range, which the factor of 16 seen in 16-bit output
    // would not do.
    const Case cases[] = {
        {1.0f, {0, 128, 255, 100}, {0, 128, 255, 100}},
        // gain 128: (128 x (u - 128)) >> 8, plus 128
        {0.5f, {0, 255, 129, 127}, {64, 191, 128, 127}},
        {4.0f, {0, 255, 140}, {0, 255, 176}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 255}, {128, 128}},
        {1e9f, {127, 129}, {0, 255}},
    };
    for (const Case& c : cases)
    {
        AudioMixer mixer;
        mixer.start();
        lang::Ptr<audio::AudioClip> clip = rawClip(Bytes(c.in.begin(), c.in.end()), 1, 8);
        mixer.playClip(clip, c.volume, false, 0);
        // The 0xEE filling shows that the mixer overwrites the destination: silence has to come
        // out as 128, not as whatever was there before.
        Bytes out(c.in.size(), 0xEE);
        mixer.mixUnlimited8(MONO8, out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(Bytes(c.out.begin(), c.out.end()), out) << "volume " << c.volume;
    }
    // Two plays at full scale clamp to 0...255.
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(Bytes{10, 250}, 1, 8);
    mixer.playClip(clip, 1.0f, false, 0);
    mixer.playClip(clip, 1.0f, false, 1);
    Bytes out(2);
    mixer.mixUnlimited8(MONO8, out.data(), 2);
    // 10 lies 118 below the centre, doubled 236 below, which stops at 0; 250 lies 122 above,
    // doubled 244 above, which stops at 255.
    EXPECT_EQ((Bytes{0, 255}), out);
}

TEST(AudioMixerTest, EightBitClipsIntoSixteenBitOutputUseTheUnshiftedGain)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(Bytes{0, 128, 255, 200}, 1, 8);
    mixer.playClip(clip, 0.5f, false, 0);
    // gain 128: (u - 128) x 128, into both channels of stereo output
    Bytes out(16);
    // 16 bytes are four stereo frames, one for each byte of the clip. Input 255 gives 127 x 128 =
    // 16256 and 200 gives 72 x 128 = 9216.
    mixer.mixUnlimited8to16(STEREO16, out.data(), 16);
    EXPECT_EQ((std::vector<int>{-16384, -16384, 0, 0, 16256, 16256, 9216, 9216}), samples16(out));

    // Into mono output: one entry per byte.
    AudioMixer monoMixer;
    monoMixer.start();
    monoMixer.playClip(clip, 1.0f, false, 0);
    Bytes mono(8);
    monoMixer.mixUnlimited8to16(MONO16, mono.data(), 8);
    // At full volume the gain is 256, so input 0 reaches exactly -32768, while 255 gives only 127
    // x 256 = 32512. The range is used without any clamping.
    EXPECT_EQ((std::vector<int>{-32768, 0, 32512, 18432}), samples16(mono));
}

TEST(AudioMixerTest, IdsCountUpFromZeroAcrossClipsAndTracksOnceStarted)
{
    AudioMixer mixer;
    lang::Ptr<audio::AudioClip> a = rawClip(pcm16({1, 2}), 1, 16);
    lang::Ptr<audio::AudioClip> b = rawClip(pcm16({3}), 1, 16);
    // A play refused before start uses up no id, since the first accepted one below still gets 0.
    EXPECT_EQ(-1, mixer.playClip(a, 1.0f, false, 0));
    mixer.start();
    EXPECT_EQ(0, mixer.playClip(a, 1.0f, false, 0));
    EXPECT_EQ(1, mixer.playClip(b, 1.0f, true, 5));
    EXPECT_EQ(2, mixer.playClip(a, 1.0f, false, 7));
    mixer.stop();
    EXPECT_EQ(-1, mixer.playClip(a, 1.0f, false, 0));
    // Stopped, the plays stay and count.
    EXPECT_EQ(1, mixer.getPlayingClipCount(5));
    mixer.start();
    // Stopping and starting again does not reset the counter, and the play refused in between took
    // no number. An id kept from before the stop therefore never names a newer play here.
    EXPECT_EQ(3, mixer.playClip(b, 1.0f, false, 0));
}

TEST(AudioMixerTest, TrackNumbersOutsideZeroToSevenThrow)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(pcm16({1}), 1, 16);
    // -1 and 8 are the nearest numbers outside the range, and 1000 lies far beyond the track
    // table.
    for (int track : {-1, 8, 1000})
    {
        const std::string expected = "Track " + std::to_string(track) + " out of bounds! Range [0-7]";
        // The calls capture by reference and run within the same pass of the loop, while track and
        // the mixer still exist.
        const std::function<void()> calls[] = {
            [&] { mixer.getPlayingClipCount(track); },
            [&] { mixer.getTrackVolume(track); },
            [&] { mixer.setTrackVolume(1.0f, track); },
            [&] { mixer.setClipCountLimit(track, 1); },
            [&] { mixer.playClip(clip, 1.0f, false, track); },
        };
        // Each call has its own try block, so one that wrongly accepts the track does not keep the
        // others from being checked.
        for (const auto& call : calls)
        {
            try
            {
                call();
                ADD_FAILURE() << "track " << track << " accepted";
            }
            catch (const lang::Exception& e)
            {
                EXPECT_EQ(expected, messageOf(e));
            }
        }
    }
    // Stopped, playClip refuses before it looks at the track.
    mixer.stop();
    EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 9));
}

TEST(AudioMixerTest, ATrackLimitRefusesPlaysUntilOneEndsOrIsStopped)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(pcm16({1, 1, 1, 1}), 1, 16);
    lang::Ptr<audio::AudioClip> shortClip = rawClip(pcm16({1}), 1, 16);
    // The three plays below fill the limit. The looping one never runs out, and the short one
    // holds a single sample so that it is the first to end by itself.
    mixer.setClipCountLimit(4, 3);
    const int first = mixer.playClip(clip, 1.0f, true, 4);
    const int second = mixer.playClip(clip, 1.0f, false, 4);
    const int third = mixer.playClip(shortClip, 1.0f, false, 4);
    EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 4));
    // Other tracks are not limited.
    EXPECT_GE(mixer.playClip(clip, 1.0f, false, 3), 0);
    mixer.pauseClip(first);
    // This pull reads the short clip's only sample. Its play is not yet known to be over, so it
    // still takes up a place and the next playClip is refused.
    pull16(mixer, MONO16, 2);
    EXPECT_EQ(3, mixer.getPlayingClipCount(4)) << "paused plays still count";
    EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 4));
    // Now the short play is found to have no data and is removed, which frees exactly one place:
    // the first playClip after it succeeds and the second is refused.
    pull16(mixer, MONO16, 2);
    EXPECT_FALSE(mixer.isClipPlaying(third));
    EXPECT_EQ(2, mixer.getPlayingClipCount(4));
    EXPECT_GE(mixer.playClip(clip, 1.0f, false, 4), 0);
    EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 4));
    // A stop frees the place at once; no pull is needed before the next playClip.
    mixer.stopClip(second);
    EXPECT_GE(mixer.playClip(clip, 1.0f, false, 4), 0);
    // A limit of 0 refuses everything; a negative one is no limit.
    mixer.setClipCountLimit(6, 0);
    EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 6));
    mixer.setClipCountLimit(6, -5);
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(mixer.playClip(clip, 1.0f, false, 6), 0);
}

TEST(AudioMixerTest, PausedPlaysNeitherAdvanceNorSoundAndResumeWhereTheyStood)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> a = rawClip(pcm16({10, 20, 30, 40}), 1, 16);
    lang::Ptr<audio::AudioClip> b = rawClip(pcm16({1000, 2000, 3000, 4000}), 1, 16);
    const int idA = mixer.playClip(a, 1.0f, false, 0);
    mixer.playClip(b, 1.0f, false, 1);
    EXPECT_EQ((std::vector<int>{1010, 2020}), samples16(pull16(mixer, MONO16, 4)));
    // Pausing by clip object reaches its play without an id. Only clip a sounds in the next pull,
    // and b stays at its third sample.
    mixer.pauseClip(b);
    EXPECT_EQ((std::vector<int>{30, 40}), samples16(pull16(mixer, MONO16, 4)));
    mixer.resumeClip(idA);   // not paused: nothing changes
    mixer.pauseClips();
    EXPECT_EQ((std::vector<int>{0, 0}), samples16(pull16(mixer, MONO16, 4)));
    EXPECT_TRUE(mixer.isClipPlaying(b));
    // resumeClips also wakes the play that was paused on its own earlier, not only those stopped
    // by pauseClips. It goes on with 3000, the sample after the last one heard.
    mixer.resumeClips();
    EXPECT_EQ((std::vector<int>{3000, 4000}), samples16(pull16(mixer, MONO16, 4)));
    // Re-levelling by id and by clip.
    lang::Ptr<audio::AudioClip> c = rawClip(pcm16({1000, 1000, 1000, 1000}), 1, 16);
    // Clips a and b have given their last samples by now, so the values below come from this play
    // alone.
    const int idC = mixer.playClip(c, 1.0f, false, 2);
    mixer.setClipVolume(idC, 0.5f);
    EXPECT_EQ((std::vector<int>{500}), samples16(pull16(mixer, MONO16, 2)));
    mixer.setClipVolume(c, 0.25f);
    // The new volume is applied to the original samples and replaces the old one: 1000 x 0.25 =
    // 250, not a quarter of the earlier 500.
    EXPECT_EQ((std::vector<int>{250}), samples16(pull16(mixer, MONO16, 2)));
    mixer.pauseClip(idC);
    EXPECT_EQ((std::vector<int>{0}), samples16(pull16(mixer, MONO16, 2)));
    mixer.resumeClip(idC);
    // The volume set before the pause is kept through it.
    EXPECT_EQ((std::vector<int>{250}), samples16(pull16(mixer, MONO16, 2)));
}

TEST(AudioMixerTest, StopsEndPlaysAtOnceAndAPlayStoppedWhileQueuedNeverSounds)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> a = rawClip(pcm16({5, 5, 5}), 1, 16);
    lang::Ptr<audio::AudioClip> b = rawClip(pcm16({7, 7, 7}), 1, 16);
    // No pull has happened yet, but the play must already count as playing, both by id and by
    // clip.
    const int queued = mixer.playClip(a, 1.0f, true, 0);
    EXPECT_TRUE(mixer.isClipPlaying(queued));
    EXPECT_TRUE(mixer.isClipPlaying(a));
    mixer.stopClip(queued);
    EXPECT_FALSE(mixer.isClipPlaying(queued));
    EXPECT_FALSE(mixer.isClipPlaying(a));
    EXPECT_EQ((std::vector<int>{0, 0}), samples16(pull16(mixer, MONO16, 4)));

    mixer.playClip(a, 1.0f, true, 0);
    mixer.playClip(a, 1.0f, true, 1);
    const int idB = mixer.playClip(b, 1.0f, true, 2);
    // Two plays of a and one of b sound together: 5 + 5 + 7 = 17.
    EXPECT_EQ((std::vector<int>{17}), samples16(pull16(mixer, MONO16, 2)));
    // Stopping by clip ends both plays of a although they are on different tracks. Only the 7 of b
    // is left in the next pull.
    mixer.stopClip(a);
    EXPECT_TRUE(mixer.isClipPlaying(idB));
    EXPECT_EQ((std::vector<int>{7}), samples16(pull16(mixer, MONO16, 2)));
    mixer.stopClips();
    EXPECT_FALSE(mixer.isClipPlaying(idB));
    EXPECT_EQ((std::vector<int>{0}), samples16(pull16(mixer, MONO16, 2)));
    EXPECT_EQ(0, mixer.getPlayingClipCount(0));
}

TEST(AudioMixerTest, LoopsAreSeamlessAcrossPullBoundaries)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(pcm16({1, 2, 3}), 1, 16);
    const int id = mixer.playClip(clip, 1.0f, true, 0);
    // Eight samples out of a three-sample loop end on its second sample, so the next pull must
    // begin with 3. A restart or gap at the boundary would change the sequence.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2}), samples16(pull16(mixer, MONO16, 16)));
    EXPECT_EQ((std::vector<int>{3, 1, 2, 3, 1}), samples16(pull16(mixer, MONO16, 10)));
    EXPECT_TRUE(mixer.isClipPlaying(id));

    // An empty looping clip gives silence and keeps playing; the pull returns.
    lang::Ptr<audio::AudioClip> empty = rawClip(Bytes(), 1, 16);
    // A looping clip without data could keep a fill loop rewinding forever, so the pull has to
    // give up when a rewind brings nothing.
    const int emptyId = mixer.playClip(empty, 1.0f, true, 1);
    // The first loop is stopped so that the silence below can come only from the empty clip.
    mixer.stopClip(id);
    EXPECT_EQ((std::vector<int>{0, 0}), samples16(pull16(mixer, MONO16, 4)));
    EXPECT_TRUE(mixer.isClipPlaying(emptyId));
}

TEST(AudioMixerTest, ACompositeClipPlaysItsPartsBackToBackWithinOnePull)
{
    lang::Array<lang::Ptr<audio::AudioClip> > parts;
    parts.add(rawClip(pcm16({1, 2}), 1, 16));
    // An empty part in the middle must neither end the composite nor leave a gap: its size adds
    // nothing to the 4 + 6 = 10 bytes, and the samples go from 2 straight to 3.
    parts.add(rawClip(Bytes(), 1, 16));
    parts.add(rawClip(pcm16({3, 4, 5}), 1, 16));
    lang::Ptr<audio::CompositeAudioClip> composite = new audio::CompositeAudioClip(nullptr, parts);
    EXPECT_EQ(10, composite->dataSize());
    EXPECT_EQ(1, composite->channels());
    EXPECT_EQ(16, composite->bitsPerSample());
    EXPECT_EQ(22050, composite->sampleRate());

    AudioMixer mixer;
    mixer.start();
    const int once = mixer.playClip(composite, 1.0f, false, 0);
    // The first part ends on the pull boundary; the next pull goes on with the third.
    EXPECT_EQ((std::vector<int>{1, 2}), samples16(pull16(mixer, MONO16, 4)));
    EXPECT_EQ((std::vector<int>{3, 4, 5, 0}), samples16(pull16(mixer, MONO16, 8)));
    // The last pull came up one sample short, yet the play ends only with the following pull, as
    // it does for plain clips.
    EXPECT_TRUE(mixer.isClipPlaying(once));
    pull16(mixer, MONO16, 8);
    EXPECT_FALSE(mixer.isClipPlaying(once));

    const int looping = mixer.playClip(composite, 1.0f, true, 1);
    // 24 bytes are 12 samples: two full rounds of five and the first two of the third, so both the
    // step between parts and the wrap to the start happen inside one pull.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}), samples16(pull16(mixer, MONO16, 24)));
    EXPECT_TRUE(mixer.isClipPlaying(looping));
}

/** A clip whose reads fail after a number of good ones. */
class FailingClip :
    public audio::AudioClip
{
public:
    explicit FailingClip(int goodReads) :
        m_goodReads(goodReads)
    {
    }

    int getData(void* destination, int length, audio::AudioClipCursor*) override
    {
        // Once the count is used up it only goes further down, so later reads fail as well.
        if (m_goodReads-- <= 0)
            lang::throwError(lang::Exception(lang::Format("read failed")));
        std::memset(destination, 0, static_cast<size_t>(length));
        // Only the lowest byte is set, so a 16-bit little-endian reader sees 50 as the first
        // sample and zeros after it.
        static_cast<unsigned char*>(destination)[0] = 50;
        // Reports every request as filled, so this clip never reaches an end; only the exception
        // can finish its play.
        return length;
    }

    int channels() const override
    {
        return 1;
    }

private:
    int m_goodReads;
};

TEST(AudioMixerTest, AReadErrorEndsThatPlayAndTheOthersMixOn)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> failing = new FailingClip(1);
    lang::Ptr<audio::AudioClip> good = rawClip(pcm16({1, 2, 3, 4}), 1, 16);
    const int bad = mixer.playClip(failing, 1.0f, true, 0);
    const int fine = mixer.playClip(good, 1.0f, false, 1);
    // The one good read gives 50 and 0, which are added to 1 and 2.
    EXPECT_EQ((std::vector<int>{51, 2}), samples16(pull16(mixer, MONO16, 4)));
    // The second read throws inside the mixer. The exception must not leave the pull, and the good
    // play has to carry on at its third sample without losing any.
    EXPECT_EQ((std::vector<int>{3, 4}), samples16(pull16(mixer, MONO16, 4)));
    EXPECT_FALSE(mixer.isClipPlaying(bad));
    EXPECT_TRUE(mixer.isClipPlaying(fine));
}

TEST(AudioMixerTest, OddAndTinyRequestsWriteOnlyWholeSamples)
{
    AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = rawClip(pcm16({300, 400, 500}), 1, 16);
    mixer.playClip(clip, 1.0f, true, 0);
    Bytes out(5, 0xEE);
    // Five bytes hold two 16-bit entries, one stereo frame. The sample 300 is 1 x 256 + 44, so it
    // is stored as the bytes 44, 1 in both channels.
    mixer.mixUnlimited16(STEREO16, out.data(), 5);
    // 2 entries (one frame) from one mono sample; the odd last byte is left alone.
    EXPECT_EQ((Bytes{44, 1, 44, 1, 0xEE}), out);
    Bytes one(1, 0xEE);
    // One byte has no room for an entry, so nothing may be written. The calls below do the same
    // for a length of 0 and for a null destination, which must return without touching memory.
    mixer.mixUnlimited16(MONO16, one.data(), 1);
    mixer.mixUnlimited16(MONO16, one.data(), 0);
    mixer.mixUnlimited16(MONO16, nullptr, 8);
    EXPECT_EQ(0xEE, one[0]);
}

} // namespace
