/*
 * Tests a lock that its holder may take again, and the threads that contend for it. Prober asks
 * from another thread whether a lock is free, since the holder's own tryLock succeeds anyway;
 * Counter supplies the work for threads that compete or wait. A thread is finished once its last
 * Ptr is cleared, and the tests read shared results only after that, except for an atomic flag.
 */
#include "lang/Func1.h"
#include "lang/Functor.h"
#include "lang/Mutex.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include <gtest/gtest.h>
#include <atomic>

namespace
{

/** Runs one attempt on another thread and waits for it. */
class Prober
{
public:
    explicit Prober(const lang::Mutex& mutex) :
        m_mutex(mutex),
        m_taken(false)
    {
    }

    /** tryLock() on a thread of its own; a taken lock is given back at once. */
    bool tryLockElsewhere()
    {
        lang::Functor body(new lang::Func1<void, void (Prober::*)(), Prober*>(&Prober::probe, this));
        lang::Ptr<lang::Thread> t(new lang::Thread(body, true));
        // Clearing the pointer waits for the thread to end, so m_taken has been written when it is
        // read below.
        t = nullptr;
        return m_taken;
    }

private:
    void probe()
    {
        // Both calls run on the probing thread, because a lock has to be released by the thread
        // that took it.
        m_taken = m_mutex.tryLock();
        if (m_taken)
            m_mutex.unlock();
    }

    lang::Mutex m_mutex;
    bool m_taken;
};

class Counter
{
public:
    void add()
    {
        for (int i = 0; i < 20000; ++i)
        {
            // Taken twice, so the first unlock must not let another thread in. The plain int would
            // lose increments if two threads got here together.
            lock.lock();
            lock.lock();
            ++value;
            lock.unlock();
            lock.unlock();
        }
    }

    void waitAndMark()
    {
        lock.lock();
        marked = true;
        lock.unlock();
    }

    lang::Mutex lock;
    int value = 0;
    // Atomic because the test reads it while the other thread may be about to write it.
    std::atomic<bool> marked{false};
};

typedef lang::Func1<void, void (Counter::*)(), Counter*> CounterCall;

} // namespace

TEST(MutexThreadTest, HolderMayRelockAndOthersWaitForEveryRelease)
{
    lang::Mutex m;
    Prober other(m);
    EXPECT_TRUE(other.tryLockElsewhere());

    m.lock();
    EXPECT_TRUE(m.tryLock());
    EXPECT_FALSE(other.tryLockElsewhere());
    m.unlock();
    EXPECT_FALSE(other.tryLockElsewhere());
    m.unlock();
    EXPECT_TRUE(other.tryLockElsewhere());
}

TEST(MutexThreadTest, CopiesShareOneLock)
{
    lang::Mutex original;
    lang::Mutex copy(original);
    lang::Mutex assigned;
    assigned = original;
    Prober viaCopy(copy);
    Prober viaAssigned(assigned);

    original.lock();
    EXPECT_FALSE(viaCopy.tryLockElsewhere());
    EXPECT_FALSE(viaAssigned.tryLockElsewhere());
    original.unlock();
    EXPECT_TRUE(viaCopy.tryLockElsewhere());
    EXPECT_TRUE(viaAssigned.tryLockElsewhere());

    // A separate Mutex has a lock of its own.
    lang::Mutex separate;
    Prober viaSeparate(separate);
    original.lock();
    EXPECT_TRUE(viaSeparate.tryLockElsewhere());
    original.unlock();
}

TEST(MutexThreadTest, LockWaitsUntilTheHolderReleases)
{
    Counter c;
    lang::Functor body(new CounterCall(&Counter::waitAndMark, &c));
    // Locked before the thread exists; otherwise it could set the flag at once.
    c.lock.lock();
    lang::Ptr<lang::Thread> t(new lang::Thread(body, true));
    // Gives the thread time to reach the lock. If it is slower the check below still holds, as the
    // flag cannot be set before the unlock.
    lang::Thread::sleep(50);
    EXPECT_FALSE(c.marked.load());
    c.lock.unlock();
    t = nullptr;
    EXPECT_TRUE(c.marked.load());
}

TEST(MutexThreadTest, LockKeepsThreadsApart)
{
    Counter c;
    lang::Functor body(new CounterCall(&Counter::add, &c));
    {
        // The inner scope ends the four threads before the count is read.
        lang::Ptr<lang::Thread> threads[4];
        for (auto& t : threads)
            t = new lang::Thread(body, true);
    }
    EXPECT_EQ(4 * 20000, c.value);
}

TEST(MutexThreadTest, LockLivesAsLongAsItsLastCopy)
{
    lang::Mutex* first = new lang::Mutex;
    lang::Mutex survivor(*first);
    first->lock();
    first->unlock();
    delete first;
    survivor.lock();
    EXPECT_TRUE(survivor.tryLock());
    survivor.unlock();
    survivor.unlock();
    Prober other(survivor);
    EXPECT_TRUE(other.tryLockElsewhere());
}
