/*
 * Wraps one recursive pthread mutex in a reference-counted object, so that copied handles lock the
 * same mutex and the last handle to go destroys it.
 */
#include "lang/Mutex.h"
#include "lang/Object.h"
#include <pthread.h>

namespace lang
{

/** The shared recursive POSIX mutex of a family of Mutex copies. */
class Mutex::MutexImpl : public Object
{
public:
    MutexImpl()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_mutex, &attr);
        // The attributes are only read during initialisation, so they can go while the mutex lives
        // on.
        pthread_mutexattr_destroy(&attr);
    }

    ~MutexImpl() override
    {
        pthread_mutex_destroy(&m_mutex);
    }

    pthread_mutex_t m_mutex;

    MutexImpl(const MutexImpl&) = delete;
    MutexImpl& operator=(const MutexImpl&) = delete;
};

Mutex::Mutex() :
    m_impl(new MutexImpl)
{
}

Mutex::Mutex(const Mutex& other) :
    m_impl(other.m_impl)
{
}

Mutex::~Mutex()
{
}

Mutex& Mutex::operator=(const Mutex& other)
{
    // Drops the old mutex, destroying it when this was its last handle.
    m_impl = other.m_impl;
    return *this;
}

void Mutex::lock()
{
    pthread_mutex_lock(&m_impl->m_mutex);
}

void Mutex::unlock()
{
    pthread_mutex_unlock(&m_impl->m_mutex);
}

bool Mutex::tryLock()
{
    return pthread_mutex_trylock(&m_impl->m_mutex) == 0;
}

} // lang
