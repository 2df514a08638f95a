/*
 * Fills registered buffers from a worker thread, with the run lock as the stop signal: start takes
 * it, the worker tries it between rounds, and stop releases it. A second lock guards the list and
 * is held for a whole round of fills, so adding or removing a buffer waits for that round. The
 * lock order is the list lock first, then a buffer's own.
 */
#include "audio/AudioBufferPump.h"
#include "audio/AudioBuffer.h"
#include "lang/Func1.h"
#include "lang/Functor.h"
#include <mutex>

namespace audio
{

namespace
{

/** How long the worker sleeps between two rounds of filling. */
const unsigned PUMP_INTERVAL_MS = 10;

/** The buffer list's capacity never starts below this many entries. */
const int MIN_BUFFER_SLOTS = 8;

} // namespace

AudioBufferPump::AudioBufferPump()
{
}

AudioBufferPump::~AudioBufferPump()
{
    stop();
}

void AudioBufferPump::start()
{
    if (m_thread != nullptr)
        return;
    // Taken before the thread exists; otherwise the worker's first tryLock could succeed and end
    // it at once.
    m_runLock.lock();
    typedef void (AudioBufferPump::*Body)();
    lang::Functor body(new lang::Func1<void, Body, AudioBufferPump*>(&AudioBufferPump::pumpThreadFunc, this));
    try
    {
        m_thread = new lang::Thread(body, true);
    }
    catch (...)
    {
        m_runLock.unlock();
        throw;
    }
}

void AudioBufferPump::stop()
{
    if (m_thread == nullptr)
        return;
    // Released before the join, or the worker would never leave its loop.
    m_runLock.unlock();
    // The last reference joins the worker.
    m_thread = nullptr;
}

void AudioBufferPump::pumpThreadFunc()
{
    while (!m_runLock.tryLock())
    {
        lang::Thread::sleep(PUMP_INTERVAL_MS);
        std::lock_guard<lang::Mutex> hold(m_bufferLock);
        for (int i = 0; i < m_buffers.size(); ++i)
            m_buffers[i]->fillBuffer();
    }
    // Given back so that a later start() can lock it again.
    m_runLock.unlock();
}

void AudioBufferPump::addBuffer(AudioBuffer* buffer)
{
    std::lock_guard<lang::Mutex> hold(m_bufferLock);
    if (m_buffers.capacity() < MIN_BUFFER_SLOTS)
        m_buffers.setNewCapacity(MIN_BUFFER_SLOTS);
    m_buffers.add(buffer);
}

void AudioBufferPump::removeBuffer(AudioBuffer* buffer)
{
    std::lock_guard<lang::Mutex> hold(m_bufferLock);
    const int index = m_buffers.indexOf(buffer);
    if (index >= 0)
        m_buffers.remove(index);
}

int AudioBufferPump::bufferCount() const
{
    std::lock_guard<lang::Mutex> hold(m_bufferLock);
    return m_buffers.size();
}

} // audio
