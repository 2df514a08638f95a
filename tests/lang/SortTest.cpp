/*
 * Checks lang::quicksort on half-open pointer ranges, with operator<, with lang::greater and with
 * a functor that carries state. Table and random inputs are copied before sorting, and the results
 * are compared with fixed values or with std::sort. Besides sorted order, the tests pin down where
 * elements with equal keys land, which a change to the pivot steps could alter without breaking
 * the order of the keys.
 */
#include "lang/String.h"
#include "lang/algorithm.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

TEST(SortTest, IntsInBothOrders)
{
    struct Case
    {
        std::vector<int> in;
        std::vector<int> ascending;
        std::vector<int> descending;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{5}, {5}, {5}},
        {{1, 3, 2}, {1, 2, 3}, {3, 2, 1}},
        {{2, 1}, {1, 2}, {2, 1}},
        {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}},
        {{-1, 7, 0, -8, 7, 3}, {-8, -1, 0, 3, 7, 7}, {7, 7, 3, 0, -1, -8}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> up = c.in;
        lang::quicksort(up.data(), up.data() + up.size());
        EXPECT_EQ(up, c.ascending);

        std::vector<int> down = c.in;
        lang::quicksort(down.data(), down.data() + down.size(), lang::greater<int>());
        EXPECT_EQ(down, c.descending);
    }
}

/** An element ordered by its key only; the tag tells equal keys apart. */
struct Tagged
{
    int key;
    char tag;

    bool operator<(const Tagged& other) const
    {
        return key < other.key;
    }
};

// Takes the elements by value, so the sort works on a copy and leaves the case table alone. Key 1
// with tag 'c' gives "1c ", trailing blank included.
std::string sortedTags(std::vector<Tagged> items)
{
    lang::quicksort(items.data(), items.data() + items.size());
    std::string out;
    for (const Tagged& t : items)
        out += std::to_string(t.key) + t.tag + " ";
    return out;
}

// Equal elements end up in the order that the pivot steps give; callers
// (canonical Huffman codes, property lists) depend on exactly this order.
TEST(SortTest, OrderOfEqualElementsIsFixed)
{
    struct Case
    {
        std::vector<Tagged> in;
        const char* out;
    };
    // The sort is not stable: three equal keys come out reversed, while four come out as c, d, a,
    // b.
    const Case cases[] = {
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}}, "1c 1b 1a "},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}}, "1c 1d 1a 1b "},
        {{{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}}, "1b 1d 2c 3a "},
        {{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}}, "1d 1b 2e 2a 2c "},
        {{{1, 'a'}, {1, 'b'}}, "1b 1a "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedTags(c.in), c.out);
}

/** A functor with state, as the graphics' index sorters: orders indices by a key table. */
struct ByKey
{
    // Not owned; the table must outlive the sort.
    const float* keys;

    bool operator()(unsigned short a, unsigned short b) const
    {
        return keys[a] < keys[b];
    }
};

TEST(SortTest, FunctorWithStateIsHandedOn)
{
    const float keys[] = {0.5f, -2.0f, 9.0f, 0.0f, 3.5f, -7.25f};
    std::vector<unsigned short> index = {0, 1, 2, 3, 4, 5};
    lang::quicksort(index.data(), index.data() + index.size(), ByKey{keys});
    // Index 5 comes first since its key -7.25 is the smallest, and index 2 last with 9.
    EXPECT_EQ(index, (std::vector<unsigned short>{5, 1, 3, 0, 4, 2}));
}

TEST(SortTest, RandomRangesAgreeWithTheStandardSort)
{
    srand(12345);
    // Sizes run 0, 7, 14 up to 196, so the empty range is covered. Values from -10 to 9 must
    // repeat in the larger ranges; equal ints can't be told apart, so an unstable sort can still
    // match std::sort.
    for (int n = 0; n < 200; n += 7)
    {
        std::vector<int> v(static_cast<size_t>(n));
        for (int& x : v)
            x = rand() % 20 - 10;
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        std::vector<int> got = v;
        lang::quicksort(got.data(), got.data() + got.size());
        EXPECT_EQ(got, expected) << "n = " << n;

        std::sort(expected.begin(), expected.end(), [](int a, int b) { return a > b; });
        got = v;
        lang::quicksort(got.data(), got.data() + got.size(), lang::greater<int>());
        EXPECT_EQ(got, expected) << "n = " << n;
    }
}

TEST(SortTest, ElementsThatHoldStrings)
{
    // Mixes texts that fit the 15 inline bytes with one that needs a heap block, so the sort has
    // to exchange both kinds.
    std::vector<lang::String> v = {"pear", "a much longer text than fifteen bytes", "apple", "", "Zebra", "\xC3\xA9t\xC3\xA9"};
    lang::quicksort(v.data(), v.data() + v.size());
    // Bytes compare unsigned: the UTF-8 text sorts after ASCII.
    const std::vector<lang::String> expected = {"", "Zebra", "a much longer text than fifteen bytes", "apple", "pear",
                                                "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(v, expected);
}

} // namespace
