// The audio input (silent recordings handed to listeners) and the ring
// buffer with its pump.

#include "AudioTestSupport.h"
#include "audio/AudioBuffer.h"
#include "audio/AudioBufferPump.h"
#include "audio/AudioInput.h"
#include "lang/Exception.h"
#include <gtest/gtest.h>
#include <limits>

using audio::AudioConfiguration;
using audio::AudioInput;
using audiotest::Bytes;

namespace
{

// One recordingFinished call as the tests compare it. The samples are reduced to a single flag
// during the call, so the log keeps no pointer into the caller's data.
struct Delivery
{
    int listener;
    int bytes;
    bool allZero;
    int channels;
    int handle;
};

// Several listeners can write to one log, so the order of its entries is the order of the calls.
// The log is held by reference and has to outlive the listener.
class RecordingListener :
    public audio::AudioInputListener
{
public:
    RecordingListener(int number, std::vector<Delivery>& log) :
        m_number(number),
        m_log(log)
    {
    }

    void recordingFinished(const void* data, int bytes, const AudioConfiguration& config, int handle) override
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // A delivery of 0 bytes would also count as all zero, which is why the tests compare the
        // byte count as well.
        bool zero = true;
        for (int i = 0; i < bytes; ++i)
            zero = zero && p[i] == 0;
        m_log.push_back({m_number, bytes, zero, config.channels, handle});
    }

private:
    int m_number;
    std::vector<Delivery>& m_log;
};

TEST(AudioInputTest, ConfigurationsAreCheckedLikeTheOutputs)
{
    struct Case
    {
        AudioConfiguration config;
        const char* message;
    };
    // Each row spoils just one value and keeps the other two valid, so the message shows which
    // check refused it.
    const Case cases[] = {
        {AudioConfiguration(0, 16, 8000), "Unsupported count of channels while creating AudioInput"},
        {AudioConfiguration(2, 12, 8000), "Unsupported bits per sample while creating AudioInput"},
        {AudioConfiguration(2, 16, 8001), "Unsupported samples per second while creating AudioInput"},
    };
    for (const Case& c : cases)
    {
        try
        {
            AudioInput input(c.config);
            ADD_FAILURE() << "accepted";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_STREQ(c.message, e.getMessage().format().c_str());
        }
    }
}

TEST(AudioInputTest, RecordingsAreSilenceHandedToEachListenerOnceWhenStopped)
{
    lang::Ptr<AudioInput> input = new AudioInput(AudioConfiguration(1, 8, 8000));
    EXPECT_TRUE(input->startInput());
    // A successful startInput does not make isStarted true, and recordClip still hands out handles
    // below.
    EXPECT_FALSE(input->isStarted());
    std::vector<Delivery> log;
    RecordingListener first(1, log);
    RecordingListener second(2, log);
    input->addListener(&first);
    input->addListener(&second);
    // Adding a listener a second time must change nothing: the count stays 2, and a stop reaches
    // it once.
    input->addListener(&first);
    EXPECT_EQ(2, input->impl()->listenerCount());

    // The handle counter is static and outlives a single input, so it is reset to make the handles
    // 0 and 1 whatever tests ran before.
    audio::AudioInputImpl::m_nextAvailableHandle = 0;
    // 0.5 s of 8-bit mono at 8000 Hz is 4000 bytes, and 0.25 s is 2000; the deliveries below are
    // checked against these sizes.
    const int half = input->recordClip(0.5f);
    const int next = input->recordClip(0.25f);
    EXPECT_EQ(0, half);
    EXPECT_EQ(1, next);
    input->stopRecord(42);
    EXPECT_TRUE(log.empty()) << "an unknown handle calls nobody";
    input->stopRecord(half);
    // ASSERT rather than EXPECT, because the next lines index the log and must not run on a
    // shorter one.
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(1, log[0].listener);
    EXPECT_EQ(2, log[1].listener);
    for (const Delivery& d : log)
    {
        EXPECT_EQ(4000, d.bytes);
        EXPECT_TRUE(d.allZero);
        EXPECT_EQ(1, d.channels);
        EXPECT_EQ(half, d.handle);
    }
    input->stopRecord(half);
    EXPECT_EQ(2u, log.size()) << "a delivered recording is forgotten";

    input->removeListener(&first);
    // Removing a listener that is already gone has to be harmless and must leave the other one
    // registered.
    input->removeListener(&first);
    input->stopRecord(next);
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ(2, log[2].listener);
    EXPECT_EQ(2000, log[2].bytes);
    EXPECT_EQ(0, input->impl()->recordingCount());
    input->stopInput();
}

TEST(AudioInputTest, RecordingLengthsConvertWithSaturation)
{
    struct Case
    {
        AudioConfiguration config;
        float seconds;
        int bytes;
    };
    // Bytes are seconds x rate x frame size: 0.5 x 44100 x 4 = 88200. 0.0001 s gives 0.8 bytes,
    // cut to 0. Negative and NaN lengths give 0, and lengths too large for an int stop at its
    // maximum.
    const Case cases[] = {
        {AudioConfiguration(1, 16, 22050), 1.0f, 44100},
        {AudioConfiguration(2, 16, 44100), 0.5f, 88200},
        {AudioConfiguration(1, 8, 8000), 0.0001f, 0},
        {AudioConfiguration(1, 8, 8000), -3.0f, 0},
        {AudioConfiguration(1, 8, 8000), std::numeric_limits<float>::quiet_NaN(), 0},
        {AudioConfiguration(2, 16, 96000), 1e30f, std::numeric_limits<int>::max()},
        {AudioConfiguration(2, 16, 96000), std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, audio::AudioInputImpl::recordingBytes(c.config, c.seconds)) << c.seconds;
}

TEST(AudioBufferTest, TheRingBufferWrapsAndHandsOutTheClipInOrder)
{
    Bytes pcm(1000);
    // 13 is odd, so the pattern repeats only after 256 bytes. A slip by the 96-byte capacity would
    // therefore show up in the comparison.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(i * 13 + 1);
    lang::Ptr<audio::AudioClip> clip = audiotest::rawClip(pcm, 1, 8);
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    lang::Ptr<audio::AudioBuffer> buffer = new audio::AudioBuffer(nullptr, clip, 96, cursor);
    Bytes out;
    // Pieces of several sizes, some above the capacity (which must not wait forever).
    for (int size : {10, 96, 50, 300, 1, 77, 1000, 1000})
    {
        Bytes piece(static_cast<size_t>(size));
        // The requests add up to 2534 bytes but the clip has 1000, so only the n bytes reported
        // are kept; the zeros left in a piece would spoil the comparison.
        const int n = buffer->getData(piece.data(), size);
        out.insert(out.end(), piece.begin(), piece.begin() + n);
    }
    EXPECT_EQ(pcm, out);
    EXPECT_FALSE(buffer->endReached()) << "getData clears the end mark for a rewound cursor";

    // get() of more than the capacity returns what it can hold.
    cursor->rewind();
    Bytes big(500);
    EXPECT_EQ(96, buffer->get(big.data(), 500));
    EXPECT_EQ(Bytes(pcm.begin(), pcm.begin() + 96), Bytes(big.begin(), big.begin() + 96));
}

TEST(AudioBufferTest, AMixerPlayReadsItsBufferInsteadOfTheClip)
{
    audio::AudioClipInstance play;
    lang::Ptr<audio::AudioClip> clip = audiotest::rawClip(Bytes{1, 2, 3, 4, 5}, 1, 8);
    lang::Ptr<audio::AudioClip> other = audiotest::rawClip(Bytes{9, 9, 9, 9, 9}, 1, 8);
    // The play's own clip holds only nines, so a read that went past the buffer to the clip would
    // show at once.
    play.clip = other;
    play.cursor = new audio::AudioClipCursor;
    lang::Ptr<audio::AudioClipCursor> bufferCursor = new audio::AudioClipCursor;
    play.buffer = new audio::AudioBuffer(nullptr, clip, 4, bufferCursor);
    Bytes out(8, 0);
    // Five bytes have to pass through a buffer of four, so up to three fetches are made, each
    // writing behind the last with only the remaining room offered.
    EXPECT_EQ(5, [&] {
        int total = 0;
        for (int i = 0; i < 3; ++i)
            total += play.fetchData(out.data() + total, 8 - total);
        return total;
    }());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 0, 0, 0}), out);
    EXPECT_TRUE(play.ended());
}

} // namespace
