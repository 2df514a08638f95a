/*
 * Holds the state of one play and pulls its bytes for the mixer. Copies share clip, cursor and
 * buffer, so reading through one copy moves the position of the others, while volume, paused and
 * ended belong to each copy. A buffer must fill from this same cursor, because fetchData loops by
 * rewinding only the cursor.
 */
#include "audio/AudioClipInstance.h"

namespace audio
{

AudioClipInstance::AudioClipInstance() :
    id(-1),
    track(0),
    loop(false),
    m_volume(1.0f),
    m_paused(false),
    m_ended(false)
{
}

// Written by hand because atomics cannot be copied; a new member must be added here and in
// operator=.
AudioClipInstance::AudioClipInstance(const AudioClipInstance& other) :
    clip(other.clip),
    cursor(other.cursor),
    buffer(other.buffer),
    id(other.id),
    track(other.track),
    loop(other.loop),
    m_volume(other.volume()),
    m_paused(other.paused()),
    m_ended(other.ended())
{
}

AudioClipInstance& AudioClipInstance::operator=(const AudioClipInstance& other)
{
    clip = other.clip;
    cursor = other.cursor;
    buffer = other.buffer;
    id = other.id;
    track = other.track;
    loop = other.loop;
    setVolume(other.volume());
    setPaused(other.paused());
    setEnded(other.ended());
    return *this;
}

int AudioClipInstance::fetchData(void* destination, int length)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    int total = 0;
    bool rewound = false;
    // Looping a 100-byte clip into 250 bytes reads 100, 0, 100, 0, 50, with a rewind after each 0.
    while (total < length)
    {
        const int n = buffer != nullptr ? buffer->getData(out + total, length - total)
                                        : clip->getData(out + total, length - total, cursor);
        if (n > 0)
        {
            total += n;
            rewound = false;
            if (!loop)
                break;
            continue;
        }
        if (!loop)
        {
            setEnded(true);
            break;
        }
        // Nothing even right after a rewind (an empty clip): silence for this pull.
        if (rewound)
            break;
        cursor->rewind();
        rewound = true;
    }
    return total;
}

} // audio
