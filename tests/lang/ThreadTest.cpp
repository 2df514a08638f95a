/*
 * Checks how lang::Thread runs a callable and when it joins. A thread works on its own clone of
 * the functor passed in, and dropping the last handle to a thread made with true as second
 * argument waits for its body. Many tests lean on that: they end an inner block or set the handle
 * to null before they read what the body wrote to locals captured by reference. Clones still alive
 * are tracked in a shared atomic counter. Polling covers the moments where a join can't be used.
 */
#include "lang/Exception.h"
#include "lang/Func1.h"
#include "lang/Func2.h"
#include "lang/Func3.h"
#include "lang/Functor.h"
#include "lang/Mutex.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lang/Thread.h"
#include "lang/ThreadInterruptedException.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

/** Polls until the condition holds, for at most ten seconds. */
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        lang::Thread::sleep(1);
    }
    return condition();
}

/** A thread body built from any action, counting its live copies. */
class CountingFunc : public lang::FuncBase
{
public:
    // Atomic because the test thread reads it while other threads may be destroying their clones.
    static std::atomic<int> live;

    explicit CountingFunc(std::function<void()> action) :
        m_action(action)
    {
        ++live;
    }

    // Written out so that clones count too; an implicit copy would not raise live, but its
    // destructor would lower it.
    CountingFunc(const CountingFunc& other) :
        lang::FuncBase(),
        m_action(other.m_action)
    {
        ++live;
    }

    ~CountingFunc() override
    {
        --live;
    }

    void operator()() override
    {
        m_action();
    }

    lang::FuncBase* clone() const override
    {
        return new CountingFunc(*this);
    }

private:
    std::function<void()> m_action;
};

std::atomic<int> CountingFunc::live(0);

/** The object thread bodies are bound to; records what the bodies saw. */
class Worker
{
public:
    void run()
    {
        ++runs;
    }

    void record(lang::String s)
    {
        // Two threads may record into the same object at once, and push_back must not run on both.
        lock.lock();
        seen.push_back(s.c_str());
        lock.unlock();
    }

    void recordTwo(lang::String a, lang::String b)
    {
        record(a);
        record(b);
    }

    std::atomic<int> runs{0};
    lang::Mutex lock;
    std::vector<std::string> seen;
};

typedef lang::Func1<void, void (Worker::*)(), Worker*> RunCall;
typedef lang::Func2<void, void (Worker::*)(lang::String), Worker*, lang::String> Record;
typedef lang::Func3<void, void (Worker::*)(lang::String, lang::String), Worker*, lang::String, lang::String> RecordTwo;

} // namespace

TEST(ThreadTest, BodiesOfEachCallableKindRunWithTheirArguments)
{
    // Declared outside the block, so it outlives the threads that call into it; the end of the
    // block joins all three.
    Worker w;
    {
        lang::Functor one(new RunCall(&Worker::run, &w));
        lang::Functor two(new Record(&Worker::record, &w, lang::String("a text longer than fifteen bytes")));
        lang::Functor three(new RecordTwo(&Worker::recordTwo, &w, lang::String("left"), lang::String("right")));
        lang::Ptr<lang::Thread> a(new lang::Thread(one, true));
        lang::Ptr<lang::Thread> b(new lang::Thread(two, true));
        lang::Ptr<lang::Thread> c(new lang::Thread(three, true));
    }
    EXPECT_EQ(1, w.runs.load());
    std::vector<std::string> seen = w.seen;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ((std::vector<std::string>{"a text longer than fifteen bytes", "left", "right"}), seen);
}

TEST(ThreadTest, DestroyingAJoiningThreadWaitsForTheBody)
{
    std::atomic<bool> done(false);
    lang::Functor body(new CountingFunc([&done]() {
        lang::Thread::sleep(100);
        done = true;
    }));
    {
        lang::Ptr<lang::Thread> t(new lang::Thread(body, true));
    }
    EXPECT_TRUE(done.load());
    // The thread's own clone is gone with the body; only the starter's is left.
    EXPECT_EQ(1, CountingFunc::live.load());

    // A body that has already finished: destruction just joins.
    std::atomic<bool> quick(false);
    lang::Functor quickBody(new CountingFunc([&quick]() { quick = true; }));
    lang::Ptr<lang::Thread> t(new lang::Thread(quickBody, true));
    ASSERT_TRUE(waitFor([&quick]() { return quick.load(); }));
    t = nullptr;
    // Both functors of this test are still in scope, and each holds one callable.
    EXPECT_EQ(2, CountingFunc::live.load());
}

TEST(ThreadTest, ExceptionsEscapingTheBodyEndTheThreadQuietly)
{
    const struct
    {
        const char* name;
        std::function<void()> thrower;
    } cases[] = {
        {"lang::Exception", []() { lang::throwError(lang::Exception(lang::Format("boom {0}", lang::Formattable(1.0)))); }},
        {"ThreadInterruptedException", []() { lang::throwError(lang::ThreadInterruptedException()); }},
        {"std::runtime_error", []() { throw std::runtime_error("boom"); }},
        {"int", []() { throw 42; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<bool> reached(false);
        std::function<void()> thrower = c.thrower;
        {
            lang::Functor body(new CountingFunc([&reached, thrower]() {
                reached = true;
                thrower();
            }));
            lang::Ptr<lang::Thread> t(new lang::Thread(body, true));
        }
        EXPECT_TRUE(reached.load());
        // The functor left scope with the block, so zero shows that the thread's clone was
        // destroyed as well, though its action threw.
        EXPECT_EQ(0, CountingFunc::live.load());
    }
}

TEST(ThreadTest, ThreadsRunIndependentClonesOfTheStartersFunctor)
{
    Worker w;
    std::atomic<bool> gate(false);
    std::atomic<int> started(0);
    // On the heap so that the test can delete it while the threads still run; a thread using the
    // starter's callable and not a clone would then touch freed memory.
    lang::Functor* waitBody = new lang::Functor(new CountingFunc([&gate, &started]() {
        ++started;
        while (!gate.load())
            lang::Thread::sleep(1);
    }));
    lang::Functor* recordBody = new lang::Functor(
        new Record(&Worker::record, &w, lang::String("payload held on the heap by the string")));

    lang::Ptr<lang::Thread> a(new lang::Thread(*waitBody, true));
    lang::Ptr<lang::Thread> b(new lang::Thread(*waitBody, true));
    lang::Ptr<lang::Thread> c(new lang::Thread(*recordBody, true));
    lang::Ptr<lang::Thread> d(new lang::Thread(*recordBody, true));
    // The starters let go of their callables at once.
    delete waitBody;
    delete recordBody;

    // Waits until both bodies are running; the count of 2 below is then one clone for each, as the
    // recording callable is not a CountingFunc.
    ASSERT_TRUE(waitFor([&started]() { return started.load() == 2; }));
    EXPECT_EQ(2, CountingFunc::live.load());
    // Must come before the handles are dropped: their joins would otherwise wait for bodies that
    // never leave the loop.
    gate = true;
    a = nullptr;
    b = nullptr;
    c = nullptr;
    d = nullptr;
    EXPECT_EQ(0, CountingFunc::live.load());
    EXPECT_EQ((std::vector<std::string>{"payload held on the heap by the string", "payload held on the heap by the string"}),
              w.seen);
}

TEST(ThreadTest, ThreadWithoutJoinFlagRunsOnDetached)
{
    std::atomic<bool> released(false);
    // Starts at -1, and the body stores -2 if the attributes can't be read, so neither is mistaken
    // for the detached state.
    std::atomic<int> detachState(-1);
    std::atomic<bool> done(false);
    {
        lang::Functor body(new CountingFunc([&]() {
            while (!released.load())
                lang::Thread::sleep(1);
            pthread_attr_t attr;
            int state = -2;
            if (pthread_getattr_np(pthread_self(), &attr) == 0)
            {
                pthread_attr_getdetachstate(&attr, &state);
                pthread_attr_destroy(&attr);
            }
            detachState = state;
            done = true;
        }));
        lang::Ptr<lang::Thread> t(new lang::Thread(body, false));
    }
    // The Thread object is gone; the body still waits.
    released = true;
    // Nothing joins this thread, so the test has to wait here: the body refers to locals of this
    // function.
    ASSERT_TRUE(waitFor([&done]() { return done.load(); }));
    EXPECT_EQ(PTHREAD_CREATE_DETACHED, detachState.load());
    // The body's own callable goes when the body ends.
    EXPECT_TRUE(waitFor([]() { return CountingFunc::live.load() == 0; }));
}

TEST(ThreadTest, ExplicitJoinIsNotRepeatedByTheDestructor)
{
    Worker w;
    lang::Functor body(new RunCall(&Worker::run, &w));
    lang::Ptr<lang::Thread> t(new lang::Thread(body, true));
    t->join();
    EXPECT_EQ(1, w.runs.load());
    // Joining a pthread twice is undefined, so the object must remember that it has joined, for
    // this call and for its destructor.
    t->join();
    t = nullptr;
    EXPECT_EQ(1, w.runs.load());
}

TEST(ThreadTest, SleepLastsAtLeastTheRequest)
{
    // 4295 ms is the first request whose microseconds pass 2^32.
    const unsigned int requests[] = {0, 15, 1500, 4295};
    for (unsigned int ms : requests)
    {
        SCOPED_TRACE(ms);
        const auto start = std::chrono::steady_clock::now();
        lang::Thread::sleep(ms);
        const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Only a lower bound, as the scheduler may wake the thread late. The cast drops fractions
        // of a millisecond, so it can't hide a sleep that was too short.
        EXPECT_GE(slept.count(), static_cast<long long>(ms));
    }
}

namespace
{

std::atomic<int> s_signals(0);

void onSignal(int)
{
    ++s_signals;
}

} // namespace

TEST(ThreadTest, SleepGoesOnAfterASignal)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    // SIGUSR1 ends the process by default; with a handler it only interrupts the blocking call,
    // and that is what sleep has to survive.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    std::atomic<bool> sleeping(false);
    std::atomic<bool> done(false);
    std::atomic<long long> slept(0);
    pthread_t sleeper = pthread_t();
    std::atomic<bool> haveId(false);
    lang::Functor body(new CountingFunc([&]() {
        // Written before haveId, which tells the test thread that the plain pthread_t may be read.
        sleeper = pthread_self();
        haveId = true;
        const auto start = std::chrono::steady_clock::now();
        sleeping = true;
        lang::Thread::sleep(400);
        slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        done = true;
    }));
    {
        lang::Ptr<lang::Thread> t(new lang::Thread(body, true));
        ASSERT_TRUE(waitFor([&]() { return sleeping.load(); }));
        // Signals go out about 50, 100 and 150 ms into the 400 ms sleep, so a sleep ended by the
        // first would fall far short.
        for (int i = 0; i < 3 && !done.load(); ++i)
        {
            lang::Thread::sleep(50);
            if (haveId.load() && !done.load())
                pthread_kill(sleeper, SIGUSR1);
        }
    }
    // Comes after the block has joined the thread; a signal arriving once the old action is back
    // could end the process.
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GE(s_signals.load(), 1);
    EXPECT_GE(slept.load(), 400);
}
