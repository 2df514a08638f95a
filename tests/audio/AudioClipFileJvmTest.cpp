// Clips made from shipped files by name (io::FileInputStream through a
// real JVM's readFile, -Xcheck:jni): the reader follows the name's ending.

#include "AudioTestSupport.h"
#include "io/IOException.h"
#include "support/TestJvm.h"
#include <gtest/gtest.h>

using audio::AudioClip;
using audiotest::Bytes;

namespace
{

class AudioClipFileJvm : public testsupport::JvmTest
{
protected:
    void SetUp() override
    {
        JvmTest::SetUp();
        m_activity = newTestActivity(m_dir.path());
        enterRenderer(m_activity);
    }

    // The failure of opening the clip, or "" when it opened.
    std::string openFailure(const char* name)
    {
        try
        {
            lang::Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(name));
        }
        catch (const io::IOException& e)
        {
            return e.getMessage().format().c_str();
        }
        return "";
    }

    testsupport::TempDir m_dir;
    jobject m_activity = nullptr;
};

TEST_F(AudioClipFileJvm, TheNamesEndingChoosesTheReader)
{
    const std::string wav = audiotest::soxTone(m_dir, "tone.wav", "-r 22050 -b 16 -c 1", 0.05);
    const Bytes raw = audiotest::soxRaw(m_dir, wav);
    lang::Ptr<AudioClip> fromWav = new AudioClip(nullptr, lang::String("tone.wav"));
    EXPECT_EQ(22050, fromWav->sampleRate());
    EXPECT_EQ(raw, audiotest::drain(*fromWav, 1000));

    audiotest::lameMp3(m_dir, "tone.mp3", 22050, 1, 0.2);
    lang::Ptr<AudioClip> fromMp3 = new AudioClip(nullptr, lang::String("tone.mp3"));
    EXPECT_EQ(-1, fromMp3->dataSize());
    EXPECT_NEAR(0.2 * 44100, static_cast<double>(audiotest::drain(*fromMp3, 4096).size()), 0.02 * 44100);

    // An ending the kind guess does not know: raw bytes of a zero configuration.
    audiotest::writeFile(m_dir.file("bytes.dat"), Bytes{1, 2, 3, 4, 5});
    lang::Ptr<AudioClip> fromDat = new AudioClip(nullptr, lang::String("bytes.dat"));
    EXPECT_EQ(0, fromDat->channels());
    EXPECT_EQ(0, fromDat->bitsPerSample());
    EXPECT_EQ(0, fromDat->sampleRate());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), audiotest::drain(*fromDat, 3));

    // Another known kind is refused; a missing file fails to open.
    audiotest::writeFile(m_dir.file("picture.png"), Bytes(64, 0));
    EXPECT_EQ("Unsupported audio file format while reading picture.png", openFailure("picture.png"));
    EXPECT_EQ("Failed to open missing.wav", openFailure("missing.wav"));
    EXPECT_FALSE(env()->ExceptionCheck());
}

} // namespace
