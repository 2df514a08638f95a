#ifndef LANG_MUTEX_H
#define LANG_MUTEX_H

#include "lang/Ptr.h"

namespace lang
{

/**
 * A recursive lock. The thread that holds it may lock it again; it is free
 * after as many unlocks as locks. Copies share one underlying lock, which
 * lives as long as any Mutex that refers to it.
 */
class Mutex
{
public:
    /** Creates a new underlying recursive lock. */
    Mutex();

    /** A second handle on the same lock. */
    Mutex(const Mutex& other);

    /** Drops the reference to the underlying lock. */
    ~Mutex();

    /** Makes this handle refer to other's lock. */
    Mutex& operator=(const Mutex& other);

    /** Waits until the lock is free (or held by the caller), then holds it once more. */
    void lock();

    /** Releases one hold. */
    void unlock();

    /** Takes the lock when that needs no waiting; false when another thread holds it or on any error. */
    bool tryLock();

    class MutexImpl;

private:
    Ptr<MutexImpl> m_impl;
};

} // lang

#endif // LANG_MUTEX_H
