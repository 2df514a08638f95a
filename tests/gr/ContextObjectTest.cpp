/*
 * Checks the locking side of ContextObject: what the base class reports, and how the scope object
 * Lock pairs lock with unlock and holds a reference in between. LockRecorder writes the lock type
 * for each lock and 0 for each unlock into a vector owned by the test, so one comparison shows
 * both the calls and their order. Its destructor sets a flag outside the object, which can still
 * be read once the object is gone.
 */
#include "gr/ContextObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using gr::ContextObject;

/** Records lock and unlock calls, and its own deletion. */
class LockRecorder :
    public ContextObject
{
public:
    LockRecorder(std::vector<int>* log, bool* deleted) :
        ContextObject(CLASSID_PRIMITIVE),
        m_log(log),
        m_deleted(deleted)
    {
    }

    ~LockRecorder() override
    {
        *m_deleted = true;
    }

    void lock(LockType type) override
    {
        m_log->push_back(type);
    }

    void unlock() override
    {
        m_log->push_back(0);
    }

private:
    std::vector<int>* m_log;
    bool* m_deleted;
};

TEST(ContextObjectTest, ClassIdAndLockedDefault)
{
    const struct
    {
        ContextObject::ClassId id;
        int value;
    } ids[] =
    {
        {ContextObject::CLASSID_PRIMITIVE, 0},
        {ContextObject::CLASSID_SHADER, 1},
        {ContextObject::CLASSID_TEXTURE, 2},
        {ContextObject::CLASSID_PALETTE, 4},
        {ContextObject::CLASSID_IMAGE, 5},
    };
    for (const auto& c : ids)
    {
        ContextObject object(c.id);
        EXPECT_EQ(object.classId(), c.value);
        // the base lock does nothing and always reports read and write
        object.lock(ContextObject::LOCK_READ);
        EXPECT_EQ(object.locked(), ContextObject::LOCK_READWRITE);
        object.unlock();
        EXPECT_EQ(object.locked(), 3);
    }
}

TEST(ContextObjectTest, LockScopeLocksUnlocksAndHoldsAReference)
{
    std::vector<int> log;
    bool deleted = false;
    // The log and the flag are declared before this pointer: locals die in reverse order, and the
    // recorder still writes its flag when it is deleted.
    lang::Ptr<LockRecorder> held = new LockRecorder(&log, &deleted);
    {
        ContextObject::Lock lock(held, ContextObject::LOCK_WRITE);
        EXPECT_EQ(held->referenceCount(), 2);
        EXPECT_EQ(log, (std::vector<int>{2}));
    }
    EXPECT_EQ(log, (std::vector<int>{2, 0}));
    EXPECT_EQ(held->referenceCount(), 1);

    // a lock is the last holder: its end unlocks, then deletes
    LockRecorder* loose = new LockRecorder(&log, &deleted);
    log.clear();
    {
        ContextObject::Lock lock(loose, ContextObject::LOCK_READWRITE);
    }
    EXPECT_EQ(log, (std::vector<int>{3, 0}));
    // The object in held is still alive here, so only the deletion of loose can have set the
    // shared flag.
    EXPECT_TRUE(deleted);

    // a null object is neither locked nor unlocked
    ContextObject::Lock none(nullptr, ContextObject::LOCK_READ);
}

} // namespace
