/*
 * Checks how lang::Array sizes its storage, when it copies or releases elements, and what survives
 * an operation that fails or refers to the array's own memory. Capacity is tested with several
 * element sizes, since the smallest allocation is counted in bytes. Helper types make the rest
 * visible: Bytes sets the element size, Held reports to a counter owned by the test, and Fragile
 * throws on demand from its default constructor. Fragile's switch is static, so the test that
 * turns it on has to turn it off again.
 */
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/OutOfMemoryException.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace
{

using lang::Array;

// A char array needs no padding, so sizeof(Bytes<N>) is exactly N and the tests can pick element
// sizes on both sides of 32 bytes.
template <int N>
struct Bytes
{
    char b[N];
};

/** The capacities an array takes while appending count elements, each change once. */
template <class T>
std::vector<int> growthSteps(int count)
{
    Array<T> a;
    // The first step is the capacity before any append, so the expected lists start with the 0 of
    // an array without storage.
    std::vector<int> steps{a.capacity()};
    for (int i = 0; i < count; ++i)
    {
        a.add(T());
        if (a.capacity() != steps.back())
            steps.push_back(a.capacity());
    }
    return steps;
}

// The first allocation holds 32 bytes' worth of elements, rounded up to whole elements, and later
// ones double. For 12-byte elements 32 / 12 rounds up to 3 slots, then come 6 and 12. Elements of
// 32 bytes or more start with a single slot.
TEST(ArrayTest, GrowthDoublesWithA32ByteFloor)
{
    EXPECT_EQ(growthSteps<char>(100), (std::vector<int>{0, 32, 64, 128}));
    EXPECT_EQ(growthSteps<short>(20), (std::vector<int>{0, 16, 32}));
    EXPECT_EQ(growthSteps<int>(17), (std::vector<int>{0, 8, 16, 32}));
    EXPECT_EQ(growthSteps<double>(5), (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(growthSteps<Bytes<12>>(7), (std::vector<int>{0, 3, 6, 12}));
    EXPECT_EQ(growthSteps<Bytes<16>>(3), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(growthSteps<Bytes<31>>(3), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(growthSteps<Bytes<32>>(3), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(growthSteps<Bytes<100>>(3), (std::vector<int>{0, 1, 2, 4}));
}

TEST(ArrayTest, NinthAndSeventeenthAppendGrowAnIntArray)
{
    Array<int> a;
    for (int i = 0; i < 17; ++i)
    {
        a.add(i);
        const int expected = i < 8 ? 8 : (i < 16 ? 16 : 32);
        EXPECT_EQ(a.capacity(), expected) << "after append " << i + 1;
    }
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(a[i], i);
}

TEST(ArrayTest, ResizeAsksForAtLeastTheRequestedSlots)
{
    struct Case
    {
        int before;   // size to resize to first (0: leave empty)
        int n;
        int capacity;
    };
    const Case cases[] = {
        {0, 10, 10},  // the request beats the floor of 8
        {0, 3, 8},
        {0, 0, 0},    // no storage for size 0
        {8, 12, 16},  // doubling beats the request
        {8, 20, 20},  // the request beats doubling
        {8, 8, 8},
    };
    for (const Case& c : cases)
    {
        Array<int> a;
        if (c.before > 0)
            a.resize(c.before);
        // The fill value is for the slots this call adds, so the loop below starts at c.before.
        a.resize(c.n, 7);
        EXPECT_EQ(a.size(), c.n);
        EXPECT_EQ(a.capacity(), c.capacity) << "resize " << c.before << " -> " << c.n;
        for (int i = c.before; i < c.n; ++i)
            EXPECT_EQ(a[i], 7);
    }
}

TEST(ArrayTest, StorageNeverShrinks)
{
    Array<int> a(20);
    EXPECT_EQ(a.capacity(), 20);
    a.resize(2);
    EXPECT_EQ(a.capacity(), 20);
    a.remove(0);
    EXPECT_EQ(a.capacity(), 20);
    a.clear();
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.capacity(), 20);
    // clear() empties the array but keeps its block, so the 20 slots stay available for new
    // elements.
    EXPECT_NE(a.data(), nullptr);
}

TEST(ArrayTest, CopiesHaveStorageOfTheirOwnSizedFromEmpty)
{
    Array<int> big;
    big.resize(100);
    big.resize(3);
    big[0] = 1;
    big[1] = 2;
    big[2] = 3;
    ASSERT_EQ(big.capacity(), 100);

    Array<int> copy(big);
    EXPECT_EQ(copy.size(), 3);
    // The copy is sized for its 3 elements and not for the 100 slots of the source; 3 is below the
    // floor of 8 ints, so it gets 8.
    EXPECT_EQ(copy.capacity(), 8);
    EXPECT_NE(copy.data(), big.data());
    copy[0] = 9;
    EXPECT_EQ(big[0], 1);

    Array<int> empty;
    Array<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
    EXPECT_EQ(emptyCopy.capacity(), 0);

    // Assignment to a larger array keeps its capacity and sets its size.
    Array<int> target(50);
    target = copy;
    EXPECT_EQ(target.size(), 3);
    EXPECT_EQ(target.capacity(), 50);
    EXPECT_EQ(target[0], 9);
    EXPECT_EQ(target[2], 3);
}

TEST(ArrayTest, SelfAssignmentLeavesTheArrayUnchanged)
{
    Array<lang::String> a;
    a.add("first");
    a.add("a text longer than fifteen bytes");
    Array<lang::String>& alias = a;
    // Source and target are the same array here, so an assignment that cleared the target before
    // reading the source would lose both strings.
    a = alias;
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0], "first");
    EXPECT_EQ(a[1], "a text longer than fifteen bytes");
}

TEST(ArrayTest, AppendingOwnElementWhileFullAppendsItsValue)
{
    Array<lang::String> a;
    a.add("zero, with a heap buffer");
    a.add("one");
    // The array has to be full, or the append would not replace the storage. a[0] lives in the
    // block that growth gives up, so its value must be taken before that block goes.
    ASSERT_EQ(a.size(), a.capacity());
    a.add(a[0]);
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[2], "zero, with a heap buffer");

    Array<int> b(8);
    b[3] = 42;
    b.add(b[3]);
    EXPECT_EQ(b[8], 42);

    // Inserting and resizing with an element of the array itself.
    Array<int> c(8);
    c[7] = 5;
    // Inserting at 0 shifts the elements up by one while the argument is one of them. The 5 must
    // arrive in slot 0 and also move from slot 7 to slot 8.
    c.add(0, c[7]);
    EXPECT_EQ(c[0], 5);
    EXPECT_EQ(c[8], 5);
    Array<int> d(8);
    d[0] = 6;
    d.resize(20, d[0]);
    EXPECT_EQ(d[19], 6);
}

std::vector<lang::String> contents(const Array<lang::String>& a)
{
    return std::vector<lang::String>(a.begin(), a.end());
}

TEST(ArrayTest, InsertAndRemoveMoveTheLaterElements)
{
    struct Case
    {
        const char* name;
        std::vector<lang::String> before;
        int op;      // 0: remove(index), 1: add(index, x)
        int index;
        std::vector<lang::String> after;
    };
    const Case cases[] = {
        {"remove first", {"a", "b", "c"}, 0, 0, {"b", "c"}},
        {"remove middle", {"a", "b", "c"}, 0, 1, {"a", "c"}},
        {"remove last", {"a", "b", "c"}, 0, 2, {"a", "b"}},
        {"remove only", {"a"}, 0, 0, {}},
        {"insert at 0", {"a", "b"}, 1, 0, {"x", "a", "b"}},
        {"insert in middle", {"a", "b"}, 1, 1, {"a", "x", "b"}},
        {"insert at size appends", {"a", "b"}, 1, 2, {"a", "b", "x"}},
        {"insert into empty", {}, 1, 0, {"x"}},
    };
    for (const Case& c : cases)
    {
        Array<lang::String> a;
        for (const lang::String& s : c.before)
            a.add(s);
        // Taken between the fill and the operation. An insertion may grow the storage, so the
        // value is compared for removals only.
        const int capacity = a.capacity();
        if (c.op == 0)
            a.remove(c.index);
        else
            a.add(c.index, "x");
        EXPECT_EQ(contents(a), c.after) << c.name;
        if (c.op == 0)
        {
            // After a removal, slot size() still lies inside the storage, so it can be read even
            // when the array has become empty.
            EXPECT_EQ(a.capacity(), capacity) << c.name;
            // The vacated slot is reset at once.
            EXPECT_EQ(a.data()[a.size()], "") << c.name;
        }
    }
}

TEST(ArrayTest, IndexOfFindsTheFirstEqualElement)
{
    Array<lang::String> a;
    EXPECT_EQ(a.indexOf("a"), -1);
    a.add("a");
    a.add("b");
    a.add("a");
    // Equality covers the whole length, past a zero byte. If it stopped there, this element would
    // equal "b" and the search for it below would return 1 instead of 3.
    a.add(lang::String("b\0c", 3));
    EXPECT_EQ(a.indexOf("a"), 0);
    EXPECT_EQ(a.indexOf("b"), 1);
    EXPECT_EQ(a.indexOf(lang::String("b\0c", 3)), 3);
    EXPECT_EQ(a.indexOf("c"), -1);
}

// Adds one to the test's counter for as long as it lives, which shows the moment an object is
// destroyed. The counter is not owned and must outlive the instances.
class Held :
    public lang::Object
{
public:
    explicit Held(int* live) :
        m_live(live)
    {
        ++*m_live;
    }

    ~Held() override
    {
        --*m_live;
    }

private:
    int* m_live;
};

TEST(ArrayTest, ElementsLeavingTheArrayReleaseAtOnce)
{
    int live = 0;
    Array<lang::Ptr<Held>> a;
    for (int i = 0; i < 5; ++i)
        a.add(new Held(&live));
    lang::Ptr<Held> kept = a[1];
    ASSERT_EQ(live, 5);

    // Slots 2 to 4 give up the last handles to their objects, so three of the five die. The
    // capacity stays at the 8 that the appends reached.
    a.resize(2);
    EXPECT_EQ(live, 2);
    EXPECT_EQ(a.capacity(), 8);

    a.remove(0);
    EXPECT_EQ(live, 1);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].ptr(), kept.ptr());
    // The two counts are kept and a[0]. Moving the element down from slot 1 did not change them.
    EXPECT_EQ(kept->referenceCount(), 2);

    a.clear();
    EXPECT_EQ(kept->referenceCount(), 1);
    kept = nullptr;
    EXPECT_EQ(live, 0);

    // Growth moves the handles over without losing or adding a count.
    Array<lang::Ptr<Held>> b;
    lang::Ptr<Held> one = new Held(&live);
    // Nine appends grow the storage while handles are already in it. The expected 10 is one plus
    // the nine elements, so a handle left behind in an old block would show.
    for (int i = 0; i < 9; ++i)
        b.add(one);
    EXPECT_EQ(one->referenceCount(), 10);
    b = Array<lang::Ptr<Held>>();
    EXPECT_EQ(one->referenceCount(), 1);
}

/** An element whose default construction can be made to fail like an exhausted allocator. */
struct Fragile
{
    // Static because the array default-constructs its slots itself, so no argument could tell an
    // element to fail.
    static bool sm_fail;
    int value;

    Fragile() :
        value(0)
    {
        if (sm_fail)
            throw std::bad_alloc();
    }
};

bool Fragile::sm_fail = false;

TEST(ArrayTest, FailedGrowthLeavesTheArrayUnchanged)
{
    Array<Fragile> a;
    Fragile item;
    for (int i = 0; i < 8; ++i)
    {
        item.value = i;
        a.add(item);
    }
    ASSERT_EQ(a.capacity(), 8);
    const Fragile* storage = a.data();

    // Set only now, because item and the first 8 elements had to be built without failing. The
    // array is full, so add() needs new slots, and constructing those throws.
    Fragile::sm_fail = true;
    item.value = 99;
    EXPECT_THROW(a.add(item), std::bad_alloc);
    EXPECT_THROW(a.setNewCapacity(100), std::bad_alloc);
    Fragile::sm_fail = false;

    EXPECT_EQ(a.size(), 8);
    EXPECT_EQ(a.capacity(), 8);
    // An unchanged address shows that the old block was kept until the new one was complete, which
    // it never was.
    EXPECT_EQ(a.data(), storage);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a[i].value, i);
}

// The memory is released with free(), not delete[]. A request for 0 bytes still gives a pointer
// that is not null.
TEST(ArrayTest, RawBytesComeFromMalloc)
{
    char* p = Array<char>::newArrayRaw(100);
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[99] = 2;
    free(p);

    char* none = Array<char>::newArrayRaw(0);
    EXPECT_NE(none, nullptr);
    free(none);
}

} // namespace
