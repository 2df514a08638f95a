/*
 * Checks the life of the arena that lang_Globals keeps in the static GlobalStorage::sm_instance.
 * init puts an arena in the slot, cleanup empties it, and a temporary buffer fills an empty slot
 * on demand. Because the slot outlives a single test, the fixture empties it before and after each
 * one.
 */
#include "lang/ByteTempBuffer.h"
#include "lang/GlobalStorage.h"
#include "lang/OutOfMemoryException.h"
#include "lang/lang_Globals.h"
#include <gtest/gtest.h>

#include "support/Sanitizers.h"

namespace
{

class GlobalStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lang::lang_Globals::cleanup();
    }

    void TearDown() override
    {
        lang::lang_Globals::cleanup();
    }
};

} // namespace

TEST_F(GlobalStorageTest, NewStorageIsEmptyAndReleaseTouchesNothing)
{
    lang::GlobalStorage storage;
    EXPECT_EQ(nullptr, storage.m_hgrGlobals);
    EXPECT_EQ(nullptr, storage.m_langGlobals);
    EXPECT_EQ(nullptr, storage.m_unused);
    EXPECT_EQ(nullptr, storage.m_app);

    lang::lang_Globals::init();
    lang::lang_Globals* globals = lang::GlobalStorage::sm_instance.m_langGlobals;
    lang::GlobalStorage::release();
    EXPECT_EQ(globals, lang::GlobalStorage::sm_instance.m_langGlobals);
}

TEST_F(GlobalStorageTest, InitMakesFreshCoreGlobals)
{
    lang::lang_Globals::init();
    lang::lang_Globals* first = lang::GlobalStorage::sm_instance.m_langGlobals;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(65536, first->size());
    EXPECT_EQ(0, first->top());
    EXPECT_EQ(0, first->count());

    // A second init replaces the arena of size 65536 instead of keeping it, and get() then hands
    // out the new one.
    lang::lang_Globals::init(1024);
    lang::lang_Globals* second = lang::GlobalStorage::sm_instance.m_langGlobals;
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1024, second->size());
    EXPECT_EQ(second, lang::lang_Globals::get());
}

TEST_F(GlobalStorageTest, CleanupEmptiesTheSlotAndMayRepeat)
{
    lang::lang_Globals::init();
    lang::lang_Globals::cleanup();
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_langGlobals);
    lang::lang_Globals::cleanup();
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_langGlobals);

    // The next reservation brings a new arena.
    {
        // With the slot empty, the buffer makes an arena of the default size; as the first
        // reservation, it starts at the beginning of that arena.
        lang::ByteTempBuffer b(10);
        ASSERT_NE(nullptr, lang::GlobalStorage::sm_instance.m_langGlobals);
        EXPECT_EQ(65536, lang::lang_Globals::get()->size());
        EXPECT_EQ(lang::lang_Globals::get()->arena(), b.ptr());
    }
}

TEST_F(GlobalStorageTest, ArenaThatCannotBeAllocatedLeavesTheSlotEmpty)
{
#ifdef SANITIZED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer allocators abort on an impossible allocation";
#else
    lang::lang_Globals::init();
    // The slot holds a working arena first, so the null afterwards shows that init drops the old
    // arena even when the new one cannot be allocated.
    EXPECT_THROW(lang::lang_Globals::init(-1), lang::OutOfMemoryException);
    EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_langGlobals);
#endif
}
