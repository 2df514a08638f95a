// The mixer shared by two threads: a std::thread pulls PCM in the audio
// thread's place while the main thread plays, pauses, stops and re-levels,
// and creates and drops streamed WAV and MP3 clips. Run under TSan and ASan.

#include "AudioTestSupport.h"
#include "audio/AudioBuffer.h"
#include "audio/AudioBufferPump.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Thread.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using audio::AudioClip;
using audio::AudioMixer;
using audiotest::Bytes;

namespace
{

// Each call makes a new stream and a new clip, so two clips built from the same bytes share no
// read position and no reader.
lang::Ptr<AudioClip> streamed(const Bytes& file, io::FileFormat kind)
{
    return new AudioClip(nullptr, new io::ByteArrayInputStream(file.data(), static_cast<int>(file.size())), kind);
}

// A stress run: nothing here checks the sound itself. The assertions cover the refused play, the
// number of finished pulls, the empty track at the end and the MP3 readers given back; data races
// are left for the sanitizers to report.
TEST(AudioMixerThreadTest, MixingRunsWhileTheGameThreadChangesThePlays)
{
    testsupport::TempDir dir;
    const Bytes wavStereo = audiotest::readFile(audiotest::soxTone(dir, "s.wav", "-r 44100 -b 16 -c 2", 0.2));
    const Bytes wavMono = audiotest::readFile(audiotest::soxTone(dir, "m.wav", "-r 44100 -b 16 -c 1", 0.1));
    const Bytes mp3 = audiotest::readFile(audiotest::lameMp3(dir, "t.mp3", 44100, 2, 0.3));

    const audio::AudioConfiguration config(2, 16, 44100);
    lang::Ptr<AudioMixer> mixer = new AudioMixer;
    mixer->start();
    std::atomic<bool> running(true);
    std::atomic<int> pulls(0);
    // Captures by reference, so the thread has to be joined before any of the locals above leave
    // scope. The buffer belongs to this thread alone; the mixer and the two atomics are what both
    // threads work on.
    std::thread audioThread([&] {
        Bytes buffer(4096);
        while (running.load())
        {
            mixer->mixUnlimited16(config, buffer.data(), static_cast<int>(buffer.size()), 0.8f);
            // Counted after the mix returns, so each count stands for a finished pull.
            pulls.fetch_add(1);
        }
    });

    std::vector<int> ids;
    // The actions below hang on different divisors, so their combinations shift from round to
    // round. Round 0 meets every "== 0" branch at once: it pauses, stops all plays and restarts
    // the mixer.
    for (int round = 0; round < 150; ++round)
    {
        lang::Ptr<AudioClip> wav = streamed(round % 2 ? wavStereo : wavMono, io::FILEFORMAT_WAV);
        lang::Ptr<AudioClip> music = streamed(mp3, io::FILEFORMAT_MP3);
        const int track = round % 8;
        // Tracks go round by 8 and the limit by 3, so within 24 rounds each track gets both a
        // limit of 2 and one of -1.
        mixer->setClipCountLimit(track, round % 3 == 0 ? 2 : -1);
        ids.push_back(mixer->playClip(wav, 0.7f, round % 5 == 0, track));
        // The offsets 3 and 5 put a round's three plays on three different tracks: round 6 uses
        // tracks 6, 1 and 3. Both music plays share one clip and so one decoder.
        ids.push_back(mixer->playClip(music, 1.0f, round % 4 == 0, (track + 3) % 8));
        ids.push_back(mixer->playClip(music, 0.5f, false, (track + 5) % 8));
        mixer->setTrackVolume(0.1f * static_cast<float>(round % 11), track);
        // Each round adds three ids, so size - 2 is this round's first music play. The next line
        // goes by clip instead and so concerns both music plays.
        mixer->setClipVolume(ids[ids.size() - 2], 0.3f);
        mixer->setClipVolume(music, 0.9f);
        if (round % 3 == 0)
            mixer->pauseClip(ids.back());
        if (round % 7 == 0)
            mixer->pauseClips();
        if (round % 7 == 1)
            mixer->resumeClips();
        // The guard keeps the unsigned subtractions from wrapping. In round 2 there are nine ids:
        // ids[2] is the last play of round 0 and ids[3] the WAV play of round 1. Round 0 ended
        // with stopClips, so these calls also meet ids whose play is already over.
        if (ids.size() > 6)
        {
            mixer->stopClip(ids[ids.size() - 7]);
            mixer->resumeClip(ids[ids.size() - 6]);
        }
        if (round % 13 == 0)
            mixer->stopClip(wav);
        if (round % 17 == 0)
            mixer->stopClips();
        if (round % 29 == 0)
        {
            // A stopped mixer must refuse a play with -1. That result is not stored in ids, and
            // the mixer is started again so that later rounds have something to mix.
            mixer->stop();
            EXPECT_EQ(-1, mixer->playClip(wav, 1.0f, false, 0));
            mixer->start();
        }
        // The answers depend on timing and are dropped; the queries are made only to run against
        // the mixing thread.
        mixer->isClipPlaying(music);
        mixer->isClipPlaying(ids.back());
        mixer->getPlayingClipCount(track);
        // The clips are dropped here; the plays keep what they need.
        if (round % 10 == 0)
            std::this_thread::yield();
    }
    // Waits at most 200 times 5 ms for the 50 pulls checked below, so a stuck mixer fails the test
    // instead of hanging it here.
    for (int i = 0; i < 200 && pulls.load() < 50; ++i)
        lang::Thread::sleep(5);
    mixer->stopClips();
    // A pull may be under way when the count is read, and it accounts for the first increase. Only
    // the second one shows a pull that began after stopClips.
    const int before = pulls.load();
    for (int i = 0; i < 200 && pulls.load() < before + 2; ++i)
        lang::Thread::sleep(5);
    // Has to come before the join, as the thread leaves its loop only on this flag.
    running.store(false);
    audioThread.join();
    EXPECT_GE(pulls.load(), 50);
    EXPECT_EQ(0, mixer->getPlayingClipCount(0));
    // The mixer goes before the count is checked, so that no play left in it can still hold an MP3
    // reader.
    mixer = nullptr;
    EXPECT_EQ(0, audio::AudioReader::sm_refCount) << "every MP3 reader was given back";
}

// Each thread holds at most one MP3 clip at a time, so the shared count moves between 0 and 2 and
// can fall to 0 and rise again many times, with either thread making the first or last hold.
TEST(AudioMixerThreadTest, MixersOnTwoThreadsOpenAndEndTheMp3LibraryTogether)
{
    testsupport::TempDir dir;
    const Bytes mp3 = audiotest::readFile(audiotest::lameMp3(dir, "t.mp3", 22050, 1, 0.1));
    auto churn = [&] {
        for (int i = 0; i < 40; ++i)
        {
            lang::Ptr<AudioClip> clip = streamed(mp3, io::FILEFORMAT_MP3);
            audiotest::drain(*clip, 4096, 3);
        }
    };
    std::thread other(churn);
    churn();
    // The other thread's last clip may live until the join, so the count is read only after it.
    other.join();
    EXPECT_EQ(0, audio::AudioReader::sm_refCount);
}

TEST(AudioBufferPumpThreadTest, ThePumpFillsItsBuffersAheadOfTheReader)
{
    // The pattern repeats every 251 bytes, which does not divide the buffer's 1024, so a block
    // delivered twice or out of place shows up in the comparison.
    Bytes pcm(4000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(i % 251);
    lang::Ptr<audio::AudioClip> clip = audiotest::rawClip(pcm, 1, 8);
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
    {
        lang::Ptr<audio::AudioBuffer> buffer = new audio::AudioBuffer(pump, clip, 1024, cursor);
        EXPECT_EQ(1, pump->bufferCount());
        pump->start();
        // The second start on a running pump must change nothing; the double stop below checks the
        // same for the other direction.
        pump->start();
        EXPECT_TRUE(pump->isStarted());
        // No getData call has been made yet, so whatever is filled here came from the worker. The
        // wait ends after 500 tries of 5 ms.
        for (int i = 0; i < 500 && buffer->filled() < 1024; ++i)
            lang::Thread::sleep(5);
        EXPECT_EQ(1024, buffer->filled()) << "filled by the worker alone";
        Bytes out(4000);
        int got = 0;
        while (got < 4000)
        {
            // Asks for 300 bytes or what is left: 13 pulls of 300 and a last one of 100. An early
            // 0 breaks the loop and leaves the comparison to fail.
            const int n = buffer->getData(out.data() + got, 300 < 4000 - got ? 300 : 4000 - got);
            if (n == 0)
                break;
            got += n;
        }
        EXPECT_EQ(pcm, out);
        pump->stop();
        pump->stop();
        EXPECT_FALSE(pump->isStarted());
    }
    EXPECT_EQ(0, pump->bufferCount()) << "a destroyed buffer leaves its pump";
}

// Buffers register and unregister themselves (and are read) on this thread
// while the worker walks the pump's list and fills them. Each buffer has a
// clip of its own: a clip's reader serves one thread at a time.
TEST(AudioBufferPumpThreadTest, BuffersComeAndGoWhileThePumpRuns)
{
    Bytes pcm(600);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(i % 241);
    // Members go in reverse order: the buffer first.
    struct Live
    {
        lang::Ptr<audio::AudioClip> clip;
        lang::Ptr<audio::AudioClipCursor> cursor;
        lang::Ptr<audio::AudioBuffer> buffer;
    };
    lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
    pump->start();
    std::vector<Live> live;
    // Counts the buffers that already held data when they left, which proves that the worker
    // reached them while the list kept changing.
    int filledByWorker = 0;
    for (int round = 0; round < 5000 && filledByWorker < 40; ++round)
    {
        live.emplace_back();
        // Taken after emplace_back, because growing the vector moves the entries.
        Live& entry = live.back();
        entry.clip = audiotest::rawClip(pcm, 1, 8);
        entry.cursor = new audio::AudioClipCursor;
        // Sizes run from 64 to 192 bytes, all below the clip's 600, so reading a whole clip needs
        // several fills of its buffer.
        entry.buffer = new audio::AudioBuffer(pump, entry.clip, 64 + 32 * (round % 5), entry.cursor);
        // One leaves as soon as there are seven, so the index is (round % 3) * 6 / 2: 0, 3 or 6.
        if (live.size() > 6)
        {
            // Leave from the front, the middle or the back in turn: removal keeps the others' order.
            const size_t index = static_cast<size_t>(round % 3) * (live.size() - 1) / 2;
            audio::AudioBuffer& leaving = *live[index].buffer;
            // Asked before getData, since that call needs more than one fill and would blur whose
            // work is counted.
            if (leaving.filled() > 0)
                ++filledByWorker;
            Bytes out(pcm.size());
            EXPECT_EQ(static_cast<int>(pcm.size()), leaving.getData(out.data(), static_cast<int>(out.size())));
            EXPECT_EQ(pcm, out);
            // The buffer goes before its clip, which it does not hold.
            live[index].buffer = nullptr;
            // Erasing assigns the later entries down member by member, clip first. With the old
            // buffer still in place, its clip could be released before it.
            live.erase(live.begin() + static_cast<long>(index));
        }
        // Holds without waiting for the worker: a buffer joins the list in its constructor and has
        // left it once it is destroyed.
        EXPECT_EQ(static_cast<int>(live.size()), pump->bufferCount());
        lang::Thread::sleep(1);
    }
    EXPECT_GE(filledByWorker, 40) << "the worker filled buffers between their coming and going";
    live.clear();
    EXPECT_EQ(0, pump->bufferCount());
    pump->stop();
}

} // namespace
