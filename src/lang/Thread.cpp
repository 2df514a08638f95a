#include "lang/Thread.h"
#include "lang/Exception.h"
#include "lang/Functor.h"
#include "lang/ThreadInterruptedException.h"
#include "lang/throwError.h"
#include <cerrno>
#include <cxxabi.h>
#include <sched.h>
#include <time.h>

namespace lang
{

namespace
{

/** The start routine: runs the thread's own callable, which it owns and deletes. */
void* threadFunc(void* arg)
{
    Functor* func = static_cast<Functor*>(arg);
    try
    {
        (*func)();
    }
    catch (abi::__forced_unwind&)
    {
        // Thread cancellation unwinds as an exception that must go on.
        delete func;
        throw;
    }
    catch (ThreadInterruptedException&)
    {
    }
    catch (...)
    {
    }
    delete func;
    return nullptr;
}

} // namespace

Thread::Thread(const Functor& body, bool joinOnDestroy) :
    m_func(nullptr),
    m_thread(),
    m_joinOnDestroy(joinOnDestroy),
    m_joined(false)
{
    m_func = new Functor(body.function()->clone());
    startThread();
}

Thread::~Thread()
{
    if (m_joinOnDestroy)
        join();
    closeThread();
}

void Thread::join()
{
    if (m_joined)
        return;
    pthread_join(m_thread, nullptr);
    m_joined = true;
}

int Thread::priority() const
{
    if (m_joined)
        return 0;
    int policy = 0;
    sched_param param = sched_param();
    pthread_getschedparam(m_thread, &policy, &param);
    return param.sched_priority;
}

void Thread::setPriority(int priority)
{
    if (m_joined)
        return;
    int policy = 0;
    sched_param param = sched_param();
    pthread_getschedparam(m_thread, &policy, &param);
    param.sched_priority = priority;
    pthread_setschedparam(m_thread, policy, &param);
}

void Thread::sleep(unsigned int milliseconds)
{
    // Seconds and nanoseconds apart, so no request overflows; a sleep cut
    // short by a signal goes on for the time that is left.
    timespec request;
    request.tv_sec = static_cast<time_t>(milliseconds / 1000u);
    request.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
    if (request.tv_sec == 0 && request.tv_nsec == 0)
        return;
    timespec left;
    while (nanosleep(&request, &left) != 0 && errno == EINTR)
        request = left;
}

void Thread::yield()
{
    sched_yield();
}

void Thread::startThread()
{
    if (pthread_create(&m_thread, nullptr, threadFunc, m_func) != 0)
    {
        delete m_func;
        m_func = nullptr;
        throwError(Exception(Format("Creating thread failed")));
    }
}

void Thread::closeThread()
{
    // A thread nobody joined is detached, so that it is not left as a zombie.
    if (!m_joined)
        pthread_detach(m_thread);
}

} // lang
