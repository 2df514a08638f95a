// Arbitrary bytes as a sound file. The first byte chooses the reader (WAV,
// MP3 or raw PCM by its value modulo 3; raw PCM takes its layout from the
// second byte), the rest is the file. The clip is read to its end through
// one cursor in pulls whose sizes come from the input, then at far and odd
// positions, and mixed once as a streamed play. A damaged file must end in
// lang::Exception (io::IOException for short reads and MP3 errors) or in a
// short read; every read is bounded. Anything else aborts.
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioMixer.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "lang/Exception.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// At most this many pulls per clip: an MP3 decodes to about 20 times its size at most.
const int MAX_PULLS = 4096;

void readAll(audio::AudioClip& clip, const uint8_t* data, size_t size)
{
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    std::vector<unsigned char> buffer(8192);
    long long total = 0;
    for (int i = 0; i < MAX_PULLS; ++i)
    {
        const int length = 1 + static_cast<int>(size > 0 ? data[i % size] * 31 : 4095) % 8192;
        const int n = clip.getData(buffer.data(), length, cursor);
        if (n < 0 || n > length)
            abort();
        if (n == 0)
            break;
        total += n;
    }
    if (clip.dataSize() >= 0 && total > clip.dataSize())
        abort();
    for (int position : {0, 3, 1 << 20, 0x7ffffff0, 4096})
    {
        cursor->position = position;
        const int n = clip.getData(buffer.data(), 4096, cursor);
        if (n < 0 || n > 4096)
            abort();
    }
}

void mixOnce(audio::AudioClip* clip)
{
    audio::AudioMixer mixer;
    mixer.start();
    mixer.playClip(clip, 1.0f, true, 0);
    std::vector<unsigned char> out(4096);
    mixer.mixUnlimited16(audio::AudioConfiguration(2, 16, 44100), out.data(), 4096);
    mixer.mixUnlimited8(audio::AudioConfiguration(1, 8, 8000), out.data(), 4096);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const int choice = data[0] % 3;
    const int layout = data[1];
    const uint8_t* file = data + 1;
    const int bytes = static_cast<int>(size - 1);
    try
    {
        lang::Ptr<audio::AudioClip> clip;
        if (choice == 2)
        {
            const audio::AudioConfiguration config(1 + (layout & 1), (layout & 2) ? 16 : 8, 22050);
            clip = new audio::AudioClip(nullptr, file + 1, bytes - 1, config);
        }
        else
        {
            clip = new audio::AudioClip(nullptr, new io::ByteArrayInputStream(file, bytes),
                                        choice == 0 ? io::FILEFORMAT_WAV : io::FILEFORMAT_MP3);
        }
        readAll(*clip, file, static_cast<size_t>(bytes));
        mixOnce(clip);
    }
    catch (const lang::Exception&)
    {
    }
    return 0;
}
