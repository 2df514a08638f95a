/*
 * Checks a Huffman coder for 16-bit values against byte-exact streams, round trips of generated
 * inputs, a slower reference merge and malformed data. The helpers at the top carry results into
 * std::vector; those without a coder argument build a fresh Huffman16, while those that take one
 * let a test reuse it or look at its leaves after compress. Most cases sit in tables that a single
 * loop runs through, with SCOPED_TRACE naming the failing row. Some tests go below compress and
 * decompress and call findMinCountNode, buildTree, readTree, decode or encode directly, and those
 * depend on the tree an earlier call left in the object.
 */
#include "lang/Huffman16.h"
#include "lang/Exception.h"
#include "lang/String.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using lang::Array;
using lang::Huffman16;

namespace
{

typedef Huffman16::HuffmanNode16 Node;
typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Values;

// Results are copied into std::vector because GoogleTest can compare and print vectors element by
// element.
Bytes toBytes(const Array<unsigned char>& a)
{
    return Bytes(a.begin(), a.end());
}

Values toValues(const Array<unsigned short>& a)
{
    return Values(a.begin(), a.end());
}

Bytes compress(Huffman16& h, const Values& values)
{
    Array<unsigned char> out;
    // This check is not fatal: if compress returns false the test is marked as failed, but out is
    // still handed back for the caller to compare.
    EXPECT_TRUE(h.compress(values.data(), static_cast<int>(values.size()), &out));
    return toBytes(out);
}

Bytes compress(const Values& values)
{
    Huffman16 h;
    return compress(h, values);
}

Values decompress(Huffman16& h, const Bytes& stream)
{
    Array<unsigned short> out;
    // An exception for a malformed stream passes through to the caller; the flipped-byte test
    // relies on that.
    h.decompress(stream.data(), static_cast<int>(stream.size()), &out);
    return toValues(out);
}

Values decompress(const Bytes& stream)
{
    Huffman16 h;
    return decompress(h, stream);
}

// Uses the overload that writes into a caller's buffer. The count has to be the exact number of
// values in the stream, because a smaller or larger one makes decompress throw.
Values decompressInto(const Bytes& stream, int count)
{
    Huffman16 h;
    Values out(static_cast<size_t>(count));
    h.decompress(stream.data(), static_cast<int>(stream.size()), out.data(), count);
    return out;
}

std::string messageOf(const lang::Exception& e)
{
    return e.getMessage().format().c_str();
}

/** Deterministic pseudo-random numbers for the generated inputs. */
class Lcg
{
public:
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}

    std::uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same sequence on every
        // platform. The low bits of such a generator repeat quickly, so the lowest eight are
        // dropped and results stay below 2^24.
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    std::uint32_t m_state;
};

// ---------------------------------------------------------------------------
// The exact streams of the format

struct KnownStream
{
    const char* name;
    Values values;
    Bytes stream;
};

// A stream holds a byte with the number of level entries, then per entry a code length and a
// 16-bit symbol count, the symbols by length and then by value, a 32-bit bit count and the code
// bits, lowest bit first. Multi-byte numbers are little-endian. In "two levels" 2 gets code 0, 0
// gets 10 and 1 gets 11, so 0, 1, 2, 2 becomes 10 11 0 0, six bits that read as 0x0D. Other tests
// use rows 0 and 2 by index, so new rows belong at the end.
const KnownStream s_knownStreams[] = {
    {"two levels", {0, 1, 2, 2},
     {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x0D}},
    {"one symbol", {7, 7, 7},
     {0x01, 0x01, 0x01, 0x00, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}},
    {"two symbols", {5, 6},
     {0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}},
    // Equal counts merge the earlier table position first: 0 and 1 merge,
    // their parent (at 0's position) then merges with 2 before 3 is taken.
    {"ties by position", {0, 1, 2, 2, 3, 3},
     {0x03, 0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0x03, 0x02, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x7B, 0x01}},
    // No values: an empty header and no bits.
    {"no values", {}, {0x00, 0x00, 0x00, 0x00, 0x00}},
    // Symbols with high bytes 0x80-0xFF are stored as unsigned.
    {"high symbols", {0xFF80, 0xFF80, 0x80FF},
     {0x01, 0x01, 0x02, 0x00, 0xFF, 0x80, 0x80, 0xFF, 0x03, 0x00, 0x00, 0x00, 0x03}},
};

// Comparing bytes as well as values pins the format: a change made alike to the coder and the
// decoder would still pass a round trip, but not this.
TEST(Huffman16Test, KnownStreamsCompressAndDecompressExactly)
{
    for (const KnownStream& k : s_knownStreams)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(compress(k.values), k.stream);
        EXPECT_EQ(decompress(k.stream), k.values);
        EXPECT_EQ(decompressInto(k.stream, static_cast<int>(k.values.size())), k.values);
    }
}

TEST(Huffman16Test, ReusedObjectGivesTheSameStreams)
{
    // One object for everything: compress twice, decompress then compress.
    Huffman16 h;
    for (const KnownStream& k : s_knownStreams)
    {
        SCOPED_TRACE(k.name);
        // The second call starts with the tree of the first one still in the object, and the
        // compress after decompress starts with a tree read from a stream; leftovers of either
        // would change the bytes.
        EXPECT_EQ(compress(h, k.values), k.stream);
        EXPECT_EQ(compress(h, k.values), k.stream);
        EXPECT_EQ(decompress(h, k.stream), k.values);
        EXPECT_EQ(compress(h, k.values), k.stream);
    }
}

TEST(Huffman16Test, TieBreakingGivesTheExpectedCodeLengths)
{
    Huffman16 h;
    compress(h, {0, 1, 2, 2, 3, 3});
    // Indexed by symbol, which works because the input holds just the values 0 to 3. A symbol
    // without a leaf keeps length 0 and fails its check below.
    int lengthOf[4] = {0, 0, 0, 0};
    for (int i = 0; i < h.leaves().size(); ++i)
        lengthOf[h.leaves()[i]->m_value] = h.leaves()[i]->m_level;
    EXPECT_EQ(lengthOf[3], 1);
    EXPECT_EQ(lengthOf[2], 2);
    EXPECT_EQ(lengthOf[0], 3);
    EXPECT_EQ(lengthOf[1], 3);
}

TEST(Huffman16Test, ReverseBits)
{
    // The lowest length bits are mirrored within that length: 1 in three bits is 001 and becomes
    // 100, which is 4. A zero or negative length gives 0, and a full 32 bits may set the sign bit.
    struct Case { int bits; int length; int expected; };
    const Case cases[] = {
        {1, 3, 4},
        {0x5, 0, 0},
        {0x5, -2, 0},
        {0xB, 4, 0xD},
        {0xFFB, 4, 0xD},                           // bits above the length are dropped
        {1, 32, static_cast<int>(0x80000000u)},
        {0x12345678, 32, 0x1E6A2C48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Huffman16::reverseBits(c.bits, c.length), c.expected) << c.bits << "/" << c.length;
}

// ---------------------------------------------------------------------------
// Round trips

struct RoundTripCase
{
    const char* name;
    // A function instead of a ready vector, so the large inputs exist only while their own case
    // runs.
    Values (*make)();
};

Values oneValueOnce()       {return {42};}
Values oneValueMany()       {return Values(1000, 0xFFFF);}
Values everyValueOnce()
{
    Values v;
    // The counter is an int because an unsigned short would wrap from 65535 to 0 and the loop
    // would not end.
    for (int i = 0; i < 65536; ++i)
        v.push_back(static_cast<unsigned short>(i));
    return v;
}
Values everyValueSkewed()
{
    // All 65536 symbols, a few of them very frequent.
    Values v = everyValueOnce();
    // Adds 40000 further copies each of 0, 0x3333, 0x6666, 0x9999 and 0xCCCC, so five short codes
    // stand beside very long ones.
    for (int i = 0; i < 200000; ++i)
        v.push_back(static_cast<unsigned short>((i % 5) * 0x3333));
    return v;
}
Values uniformMegabyte()
{
    Lcg r(1);
    // 524288 values of two bytes are 1 MiB. The cast below keeps the low 16 bits of each 24-bit
    // draw.
    Values v(524288);
    for (unsigned short& x : v)
        x = static_cast<unsigned short>(r.next());
    return v;
}
Values geometric()
{
    // Symbol k with probability about 2^-(k+1): codes up to the low twenties.
    Lcg r(7);
    Values v(200000);
    for (unsigned short& x : v)
    {
        // Setting bit 23 guarantees that the loop finds a 1 bit, so it ends with k at most 23 even
        // when the draw is zero.
        std::uint32_t bits = r.next() | 0x800000u;
        int k = 0;
        while ((bits & 1u) == 0)
        {
            bits >>= 1;
            ++k;
        }
        // A step of 0x101 changes both bytes of the symbol, so mixing up the high and the low byte
        // would show.
        x = static_cast<unsigned short>(0x8000 + k * 0x101);
    }
    return v;
}
Values gradientImage()
{
    // A 16-bit texture: a smooth 256 x 256 gradient in RGB565 with noise.
    Lcg r(3);
    Values v;
    for (int y = 0; y < 256; ++y)
    {
        for (int x = 0; x < 256; ++x)
        {
            // The noise can lift green from 63 to 64 in the last rows; the mask wraps that to 0 so
            // that it does not spill into the red bits.
            const int red = (x >> 3) & 31, green = ((y >> 2) + static_cast<int>(r.next() % 2)) & 63, blue = 7;
            v.push_back(static_cast<unsigned short>((red << 11) | (green << 5) | blue));
        }
    }
    return v;
}

const RoundTripCase s_roundTrips[] = {
    {"one value once", oneValueOnce},
    {"one value many times", oneValueMany},
    {"every value once", everyValueOnce},
    {"every value, skewed", everyValueSkewed},
    {"uniform 1 MiB", uniformMegabyte},
    {"geometric", geometric},
    {"gradient image", gradientImage},
};

/** The code lengths of a stream's header, checked for the format's limits. */
void checkHeader(const Bytes& stream, std::int64_t* bits)
{
    // The ASSERT macros return from this helper only, not from the test that calls it, so callers
    // set *bits beforehand to have a defined value if a check fails here.
    ASSERT_GE(stream.size(), 5u);
    const int entries = stream[0];
    int symbols = 0;
    // Levels must rise strictly, so each length has one entry at most. Starting at -1 lets a first
    // level of 0 pass.
    int previous = -1;
    for (int i = 0; i < entries; ++i)
    {
        const int level = stream[1 + 3 * i];
        EXPECT_GT(level, previous);
        EXPECT_LE(level, 32);
        previous = level;
        symbols += stream[2 + 3 * i] | (stream[3 + 3 * i] << 8);
    }
    // Offset of the bit count, past the entries and the symbols. For "two levels" it is 1 + 3 * 2
    // + 2 * 3 = 13; the count fills bytes 13 to 16, and its six bits round up to the single byte
    // left of 18. The top byte of the count is widened before its shift, since shifting it by 24
    // as an int could reach the sign bit.
    const size_t at = static_cast<size_t>(1 + 3 * entries + 2 * symbols);
    ASSERT_LE(at + 4, stream.size());
    *bits = stream[at] | (stream[at + 1] << 8) | (stream[at + 2] << 16) | (static_cast<std::int64_t>(stream[at + 3]) << 24);
    EXPECT_EQ(static_cast<std::int64_t>(stream.size() - at - 4), (*bits + 7) / 8);
}

TEST(Huffman16Test, RoundTrips)
{
    for (const RoundTripCase& c : s_roundTrips)
    {
        SCOPED_TRACE(c.name);
        const Values values = c.make();
        const Bytes stream = compress(values);
        std::int64_t bits = 0;
        checkHeader(stream, &bits);
        EXPECT_EQ(decompress(stream), values);
        EXPECT_EQ(decompressInto(stream, static_cast<int>(values.size())), values);
    }
}

// The limit of a sixth of the raw size, 66666 bytes, allows about 2.67 bits per value. Two bits
// per value need some 50000 bytes, so the header and chance variation fit in the gap.
TEST(Huffman16Test, SkewedDataCompresses)
{
    const Values values = geometric();
    const Bytes stream = compress(values);
    // About two bits per value against sixteen raw.
    EXPECT_LT(stream.size(), values.size() * 2 / 6);
}

TEST(Huffman16Test, EveryValueAtOneLengthIsSplitToFitTheHeader)
{
    // Nearly equal counts for all 65536 values make a complete code of
    // length 16, whose 65536 symbols cannot be counted in 16 bits: the most
    // frequent value moves to length 15 and the two rarest to 17.
    Values values;
    for (int v = 0; v < 65536; ++v)
    {
        // Value 300 is the single most frequent one, and 7 and 40000 are the two rarest, which
        // makes it certain which symbols have to change length.
        const int times = v == 300 ? 11 : (v == 7 || v == 40000) ? 9 : 10;
        values.insert(values.end(), static_cast<size_t>(times), static_cast<unsigned short>(v));
    }
    const Bytes stream = compress(values);
    const Bytes header(stream.begin(), stream.begin() + 10);
    // The counts are 1, 0xFFFD = 65533 and 2, together 65536. The code stays complete: shortening
    // one code from 16 to 15 bits takes up 1/65536 more of the code space, and lengthening two
    // from 16 to 17 gives back 2/131072, the same amount.
    EXPECT_EQ(header, (Bytes{0x03, 15, 0x01, 0x00, 16, 0xFD, 0xFF, 17, 0x02, 0x00}));
    const size_t symbols = 10;
    EXPECT_EQ(stream[symbols] | (stream[symbols + 1] << 8), 300);
    EXPECT_EQ(stream[symbols + 2] | (stream[symbols + 3] << 8), 0);
    // The symbols of lengths 15 and 16 come first, 1 + 65533 = 65534 of them at two bytes each, so
    // the pair of length 17 starts here.
    const size_t rare = symbols + 2 * 65534;
    EXPECT_EQ(stream[rare] | (stream[rare + 1] << 8), 7);
    EXPECT_EQ(stream[rare + 2] | (stream[rare + 3] << 8), 40000);
    std::int64_t bits = 0;
    checkHeader(stream, &bits);
    EXPECT_EQ(bits, 15 * 11 + 16 * 10 * 65533 + 17 * 9 * 2);
    EXPECT_EQ(decompress(stream), values);

    // Plain equal counts: ties go to the smaller values.
    const Bytes once = compress(everyValueOnce());
    // The header has the same shape as above, so the same offsets apply: value 0 gets the 15-bit
    // code, and values 1 and 2 get the 17-bit ones.
    EXPECT_EQ(Bytes(once.begin() + 10, once.begin() + 12), (Bytes{0x00, 0x00}));
    EXPECT_EQ(Bytes(once.begin() + rare, once.begin() + rare + 4), (Bytes{0x01, 0x00, 0x02, 0x00}));
}

/** Fibonacci counts build a chain: n symbols give codes of n - 1 bits. */
Values fibonacciValues(int symbols)
{
    Values v;
    // Symbol s occurs as often as the Fibonacci number at its place: 1, 1, 2, 3, 5 and so on. The
    // sum of the counts so far stays below the count after the next one, so each merge joins the
    // growing subtree with the next symbol and adds one level.
    std::uint64_t a = 1, b = 1;
    for (int s = 0; s < symbols; ++s)
    {
        v.insert(v.end(), static_cast<size_t>(a), static_cast<unsigned short>(s));
        const std::uint64_t c = a + b;
        a = b;
        b = c;
    }
    return v;
}

TEST(Huffman16Test, CodesOfExactly32BitsRoundTrip)
{
    // 33 symbols give a longest code of 32 bits, the limit of the format, and need about 9.2
    // million values. One more symbol raises that to about 14.9 million, so these tests cannot go
    // much further by this route.
    const Values values = fibonacciValues(33);
    Huffman16 h;
    const Bytes stream = compress(h, values);
    int longest = 0;
    for (int i = 0; i < h.leaves().size(); ++i)
        longest = std::max(longest, h.leaves()[i]->m_level);
    EXPECT_EQ(longest, 32);
    EXPECT_EQ(decompress(stream), values);
}

TEST(Huffman16Test, CodesLongerThan32BitsAreRejected)
{
    const Values values = fibonacciValues(34);
    Huffman16 h;
    Array<unsigned char> out;
    try
    {
        // The counts form a chain of 33 levels, one more than a code may have. FAIL reports by
        // returning from the test, so the handler below sees only what compress throws.
        h.compress(values.data(), static_cast<int>(values.size()), &out);
        FAIL() << "expected an exception";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_NE(messageOf(e).find("33 bits"), std::string::npos) << messageOf(e);
    }
    // The object stays usable.
    EXPECT_EQ(compress(h, {5, 6}), s_knownStreams[2].stream);
}

// ---------------------------------------------------------------------------
// Merging

TEST(Huffman16Test, FindMinCountNodeSkipsNullAndTakenAndKeepsTheFirst)
{
    Node a, b, c, d;
    a.m_count = 3; a.m_taken = false;
    b.m_count = 1; b.m_taken = true;     // smallest, but taken
    c.m_count = 2; c.m_taken = false;
    d.m_count = 2; d.m_taken = false;
    // The expected results are positions in this table, with the null entry counted: c is at 3 and
    // d at 4.
    Node* table[] = {&a, nullptr, &b, &c, &d};
    EXPECT_EQ(Huffman16::findMinCountNode(table, 5), 3);
    c.m_taken = true;
    EXPECT_EQ(Huffman16::findMinCountNode(table, 5), 4);
    a.m_taken = d.m_taken = true;
    EXPECT_EQ(Huffman16::findMinCountNode(table, 5), -1);
}

/** Merging by repeated scans, as findMinCountNode describes it. */
Node* mergeByScanning(Node** nodes, int count, std::vector<Node*>& made)
{
    for (;;)
    {
        const int a = Huffman16::findMinCountNode(nodes, count);
        if (a < 0)
            return nullptr;
        // Marked before the second scan; otherwise that scan would find the same node again and
        // merge it with itself.
        nodes[a]->m_taken = true;
        const int b = Huffman16::findMinCountNode(nodes, count);
        // A single free node is left, so it is the root. With no free node from the start the scan
        // above ends with a null tree instead.
        if (b < 0)
            return nodes[a];
        nodes[b]->m_taken = true;
        Node* parent = new Node(nodes[a], nodes[b]);
        made.push_back(parent);
        // The parent takes the place of the first node, and that position decides later ties. The
        // second node stays in the table but is skipped because it is marked taken.
        nodes[a] = parent;
    }
}

bool sameTree(const Node* x, const Node* y)
{
    // Two null children match each other, but a null one and a node do not. The taken flags are
    // left out of the comparison.
    if (x == nullptr || y == nullptr)
        return x == y;
    return x->m_value == y->m_value && x->m_count == y->m_count && x->m_level == y->m_level
        && sameTree(x->m_first, y->m_first) && sameTree(x->m_second, y->m_second);
}

TEST(Huffman16Test, MergingMatchesRepeatedScans)
{
    // Small tables with many equal counts, gaps and taken entries.
    Lcg r(11);
    for (int round = 0; round < 300; ++round)
    {
        const int size = 1 + static_cast<int>(r.next() % 40);
        // Up to 40 entries with counts of 0 to 5 make ties frequent; about one entry in eight
        // starts out taken and one in five is absent.
        std::vector<Node> leavesA(static_cast<size_t>(size)), leavesB;
        std::vector<Node*> tableA(static_cast<size_t>(size)), tableB(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i)
        {
            leavesA[i].m_value = i;
            leavesA[i].m_count = static_cast<int>(r.next() % 6);
            leavesA[i].m_taken = r.next() % 8 == 0;
        }
        // The copy is made before either merge, as merging marks nodes as taken, so both methods
        // start from equal but separate leaves. The tables below point into these vectors, which
        // must not be resized from here on.
        leavesB = leavesA;
        for (int i = 0; i < size; ++i)
        {
            const bool absent = r.next() % 5 == 0;
            tableA[i] = absent ? nullptr : &leavesA[i];
            tableB[i] = absent ? nullptr : &leavesB[i];
        }

        // The coder is declared in this scope so that it is still alive when its tree is compared.
        Huffman16 h;
        Node* fast = h.buildTree(tableA.data(), size);
        std::vector<Node*> made;
        Node* slow = mergeByScanning(tableB.data(), size, made);
        EXPECT_TRUE(sameTree(fast, slow)) << "round " << round;
        // Scanning replaces entries but does not clear them, so buildTree must leave null entries
        // null and the others non-null.
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(tableA[i] == nullptr, tableB[i] == nullptr);
        // Only the parents made by mergeByScanning were allocated with new; the leaves belong to
        // leavesB.
        for (Node* n : made)
            delete n;
    }
}

// ---------------------------------------------------------------------------
// Malformed streams

/** A stream of a few hundred values over some fifty symbols. */
Bytes mediumStream(Values* values)
{
    // The offsets are products from 0 to 48, many of them reached in several ways, so counts and
    // code lengths vary. The values are also appended to the caller's vector, which gives it the
    // expected count.
    Lcg r(5);
    for (int i = 0; i < 300; ++i)
        values->push_back(static_cast<unsigned short>(0x7FC0 + (r.next() % 7) * (r.next() % 9)));
    return compress(*values);
}

TEST(Huffman16Test, TruncationAtEveryByteThrows)
{
    Values medium;
    std::vector<std::pair<Bytes, int>> streams;
    for (const KnownStream& k : s_knownStreams)
        streams.emplace_back(k.stream, static_cast<int>(k.values.size()));
    streams.emplace_back(mediumStream(&medium), static_cast<int>(medium.size()));

    for (const auto& s : streams)
    {
        for (size_t n = 0; n < s.first.size(); ++n)
        {
            SCOPED_TRACE(n);
            // An exact-size copy, so that ASan sees any read past the end.
            const Bytes cut(s.first.begin(), s.first.begin() + static_cast<long>(n));
            Huffman16 h;
            Array<unsigned short> out;
            EXPECT_THROW(h.decompress(cut.data(), static_cast<int>(n), &out), lang::Exception);
            // The extra element gives the stream without values a real buffer too, while the count
            // passed stays at the true number of values.
            Values buffer(static_cast<size_t>(s.second) + 1);
            EXPECT_THROW(h.decompress(cut.data(), static_cast<int>(n), buffer.data(), s.second), lang::Exception);
        }
    }
}

TEST(Huffman16Test, FlippedBytesThrowOrDecodeWithinBounds)
{
    Values medium;
    const Bytes original = mediumStream(&medium);
    // Single low, middle and high bits plus a full inversion. XOR with a nonzero mask changes the
    // byte every time, so no round tests the original stream by accident.
    const unsigned char masks[] = {0x01, 0x10, 0x80, 0xFF};
    int rejected = 0;
    for (size_t at = 0; at < original.size(); ++at)
    {
        for (unsigned char mask : masks)
        {
            Bytes bad = original;
            bad[at] ^= mask;
            Huffman16 h;
            try
            {
                const Values out = decompress(h, bad);
                // Every value costs at least one of the stream's bits.
                EXPECT_LE(out.size(), bad.size() * 8);
                // The caller's buffer gets exactly the values the stream holds.
                EXPECT_EQ(decompressInto(bad, static_cast<int>(out.size())), out);
            }
            catch (const lang::Exception&)
            {
                ++rejected;
            }
        }
    }
    EXPECT_GT(rejected, 0);
}

struct CorruptStream
{
    const char* name;
    Bytes stream;
    // A part of the exception's text, not the whole, so the wording around it may change.
    const char* message;
};

// A set of code lengths is possible only if the sum of 2^-length is at most 1: three codes of one
// bit give 3/2. In "too many symbols" the sum is exactly 1, from 65535 codes of 16 bits and two of
// 17, so the count alone is at fault, and it must be reported before the absent symbols are. Code
// bits are numbered from 0: in "code beyond the tree" 0x0C reads 0, 0, 1, 1, and the last of these
// is bit 3.
const CorruptStream s_corruptStreams[] = {
    {"empty", {}, "truncated in its header"},
    {"level entries cut", {0x02, 0x01, 0x01, 0x00, 0x02}, "truncated in its header"},
    {"symbols cut", {0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x06}, "truncated in its header"},
    {"bit count cut", {0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x06, 0x00, 0x02, 0x00}, "before its bit count"},
    {"bits cut", {0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x06, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02}, "9 code bits, 8 present"},
    {"negative bit count", {0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, "negative bit count"},
    {"length above 32", {0x01, 0x21, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, "code length 33"},
    {"length 255", {0x01, 0xFF, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, "code length 255"},
    {"three codes of one bit",
     {0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, "prefix code"},
    {"two codes of no bits", {0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, "prefix code"},
    {"no bits and one bit",
     {0x02, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, "prefix code"},
    {"too many symbols", {0x02, 0x10, 0xFF, 0xFF, 0x11, 0x02, 0x00}, "65537 symbols"},
    // One symbol of five bits needs a chain of inner nodes that a
    // one-symbol tree has no room for.
    {"sparse code", {0x01, 0x05, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00}, "more than 2 nodes"},
    // One symbol (code 0): a 1 bit has no child to go to.
    {"missing child", {0x01, 0x01, 0x01, 0x00, 0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}, "code bit 1 leads to no symbol"},
    // Codes 0 and 10: the code 11 runs off the tree.
    {"code beyond the tree",
     {0x02, 0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0x04, 0x00, 0x09, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0C},
     "code bit 3 leads to no symbol"},
};

// Some rows have a valid header and fail later, in their bit count or code bits, yet the root must
// be null for them as well.
TEST(Huffman16Test, CorruptStreamsThrowWithTheirCause)
{
    for (const CorruptStream& c : s_corruptStreams)
    {
        SCOPED_TRACE(c.name);
        Huffman16 h;
        Array<unsigned short> out;
        try
        {
            h.decompress(c.stream.data(), static_cast<int>(c.stream.size()), &out);
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_NE(messageOf(e).find(c.message), std::string::npos) << messageOf(e);
        }
        // A rejected stream leaves no tree to decode with.
        EXPECT_EQ(h.root(), nullptr);
    }
}

TEST(Huffman16Test, MissingChildDeepInALongCodeIsReportedAtItsBit)
{
    // Lengths 1 to 13, one symbol each: every code but thirteen 1 bits.
    // The stream holds value 0 (code 0), then those thirteen 1 bits.
    Bytes stream{13};
    for (int level = 1; level <= 13; ++level)
        stream.insert(stream.end(), {static_cast<unsigned char>(level), 0x01, 0x00});
    for (int v = 0; v < 13; ++v)
        stream.insert(stream.end(), {static_cast<unsigned char>(v), 0x00});
    // The bit count is 14. Read from the lowest bit, 0xFE is a 0 and seven 1s, and 0x3F adds six
    // more 1s, so the walk fails on the last bit, number 13.
    stream.insert(stream.end(), {14, 0x00, 0x00, 0x00, 0xFE, 0x3F});
    Huffman16 h;
    Array<unsigned short> out;
    try
    {
        h.decompress(stream.data(), static_cast<int>(stream.size()), &out);
        FAIL() << "no exception";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_NE(messageOf(e).find("code bit 13 leads to no symbol"), std::string::npos) << messageOf(e);
    }
    // The same stream less the last bit is a value 0 and an unfinished code.
    stream[stream.size() - 6] = 13;
    // The byte six from the end is the low byte of the bit count. Thirteen bits still fill two
    // bytes, so the length fits; the twelve 1 bits left at the end are dropped without an error.
    EXPECT_EQ(decompress(stream), Values{0});
}

TEST(Huffman16Test, DecodeStartsAtAnyBit)
{
    const Values values = geometric();
    Huffman16 h;
    const Bytes stream = compress(h, Values(values.begin(), values.begin() + 3000));
    // Replaces the tree left by compress with one read from the stream. The result is the offset
    // just past the symbols, so the code bits start four bytes later, after the bit count.
    const int header = h.readTree(stream.data(), static_cast<int>(stream.size()));
    const Bytes code(stream.begin() + header + 4, stream.end());
    std::int64_t bits = 0;
    checkHeader(stream, &bits);
    for (int shift = 0; shift < 19; ++shift)
    {
        SCOPED_TRACE(shift);
        // The code bits moved up by shift bits, below them ones.
        Bytes moved(code.size() + 3, 0);
        // With ones below the start, decoding that began at bit 0 would give other values. The
        // largest shift, 18 bits, fits in the three extra bytes.
        for (int i = 0; i < shift; ++i)
            moved[static_cast<size_t>(i >> 3)] |= static_cast<unsigned char>(1u << (i & 7));
        for (int i = 0; i < bits; ++i)
        {
            if ((code[static_cast<size_t>(i >> 3)] >> (i & 7)) & 1)
            {
                const int j = i + shift;
                moved[static_cast<size_t>(j >> 3)] |= static_cast<unsigned char>(1u << (j & 7));
            }
        }
        Array<unsigned short> out;
        // The second argument is the position where the bits end, not their number, so it grows
        // with the shift.
        h.decode(moved.data(), static_cast<int>(bits) + shift, &out, shift);
        EXPECT_EQ(toValues(out), Values(values.begin(), values.begin() + 3000));
        Values buffer(3000);
        h.decode(moved.data(), static_cast<int>(bits) + shift, buffer.data(), 3000, shift);
        EXPECT_EQ(buffer, Values(values.begin(), values.begin() + 3000));
    }
}

TEST(Huffman16Test, CallerBufferMustMatchTheStream)
{
    const Bytes& stream = s_knownStreams[0].stream;  // 0, 1, 2, 2
    struct Case { int count; const char* message; };
    // With room for 3, the fourth value is refused before it is written. With 5, all four values
    // are stored before the shortage is noticed, which is why the guard check starts at 4 in that
    // case.
    const Case cases[] = {
        {0, "more than 0 values"},
        {3, "more than 3 values"},
        {5, "holds 4 values, 5 expected"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        // Guard values after the given count must stay untouched.
        Values buffer(8, 0xABCD);
        Huffman16 h;
        try
        {
            h.decompress(stream.data(), static_cast<int>(stream.size()), buffer.data(), c.count);
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_NE(messageOf(e).find(c.message), std::string::npos) << messageOf(e);
        }
        // The stream has four values: nothing lands at or past the count.
        for (size_t i = static_cast<size_t>(std::min(c.count, 4)); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xABCD) << i;
    }
}

TEST(Huffman16Test, DecodeNeedsATree)
{
    Huffman16 h;
    const unsigned char bits[] = {0x00};
    Array<unsigned short> out;
    EXPECT_THROW(h.decode(bits, 8, &out, 0), lang::Exception);
}

TEST(Huffman16Test, EncodeRejectsValuesWithoutACode)
{
    Huffman16 h;
    compress(h, {5, 6});
    Array<unsigned char> out;
    out.add(0x11);
    // 5 has a code and 7 has none, so encode fails after a value it could code. The byte already
    // in out shows that a failed call leaves earlier content alone and adds nothing.
    const unsigned short values[] = {5, 7};
    EXPECT_FALSE(h.encode(values, 2, &out));
    EXPECT_EQ(toBytes(out), Bytes{0x11});
}

} // namespace
