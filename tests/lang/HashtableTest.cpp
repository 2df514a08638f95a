/*
 * Pins down the observable behaviour of Hashtable: bucket counts, walk order, chained pairs,
 * lookups that miss, and what survives a rebuild or a failed copy. A bucket is the hash with bit
 * 31 masked off, modulo the bucket count, and many keys are chosen by that arithmetic to collide.
 * An insertion first rebuilds the table when its size plus one reaches the threshold, even if the
 * key is present. Several tests therefore fill a table to one below the threshold and trigger the
 * rebuild with one more call.
 */
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lang/Tuple.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

using lang::Hash;
using lang::Hashtable;
using lang::Hashtable_getLargerInt;
using lang::String;

namespace
{

typedef Hashtable<unsigned int, int> IntTable;
typedef Hashtable<String, String> StringTable;

// Relies on the iterator turning false past the last entry. The walk takes the buckets by index
// and each chain from its head, skipping free slots, so the result shows the chain order too.
std::vector<unsigned int> keysInOrder(const IntTable& t)
{
    std::vector<unsigned int> keys;
    for (IntTable::Iterator it = t.begin(); it; ++it)
        keys.push_back(it.key());
    return keys;
}

// The keys of a walk that fall into one bucket of 67, in walk order.
std::vector<unsigned int> bucketOf67(const std::vector<unsigned int>& keys, unsigned int bucket)
{
    std::vector<unsigned int> out;
    for (unsigned int k : keys)
        if (k % 67 == bucket)
            out.push_back(k);
    return out;
}

// Takes the length separately because one caller passes a single char that has no terminator after
// it.
String bytes(const char* s, int n)
{
    String out;
    out.assign(s, static_cast<unsigned int>(n));
    return out;
}

// An object that reports its destruction, to see when the table lets go.
class Tracked :
    public lang::Object
{
public:
    explicit Tracked(int* deaths) :
        m_deaths(deaths)
    {
    }

    ~Tracked() override
    {
        ++*m_deaths;
    }

private:
    // Not owned; the counter must outlive the last handle to this object, so it has to be declared
    // outside the scope of the table.
    int* m_deaths;
};

} // namespace

// The result is strictly larger than n: 37 gives 67, while 36, 0 and INT_MIN give 37. From 129403
// on, the expected values are n + 129403, raised to the next odd number if even: 129404 gives
// 258807, and 129405 gives 258808, raised to 258809.
TEST(HashtableTest, LargerIntFollowsPrimeTableThenLinearOddSteps)
{
    const struct
    {
        int n;
        int expected;
    } cases[] = {
        {INT_MIN, 37}, {-1, 37}, {0, 37}, {36, 37}, {37, 67}, {66, 67}, {67, 131},
        {131, 257}, {257, 521}, {521, 1031}, {1031, 2053}, {2053, 4099}, {4099, 8209},
        {8209, 16411}, {16411, 32771}, {32771, 65543}, {65543, 129403},
        {129402, 129403}, {129403, 258807}, {258807, 388211}, {388211, 517615},
        {129404, 258807}, {129405, 258809},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Hashtable_getLargerInt(c.n)) << "n = " << c.n;
}

// Grows a table entry by entry; at each size limit, an insertion of a key
// that is already present must rebuild into the next bucket count.
TEST(HashtableTest, BucketCountsThresholdsAndRebuildPoint)
{
    // The threshold is three quarters of the bucket count, rounded down, and mostHeld is one less:
    // 67 * 0.75 = 50.25 gives 50 and 49. With 49 entries held, the next insertion finds 49 + 1
    // reaching 50 and rebuilds.
    const struct
    {
        int buckets;
        int threshold;
        int mostHeld;
    } steps[] = {
        {37, 27, 26}, {67, 50, 49}, {131, 98, 97}, {257, 192, 191}, {521, 390, 389},
        {1031, 773, 772}, {2053, 1539, 1538}, {4099, 3074, 3073}, {8209, 6156, 6155},
        {16411, 12308, 12307}, {32771, 24578, 24577}, {65543, 49157, 49156},
        {129403, 97052, 97051}, {258807, 194105, 194104},
    };
    const int stepCount = static_cast<int>(sizeof(steps) / sizeof(steps[0]));

    for (int usePut = 0; usePut < 2; ++usePut)
    {
        SCOPED_TRACE(usePut ? "put" : "operator[]");
        IntTable t;
        EXPECT_EQ(0, t.bucketCount());
        EXPECT_EQ(0, t.threshold());
        EXPECT_FLOAT_EQ(0.75f, t.loadFactor());
        unsigned int nextKey = 0;
        for (int i = 0; i < stepCount; ++i)
        {
            while (t.size() < steps[i].mostHeld)
            {
                const unsigned int k = nextKey++;
                if (usePut)
                    t.put(k, static_cast<int>(k) + 1);
                else
                    t[k] = static_cast<int>(k) + 1;
                if (k == 0)
                {
                    EXPECT_EQ(37, t.bucketCount());
                    EXPECT_EQ(27, t.threshold());
                    EXPECT_EQ(1, t.size());
                }
            }
            ASSERT_EQ(steps[i].buckets, t.bucketCount()) << "step " << i;
            ASSERT_EQ(steps[i].threshold, t.threshold()) << "step " << i;

            // Key 0 is present: the count does not change, the table still rebuilds.
            if (usePut)
                t.put(0, 1);
            else
                t[0] = 1;
            EXPECT_EQ(steps[i].mostHeld, t.size());
            EXPECT_EQ(Hashtable_getLargerInt(steps[i].buckets), t.bucketCount()) << "step " << i;
        }
        // Every entry survived the rebuilds with its value.
        for (unsigned int k = 0; k < nextKey; ++k)
        {
            // A plain comparison with a break reports one lost key instead of a failure for each
            // of up to 194104 keys.
            if (t.get(k) != static_cast<int>(k) + 1)
            {
                ADD_FAILURE() << "key " << k << " lost its value";
                break;
            }
        }
    }
}

// Each string key is inserted into a fresh table, then a one-byte reference
// key known to land in the expected bucket of 37: they share a bucket exactly
// when the second insertion chains a pair. Bytes above 0x7F count unsigned.
TEST(HashtableTest, StringHashAndBucket)
{
    // The hash starts at 0 and takes in each byte as 31 * h + byte, kept to 32 bits: C3 A9 gives
    // 195 * 31 + 169 = 6214, and 6214 mod 37 = 35.
    const struct
    {
        const char* text;
        int length;
        unsigned int hash;
        int bucket;
    } cases[] = {
        {"", 0, 0u, 0},
        {"abc", 3, 96354u, 6},
        {"\xC3\xA9", 2, 6214u, 35},
        {"\xFF", 1, 255u, 33},
        {"\x80", 1, 128u, 17},
        {"hello world", 11, 1794106052u, 28},
        {"polygenelubricants", 18, 0x80000000u, 0},  // bit 31 is masked off
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", 7, 2600311715u, 15},
    };
    for (const auto& c : cases)
    {
        const String key = bytes(c.text, c.length);
        SCOPED_TRACE(std::string(c.text, c.length));
        EXPECT_EQ(c.hash, Hash<String>()(key));

        // "" lands in bucket 0, the byte b (1..36) in bucket b.
        const char refByte = static_cast<char>(c.bucket);
        const String ref = c.bucket == 0 ? String() : bytes(&refByte, 1);
        // The empty string is its own reference key, and a key cannot chain with itself.
        if (ref == key)
            continue;
        StringTable t;
        t[key] = "k";
        t[ref] = "r";
        EXPECT_EQ(1, t.chainedCount()) << "expected bucket " << c.bucket;
    }
}

TEST(HashtableTest, IntegerKeysHashToThemselves)
{
    // 5 and 2^31 + 5 share bucket 5 but stay distinct entries.
    IntTable t;
    t[5u] = 1;
    t[0x80000005u] = 2;
    t[42u] = 3;  // bucket 5 as well
    EXPECT_EQ(3, t.size());
    EXPECT_EQ(2, t.chainedCount());
    EXPECT_EQ(1, t.get(5u));
    EXPECT_EQ(2, t.get(0x80000005u));
    EXPECT_EQ(3, t.get(42u));
    // 0x8000002A masks to 42 and so shares bucket 5 with the key 42, but keys are compared in
    // full, so it is not found.
    EXPECT_FALSE(t.containsKey(0x8000002Au));

    Hashtable<unsigned short, int> s;
    s[3] = 1;
    s[40] = 2;     // 40 mod 37 = 3
    s[65535] = 3;  // 65535 mod 37 = 6
    EXPECT_EQ(1, s.chainedCount());
    EXPECT_EQ(2, s.get(40));
    EXPECT_EQ(3, s.get(65535));
}

// Keys 1, 38, 75, ... all fall into bucket 1 of 37. Each case runs a script
// of operations on a fresh table and checks the walk and the chained pairs.
TEST(HashtableTest, ChainOrderAndFreeSlots)
{
    enum Op
    {
        Insert,
        Remove,
        Get,
        Clear
    };
    struct Step
    {
        Op op;
        unsigned int key;
    };
    const unsigned int k1 = 1, k2 = 38, k3 = 75, k4 = 112, k5 = 149, k6 = 186;
    // A new pair is linked directly behind the head, so k1, k2, k3 walk as k1, k3, k2. Free slots
    // are used before a new pair is linked, the last one first: after the clear, k4 takes the
    // tail, k5 the middle and k6 the head. The chained count includes free slots behind the head,
    // and a removal does not lower it: with k2 taken out it stays 2, and linking k4 makes it 3.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<unsigned int> order;
        int chained;
    } cases[] = {
        {"three keys", {{Insert, k1}, {Insert, k2}, {Insert, k3}}, {k1, k3, k2}, 2},
        {"remove head keeps it as free slot",
         {{Insert, k1}, {Insert, k2}, {Insert, k3}, {Remove, k1}}, {k3, k2}, 2},
        {"free head is refilled",
         {{Insert, k1}, {Insert, k2}, {Insert, k3}, {Remove, k1}, {Insert, k4}}, {k4, k3, k2}, 2},
        {"remove chained frees the pair",
         {{Insert, k1}, {Insert, k2}, {Insert, k3}, {Remove, k3}}, {k1, k2}, 2},
        {"insert after a freed chained pair links a new one",
         {{Insert, k1}, {Insert, k2}, {Insert, k3}, {Remove, k2}, {Insert, k4}}, {k1, k4, k3}, 3},
        {"absent key removal changes nothing",
         {{Insert, k1}, {Insert, k2}, {Remove, k3}, {Remove, 2}}, {k1, k2}, 1},
        {"missed get links a free slot", {{Insert, k1}, {Get, k2}}, {k1}, 1},
        {"next insertion takes the slot of a missed get",
         {{Insert, k1}, {Get, k2}, {Insert, k3}}, {k1, k3}, 1},
        {"hit get changes nothing", {{Insert, k1}, {Get, k1}}, {k1}, 0},
        {"clear keeps every pair; the last free slot is taken first",
         {{Insert, k1}, {Insert, k2}, {Insert, k3}, {Clear, 0},
          {Insert, k4}, {Insert, k5}, {Insert, k6}},
         {k6, k5, k4}, 2},
        {"other buckets come in index order",
         {{Insert, 36}, {Insert, k2}, {Insert, 0}, {Insert, k1}}, {0, k2, k1, 36}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntTable t;
        for (const Step& s : c.steps)
        {
            switch (s.op)
            {
            case Insert:
                t[s.key] = static_cast<int>(s.key);
                break;
            case Remove:
                t.remove(s.key);
                break;
            case Get:
                t.get(s.key);
                break;
            case Clear:
                t.clear();
                break;
            }
        }
        // Walk and count are checked before the gets below, since a get that misses would link a
        // free slot and raise the count.
        EXPECT_EQ(c.order, keysInOrder(t));
        EXPECT_EQ(static_cast<int>(c.order.size()), t.size());
        EXPECT_EQ(c.chained, t.chainedCount());
        for (unsigned int k : c.order)
            EXPECT_EQ(static_cast<int>(k), t.get(k));
    }
}

TEST(HashtableTest, MissedGetIsInvisible)
{
    IntTable t;
    t[1] = 10;
    EXPECT_EQ(0, t.get(38));
    EXPECT_FALSE(t.containsKey(38));
    EXPECT_EQ(1, t.size());
    EXPECT_EQ(std::vector<unsigned int>{1}, keysInOrder(t));
    t.remove(38);  // the free slot is no entry to remove
    EXPECT_EQ(1, t.size());
}

// get never adds an entry, operator[] (both forms) inserts a missing key.
TEST(HashtableTest, GetVersusIndexOperator)
{
    enum Access
    {
        Get,
        ConstGet,
        Index,
        ConstIndex
    };
    // The rows without buckets show that get does not allocate any, while [] creates the 37 and
    // adds the key. The const [] rows expect the same as the plain ones, so a lookup through a
    // const table can change its size.
    const struct
    {
        const char* name;
        Access access;
        bool tableHasBuckets;
        const char* key;
        const char* result;
        int sizeAfter;
        bool containsAfter;
        int bucketsAfter;
    } cases[] = {
        {"get, new table", Get, false, "x", "", 0, false, 0},
        {"const get, new table", ConstGet, false, "x", "", 0, false, 0},
        {"[], new table", Index, false, "x", "", 1, true, 37},
        {"const [], new table", ConstIndex, false, "x", "", 1, true, 37},
        {"get, missing", Get, true, "x", "", 1, false, 37},
        {"const get, missing", ConstGet, true, "x", "", 1, false, 37},
        {"[], missing", Index, true, "x", "", 2, true, 37},
        {"const [], missing", ConstIndex, true, "x", "", 2, true, 37},
        {"get, present", Get, true, "a", "1", 1, true, 37},
        {"const get, present", ConstGet, true, "a", "1", 1, true, 37},
        {"[], present", Index, true, "a", "1", 1, true, 37},
        {"const [], present", ConstIndex, true, "a", "1", 1, true, 37},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StringTable t;
        if (c.tableHasBuckets)
            t.put("a", "1");
        const StringTable& ct = t;
        String result;
        switch (c.access)
        {
        case Get:
            result = t.get(c.key);
            break;
        case ConstGet:
            result = ct.get(c.key);
            break;
        case Index:
            result = t[c.key];
            break;
        case ConstIndex:
            result = ct[c.key];
            break;
        }
        EXPECT_TRUE(result == c.result);
        EXPECT_EQ(c.sizeAfter, t.size());
        EXPECT_EQ(c.containsAfter, t.containsKey(c.key));
        EXPECT_EQ(c.bucketsAfter, t.bucketCount());
    }
}

TEST(HashtableTest, MissReturnsTheDefaultValueItself)
{
    StringTable t;
    // This address is taken while the table has no buckets. After the put, a miss searches a real
    // bucket and must still give that same object, not a value held in a slot of the table.
    const String* a = &t.get("missing");
    t.put("k", "v");
    EXPECT_EQ(a, &t.get("other"));
    EXPECT_NE(a, &t.get("k"));
}

TEST(HashtableTest, NewTableIsEmptyAndInert)
{
    StringTable t;
    t.remove("a");
    t.clear();
    EXPECT_EQ(0, t.size());
    EXPECT_EQ(0, t.bucketCount());
    EXPECT_FALSE(t.containsKey("a"));
    EXPECT_FALSE(t.begin());
    EXPECT_TRUE(t.begin() == t.end());
    EXPECT_FALSE(StringTable::Iterator());
}

TEST(HashtableTest, RemovingAndClearingNeverShrink)
{
    IntTable t;
    // The insertion that finds 26 entries rebuilds to 67 buckets. The 40 entries stay below the
    // new threshold of 50, so the refill further down causes no other rebuild.
    for (unsigned int k = 0; k < 40; ++k)
        t[k] = 1;
    ASSERT_EQ(67, t.bucketCount());
    for (unsigned int k = 0; k < 40; ++k)
        t.remove(k);
    EXPECT_EQ(0, t.size());
    EXPECT_EQ(67, t.bucketCount());
    EXPECT_EQ(50, t.threshold());
    EXPECT_FALSE(t.begin());

    for (unsigned int k = 0; k < 40; ++k)
        t[k] = 1;
    t.clear();
    EXPECT_EQ(0, t.size());
    EXPECT_EQ(67, t.bucketCount());
    EXPECT_EQ(50, t.threshold());
    EXPECT_FALSE(t.containsKey(3));
}

// Keys congruent modulo 37 * 67 share bucket 1 before and after the first
// rebuild, so the rebuild's re-insertion order shows in the walk.
TEST(HashtableTest, RebuildKeepsEntriesAndReordersChains)
{
    const unsigned int k1 = 1, k2 = 1 + 2479, k3 = 1 + 2 * 2479, k4 = 1 + 3 * 2479;
    IntTable t;
    for (unsigned int k : {k1, k2, k3, k4})
        t[k] = static_cast<int>(k);
    ASSERT_EQ((std::vector<unsigned int>{k1, k4, k3, k2}), keysInOrder(t));
    // Starts at 2 so that buckets 0 and 1 get nothing more: keys 2 to 23 each head a bucket of
    // their own, before and after the rebuild. Bucket 1 is then the first in the walk, and the
    // three chained pairs are all its own.
    for (unsigned int k = 2; t.size() < 26; ++k)
        t[k] = static_cast<int>(k);
    ASSERT_EQ(37, t.bucketCount());

    t.put(k1, static_cast<int>(k1));  // present, but the table is full: rebuild
    ASSERT_EQ(67, t.bucketCount());
    EXPECT_EQ(26, t.size());
    EXPECT_EQ(3, t.chainedCount());
    std::vector<unsigned int> order = keysInOrder(t);
    std::vector<unsigned int> bucket1(order.begin(), order.begin() + 4);
    // The rebuild inserts in walk order, k1, k4, k3, k2, linking each later pair directly behind
    // the head, which turns the chain into k1, k2, k3, k4.
    EXPECT_EQ((std::vector<unsigned int>{k1, k2, k3, k4}), bucket1);
    for (unsigned int k : order)
        EXPECT_EQ(static_cast<int>(k), t.get(k));
}

// The rebuild frees the old pairs; a key or value that refers into the table
// must still be read correctly.
TEST(HashtableTest, InsertingFromItsOwnEntriesAcrossARebuild)
{
    StringTable t;
    for (int i = 0; t.size() < 26; ++i)
        t.put(String("key number ") + String(std::to_string(i).c_str()),
              String("a value long enough for the heap ") + String(std::to_string(i).c_str()));
    ASSERT_EQ(37, t.bucketCount());

    StringTable::Iterator it = t.begin();
    const String firstKey = it.key();
    const String firstValue = it.value();
    // With 26 entries this rebuilds, while the value argument is a reference into the pairs being
    // freed. The iterator is stale afterwards, which is why key and value were copied out first.
    t.put("new key", t.get(firstKey));
    ASSERT_EQ(67, t.bucketCount());
    EXPECT_TRUE(t.get("new key") == firstValue);

    for (int i = 0; t.size() < 49; ++i)
        t.put(String("more ") + String(std::to_string(i).c_str()), "x");
    ASSERT_EQ(67, t.bucketCount());
    const String& keyRef = t.begin().key();
    const String keyCopy = keyRef;
    // With 49 entries, one below the threshold of 50, this rebuilds although the key is present.
    // keyRef is left dangling, so the check uses keyCopy.
    t[keyRef] = "changed";
    ASSERT_EQ(131, t.bucketCount());
    EXPECT_TRUE(t.get(keyCopy) == "changed");
    EXPECT_EQ(49, t.size());
}

TEST(HashtableTest, IteratorChangesValues)
{
    IntTable t;
    for (unsigned int k = 0; k < 10; ++k)
        t[k] = 1;
    for (IntTable::Iterator it = t.begin(); it != t.end(); ++it)
        it.value() = static_cast<int>(it.key()) * 2;
    for (unsigned int k = 0; k < 10; ++k)
        EXPECT_EQ(static_cast<int>(k) * 2, t.get(k));
}

TEST(HashtableTest, PtrValuesAreReleasedWithTheirEntry)
{
    typedef lang::Ptr<Tracked> P;
    int deaths = 0;
    {
        Hashtable<String, P> t;
        t.put("removed", new Tracked(&deaths));
        t.put("cleared", new Tracked(&deaths));
        t.put("replaced", new Tracked(&deaths));
        t.put("kept", new Tracked(&deaths));
        EXPECT_TRUE(t.get("missing") == nullptr);

        t.remove("removed");
        EXPECT_EQ(1, deaths);
        t.put("replaced", new Tracked(&deaths));
        EXPECT_EQ(2, deaths);

        // A rebuild copies each handle and frees the old pair: nothing dies.
        for (int i = 0; t.size() < 30; ++i)
            t[String(std::to_string(i).c_str())] = P();
        // Three entries were left and 27 null handles were added, so the table passed its limit of
        // 26 on the way to 30.
        EXPECT_EQ(67, t.bucketCount());
        EXPECT_EQ(2, deaths);
        {
            Hashtable<String, P> copy(t);
            // The copy shares the objects instead of duplicating them, so its end destroys none.
            EXPECT_TRUE(copy.get("kept") == t.get("kept"));
        }
        EXPECT_EQ(2, deaths);

        Hashtable<String, P> other;
        other.put("cleared", t.get("cleared"));
        t.clear();
        EXPECT_EQ(4, deaths);  // "replaced" and "kept" went; "cleared" lives on in other
        EXPECT_EQ(0, t.size());
        EXPECT_EQ(67, t.bucketCount());
    }
    // Five objects were made in all; the last one, "cleared", dies with other.
    EXPECT_EQ(5, deaths);
}

TEST(HashtableTest, AssignmentCopiesEntriesAndBucketCount)
{
    // A source of 67 buckets whose bucket 1 holds a chain of three.
    IntTable source;
    // Skips keys of bucket 1 so that it will hold just the three keys added next: 2 to 38 make 37
    // entries, and three more make 40.
    for (unsigned int k = 2; source.size() < 37; ++k)
        if (k % 67 != 1)
            source[k] = static_cast<int>(k);
    for (unsigned int k : {1u, 68u, 135u})
        source[k] = static_cast<int>(k);
    ASSERT_EQ(67, source.bucketCount());
    ASSERT_EQ(40, source.size());
    const std::vector<unsigned int> sourceOrder = keysInOrder(source);
    ASSERT_EQ((std::vector<unsigned int>{1, 135, 68}), bucketOf67(sourceOrder, 1));

    IntTable target;
    // Key 7 also occurs in the source with another value and 500 does not, so replacing and
    // dropping old entries are both covered.
    target[7] = -7;
    target[500] = 500;
    target = source;
    EXPECT_EQ(67, target.bucketCount());
    EXPECT_EQ(50, target.threshold());
    EXPECT_EQ(40, target.size());
    EXPECT_FALSE(target.containsKey(500));
    for (unsigned int k : sourceOrder)
        EXPECT_EQ(static_cast<int>(k), target.get(k));
    // Re-inserted head first, so the chain of three comes out in another order.
    EXPECT_EQ((std::vector<unsigned int>{1, 68, 135}), bucketOf67(keysInOrder(target), 1));

    // The copy is independent of the source.
    source[1] = -1;
    EXPECT_EQ(1, target.get(1));

    const IntTable& self = target;
    // Self-assignment must not empty the table before reading from it.
    target = self;
    EXPECT_EQ(40, target.size());
    EXPECT_EQ(67, target.bucketCount());

    IntTable empty;
    // Assigning an empty table gives up the buckets too, unlike clear, which keeps them.
    target = empty;
    EXPECT_EQ(0, target.bucketCount());
    EXPECT_EQ(0, target.threshold());
    EXPECT_EQ(0, target.size());
    EXPECT_FALSE(target.begin());
}

namespace
{

// A value whose copy can be made to fail, standing in for an allocation
// failure in the middle of a rebuild or an assignment.
struct Fragile
{
    // How many copies still succeed before one throws; negative means no limit.
    static int s_copiesLeft;
    int v = 0;

    Fragile() = default;
    Fragile(int value) :
        v(value)
    {
    }
    // With copying declared and no move, moving a value on copies it as well and counts against
    // the budget.
    Fragile(const Fragile& o) :
        v(o.v)
    {
        spend();
    }
    Fragile& operator=(const Fragile& o)
    {
        // Spent before the write, so a failed assignment leaves v as it was.
        spend();
        v = o.v;
        return *this;
    }

    static void spend()
    {
        // A negative count fails the first test and is not decremented. At 0 the decrement still
        // happens, so the count is -1 when the exception leaves and later copies succeed: the
        // failure strikes once.
        if (s_copiesLeft >= 0 && s_copiesLeft-- == 0)
            throw std::runtime_error("out of memory");
    }
};

int Fragile::s_copiesLeft = -1;

} // namespace

TEST(HashtableTest, FailedRebuildOrAssignmentLeavesTableUnchanged)
{
    Hashtable<unsigned int, Fragile> t;
    for (unsigned int k = 0; k < 26; ++k)
        t.put(k, Fragile(static_cast<int>(k) + 100));
    ASSERT_EQ(37, t.bucketCount());

    // The failure is placed at the first copy, at the sixth, and at the 41st, which lies beyond
    // one copy for each of the 26 entries. Because the table is unchanged after a round, the next
    // put meets the same full table and rebuilds again.
    for (int failAt : {0, 5, 40})
    {
        SCOPED_TRACE(failAt);
        Fragile::s_copiesLeft = failAt;
        EXPECT_THROW(t.put(99, Fragile(1)), std::runtime_error);
        Fragile::s_copiesLeft = -1;
        EXPECT_EQ(37, t.bucketCount());
        EXPECT_EQ(26, t.size());
        EXPECT_FALSE(t.containsKey(99));
        for (unsigned int k = 0; k < 26; ++k)
            EXPECT_EQ(static_cast<int>(k) + 100, t.get(k).v);
    }

    Hashtable<unsigned int, Fragile> target;
    target.put(5, Fragile(5));
    // Ten copies are too few for 26 entries, so the assignment fails midway, and target must still
    // hold its own single entry.
    Fragile::s_copiesLeft = 10;
    EXPECT_THROW(target = t, std::runtime_error);
    Fragile::s_copiesLeft = -1;
    EXPECT_EQ(1, target.size());
    EXPECT_EQ(5, target.get(5).v);
    EXPECT_EQ(37, target.bucketCount());
}

TEST(HashtableTest, TupleValues)
{
    typedef lang::Tuple<String, bool> Entry;
    Hashtable<String, Entry> t;
    const Entry& missing = t.get("none");
    EXPECT_TRUE(missing.first == "");
    EXPECT_FALSE(missing.second);

    t.put("bold", Entry("b", true));
    // Copied out of the table, so the later change in place through [] does not reach it.
    Entry copy = t.get("bold");
    EXPECT_TRUE(copy.first == "b");
    EXPECT_TRUE(copy.second);
    t["bold"].first = "strong";
    EXPECT_TRUE(t.get("bold").first == "strong");
    EXPECT_TRUE(copy.first == "b");
}
