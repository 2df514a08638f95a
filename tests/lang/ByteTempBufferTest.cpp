/*
 * Checks lang::ByteTempBuffer, which takes byte buffers from a shared arena used like a stack and
 * turns to the heap when the arena has no room or no slot left. The arena belongs to lang_Globals,
 * where top() is the number of bytes in use and count() the number of slots. Both change as
 * buffers are built and destroyed, so the tests read them around scopes and deletes. Since the
 * arena is global state, the fixture discards it before and after each test.
 */
#include "lang/ByteTempBuffer.h"
#include "lang/GlobalStorage.h"
#include "lang/OutOfMemoryException.h"
#include "lang/lang_Globals.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "support/Sanitizers.h"

namespace
{

class ByteTempBufferTest : public ::testing::Test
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

    // Reads the stored pointer directly, so asking does not create the arena; the result is null
    // until a first buffer or an init() call has made one.
    static lang::lang_Globals* globals()
    {
        return lang::GlobalStorage::sm_instance.m_langGlobals;
    }

    static bool inArena(const lang::ByteTempBuffer& b)
    {
        const char* start = globals()->arena();
        // The end may equal the end of the arena, as it does for a buffer that uses up the last
        // bytes.
        return b.ptr() >= start && b.ptr() + b.size() <= start + globals()->size();
    }
};

} // namespace

TEST_F(ByteTempBufferTest, SizesRoundUpToSixteen)
{
    // 17 needs two units of 16 and becomes 32, 4097 becomes 257 * 16 = 4112, and a negative
    // request counts as 0.
    const struct
    {
        int request;
        int rounded;
    } cases[] = {
        {0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {4096, 4096}, {4097, 4112}, {-5, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.request);
        // Takes slot 0 and 16 bytes, so that b has an index and a start other than zero. Declared
        // first, it is destroyed last, which keeps the releases in stack order.
        lang::ByteTempBuffer first(3);
        lang::ByteTempBuffer b(c.request);
        EXPECT_EQ(c.rounded, b.size());
        EXPECT_EQ(1, b.index());
        // Every buffer starts 16-aligned from the arena's start, at the top.
        EXPECT_EQ(globals()->arena() + 16, b.ptr());
        EXPECT_EQ(16 + c.rounded, globals()->top());
        EXPECT_EQ(2, globals()->count());
    }
    EXPECT_EQ(0, globals()->top());
    EXPECT_EQ(0, globals()->count());
}

TEST_F(ByteTempBufferTest, FirstReservationCreatesTheArena)
{
    ASSERT_EQ(nullptr, globals());
    lang::ByteTempBuffer b(100);
    ASSERT_NE(nullptr, globals());
    // The size used when no init() call has chosen another.
    EXPECT_EQ(65536, globals()->size());
    EXPECT_EQ(globals()->arena(), b.ptr());
    std::memset(b.ptr(), 0xAB, 100);
}

TEST_F(ByteTempBufferTest, OutOfOrderReleaseIsReclaimedFromTheTop)
{
    lang::ByteTempBuffer* a = new lang::ByteTempBuffer(20);  // 32
    lang::ByteTempBuffer* b = new lang::ByteTempBuffer(40);  // 48
    lang::ByteTempBuffer* c = new lang::ByteTempBuffer(1);   // 16
    EXPECT_EQ(96, globals()->top());
    EXPECT_EQ(3, globals()->count());

    // b is not the topmost buffer, so its 48 bytes and its slot stay counted until everything
    // above it is gone.
    delete b;
    EXPECT_EQ(96, globals()->top());
    EXPECT_EQ(3, globals()->count());

    // Releasing the top also takes back the already released buffer right below it: 96 - 16 - 48 =
    // 32.
    delete c;
    EXPECT_EQ(32, globals()->top());
    EXPECT_EQ(1, globals()->count());

    // The freed space is handed out again.
    {
        lang::ByteTempBuffer again(8);
        EXPECT_EQ(globals()->arena() + 32, again.ptr());
        EXPECT_EQ(1, again.index());
    }

    delete a;
    EXPECT_EQ(0, globals()->top());
    EXPECT_EQ(0, globals()->count());
}

TEST_F(ByteTempBufferTest, ZeroSizedBufferTakesASlot)
{
    lang::ByteTempBuffer a(16);
    {
        // Takes a slot but no bytes, so a buffer reserved after it would start at the same
        // address.
        lang::ByteTempBuffer zero(0);
        EXPECT_EQ(globals()->arena() + 16, zero.ptr());
        EXPECT_EQ(1, zero.index());
        EXPECT_EQ(2, globals()->count());
        EXPECT_EQ(16, globals()->top());
    }
    EXPECT_EQ(1, globals()->count());
    EXPECT_EQ(16, globals()->top());
}

TEST_F(ByteTempBufferTest, EmptyRecordReleasesNothing)
{
    lang::ByteTempBuffer a(16);
    {
        // Nothing is reserved here, so the destructor must not take back a slot; the one on top
        // belongs to a.
        lang::ByteTempBuffer empty;
        EXPECT_EQ(nullptr, empty.ptr());
        EXPECT_EQ(0, empty.size());
    }
    EXPECT_EQ(16, globals()->top());
    EXPECT_EQ(1, globals()->count());
}

TEST_F(ByteTempBufferTest, RequestsPastTheArenaComeFromTheHeap)
{
    lang::lang_Globals::init(256);
    lang::ByteTempBuffer a(200);  // 208 of the 256 bytes
    ASSERT_TRUE(inArena(a));

    // 48 bytes are left. 49 rounds up to 64 and is therefore the smallest request that no longer
    // fits, while the 48 requested at the end fills the arena exactly.
    const int requests[] = {49, 1000, 100000};
    for (int request : requests)
    {
        SCOPED_TRACE(request);
        lang::ByteTempBuffer big(request);
        EXPECT_EQ(lang::ByteTempBuffer::HEAP_INDEX, big.index());
        EXPECT_GE(big.size(), request);
        EXPECT_FALSE(big.ptr() >= globals()->arena() && big.ptr() < globals()->arena() + globals()->size());
        // The whole buffer is usable (the address checker watches the bounds).
        std::memset(big.ptr(), 0x5A, big.size());
        EXPECT_EQ(208, globals()->top());
        EXPECT_EQ(1, globals()->count());
    }

    // What still fits comes from the arena again.
    lang::ByteTempBuffer fits(48);
    EXPECT_TRUE(inArena(fits));
    EXPECT_EQ(1, fits.index());
    EXPECT_EQ(256, globals()->top());
}

TEST_F(ByteTempBufferTest, HeapBuffersInterleaveWithArenaBuffers)
{
    lang::lang_Globals::init(64);
    lang::ByteTempBuffer* a = new lang::ByteTempBuffer(16);
    // Larger than the whole 64-byte arena, so it uses neither a slot nor arena bytes, and b gets
    // index 1 directly after a.
    lang::ByteTempBuffer* heap = new lang::ByteTempBuffer(128);
    lang::ByteTempBuffer* b = new lang::ByteTempBuffer(16);
    EXPECT_EQ(lang::ByteTempBuffer::HEAP_INDEX, heap->index());
    EXPECT_EQ(1, b->index());
    EXPECT_EQ(32, globals()->top());

    delete heap;
    EXPECT_EQ(32, globals()->top());
    EXPECT_EQ(2, globals()->count());
    delete b;
    delete a;
    EXPECT_EQ(0, globals()->top());
    EXPECT_EQ(0, globals()->count());
}

TEST_F(ByteTempBufferTest, ABufferBeyondTheThirtySecondSlotComesFromTheHeap)
{
    std::vector<std::unique_ptr<lang::ByteTempBuffer>> live;
    for (int i = 0; i < lang::lang_Globals::SLOTS; ++i)
    {
        // 32 buffers of 16 bytes use only 512 of the 65536 bytes, so it is the slots that run out
        // and not the space.
        live.emplace_back(new lang::ByteTempBuffer(1));
        EXPECT_EQ(i, live.back()->index());
    }
    // A released buffer below the top still holds its slot.
    live[5].reset();
    EXPECT_EQ(32, globals()->count());

    {
        lang::ByteTempBuffer extra(1);
        EXPECT_EQ(lang::ByteTempBuffer::HEAP_INDEX, extra.index());
        EXPECT_FALSE(inArena(extra));
        extra.ptr()[0] = 1;
        EXPECT_EQ(32 * 16, globals()->top());
    }

    // Popping from the back releases in stack order. Entry 5 is already null; its 16 bytes come
    // back when the buffer in slot 6 goes.
    while (!live.empty())
        live.pop_back();
    EXPECT_EQ(0, globals()->count());
    EXPECT_EQ(0, globals()->top());
}

TEST_F(ByteTempBufferTest, LargestRequestDoesNotWrapWhenRounded)
{
#ifdef SANITIZED_ALLOCATOR
    GTEST_SKIP() << "a 2 GiB allocation is beyond the sanitizer allocators' limits";
#else
    try
    {
        // Rounding up by adding 15 to INT_MAX would overflow an int, so the size has to stay at
        // exactly INT_MAX. The write below touches the last byte.
        lang::ByteTempBuffer huge(INT_MAX);
        EXPECT_EQ(lang::ByteTempBuffer::HEAP_INDEX, huge.index());
        EXPECT_EQ(INT_MAX, huge.size());
        huge.ptr()[INT_MAX - 1] = 1;
    }
    catch (const lang::OutOfMemoryException&)
    {
        // No 2 GiB for us on this machine: the failure is reported, not hidden.
    }
    // Holds whether the allocation succeeded or threw, because a heap request leaves the arena's
    // top alone.
    EXPECT_EQ(0, lang::lang_Globals::get()->top());
#endif
}
