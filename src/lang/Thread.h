#ifndef LANG_THREAD_H
#define LANG_THREAD_H

#include "lang/Object.h"
#include <pthread.h>

namespace lang
{

class Functor;

/**
 * A reference-counted thread that starts in its constructor and runs its own
 * clone of a callable. An exception escaping the callable ends the thread
 * quietly. With the join flag set, destroying the Thread waits for the body
 * to return; with it clear the thread runs on by itself (it is detached, so
 * its resources go back to the system when it ends).
 *
 * The Thread object is created, held and released on its starter's thread;
 * the new thread never touches it.
 */
class Thread : public Object
{
public:
    /**
     * Clones body's callable and starts the thread at once.
     * Throws Exception "Creating thread failed" when no thread can be made.
     */
    Thread(const Functor& body, bool joinOnDestroy);

    /** Joins when the join flag is set, then lets go of the thread handle. */
    ~Thread() override;

    /** Waits until the thread has ended. A second join does nothing. */
    void join();

    /** The scheduling priority of the thread's current POSIX parameters (0 once joined). */
    int priority() const;

    /** Replaces the scheduling priority under the thread's current policy. */
    void setPriority(int priority);

    /** Suspends the calling thread for the given number of milliseconds. */
    static void sleep(unsigned int milliseconds);

    /** Gives up the processor. */
    static void yield();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
    Functor* m_func;
    pthread_t m_thread;
    bool m_joinOnDestroy;
    bool m_joined;

    void startThread();
    void closeThread();
};

} // lang

#endif // LANG_THREAD_H
