/*
 * Keeps clip bytes ready in a fixed ring, so that a reader can copy them out without going to the
 * clip each time. fillBuffer is the producer and get the consumer; each moves its own pointer, and
 * both change the held count under one lock. getData repeats get for requests larger than the
 * ring. The code expects a single reader, since get drops the lock between checking and copying.
 */
#include "audio/AudioBuffer.h"
#include "audio/AudioBufferPump.h"
#include "audio/AudioClip.h"
#include <cstring>
#include <mutex>

namespace audio
{

using Hold = std::lock_guard<lang::Mutex>;

AudioBuffer::AudioBuffer(AudioBufferPump* pump, AudioClip* clip, int size, AudioClipCursor* cursor) :
    m_pump(pump),
    m_capacity(size > 0 ? size : 0),
    m_filled(0),
    m_start(new unsigned char[size > 0 ? size : 1]),
    m_read(m_start),
    m_write(m_start),
    m_endReached(false),
    m_cursor(cursor),
    m_clip(clip)
{
    if (m_pump != nullptr)
        m_pump->addBuffer(this);
}

AudioBuffer::~AudioBuffer()
{
    // removeBuffer waits for a fill round in progress, so the worker cannot touch the storage once
    // it is freed.
    if (m_pump != nullptr)
        m_pump->removeBuffer(this);
    delete[] m_start;
}

int AudioBuffer::filled() const
{
    Hold hold(m_lock);
    return m_filled;
}

bool AudioBuffer::endReached() const
{
    Hold hold(m_lock);
    return m_endReached;
}

void AudioBuffer::fillBuffer()
{
    Hold hold(m_lock);
    const int free = m_capacity - m_filled;
    if (free == 0 || m_endReached)
        return;
    if (m_clip == nullptr)
    {
        m_endReached = true;
        return;
    }
    unsigned char* end = m_start + m_capacity;
    // With capacity 100, 60 held and the write pointer at 80, free is 40: 20 bytes go up to the
    // end and 20 to the start, leaving the pointer at 20.
    const int first = free < end - m_write ? free : static_cast<int>(end - m_write);
    int total = m_clip->getData(m_write, first, m_cursor);
    if (total < 0)
        total = 0;
    if (total == first && free > first)
    {
        const int n = m_clip->getData(m_start, free - first, m_cursor);
        if (n > 0)
            total += n;
    }
    m_write += total;
    if (m_write >= end)
        m_write -= m_capacity;
    m_filled += total;
    if (total < free)
        m_endReached = true;
}

int AudioBuffer::get(void* destination, int length)
{
    // Capped, because a full ring could never satisfy a larger request and the loop would not end.
    const int wanted = length < m_capacity ? length : m_capacity;
    for (;;)
    {
        {
            Hold hold(m_lock);
            if (m_filled >= wanted || m_endReached)
                break;
        }
        fillBuffer();
    }
    Hold hold(m_lock);
    const int count = length < m_filled ? length : m_filled;
    unsigned char* out = static_cast<unsigned char*>(destination);
    unsigned char* end = m_start + m_capacity;
    const int first = count < end - m_read ? count : static_cast<int>(end - m_read);
    std::memcpy(out, m_read, static_cast<size_t>(first));
    std::memcpy(out + first, m_start, static_cast<size_t>(count - first));
    m_read += count;
    if (m_read >= end)
        m_read -= m_capacity;
    m_filled -= count;
    return count;
}

int AudioBuffer::getData(void* destination, int length)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    int total = 0;
    // Without the capacity test a ring of size 0 would loop forever on pieces of 0 bytes.
    while (total < length && m_capacity > 0)
    {
        const int piece = length - total < m_capacity ? length - total : m_capacity;
        const int n = get(out + total, piece);
        total += n;
        if (n < piece)
            break;
    }
    Hold hold(m_lock);
    m_endReached = false;
    return total;
}

} // audio
