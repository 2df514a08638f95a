#ifndef AUDIO_AUDIOBUFFERPUMP_H
#define AUDIO_AUDIOBUFFERPUMP_H

#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"

namespace audio
{

class AudioBuffer;

/**
 * A worker thread that keeps ring buffers filled ahead of the mixer: every
 * 10 ms it fills each registered buffer in order. The thread that calls
 * start() holds the run lock until it calls stop(); the worker runs while
 * it cannot take that lock. start() and stop() come from one thread.
 */
class AudioBufferPump :
    public lang::Object
{
public:
    /** Stopped, no buffers. */
    AudioBufferPump();

    /** Stops the worker. */
    ~AudioBufferPump() override;

    /** Starts the worker; nothing when it runs. */
    void start();

    /** Ends the worker and waits for it; nothing when stopped. */
    void stop();

    /** Registers a buffer (not owned). */
    void addBuffer(AudioBuffer* buffer);

    /** Unregisters the first equal entry; the order of the others stays. */
    void removeBuffer(AudioBuffer* buffer);

    /** The worker's body. */
    void pumpThreadFunc();

    bool isStarted() const {return m_thread != nullptr;}
    int bufferCount() const;

    AudioBufferPump(const AudioBufferPump&) = delete;
    AudioBufferPump& operator=(const AudioBufferPump&) = delete;

private:
    lang::Mutex m_runLock;
    mutable lang::Mutex m_bufferLock;
    lang::Ptr<lang::Thread> m_thread;
    lang::Array<AudioBuffer*> m_buffers;
};

} // audio

#endif // AUDIO_AUDIOBUFFERPUMP_H
