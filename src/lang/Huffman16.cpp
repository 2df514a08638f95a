/*
 * Packs sequences of 16-bit values into canonical Huffman codes and unpacks them again. A stream
 * is a header of code lengths and symbols, a 32-bit bit count and the code bits. Compression
 * counts values, merges them into a tree and then rebuilds that tree through the header reader, so
 * encoder and decoder work from the same codes. Decoding reads the header, fills a lookup table
 * and walks the bits. One object holds one tree at a time; its leaf list, value table and lookup
 * point at that tree's nodes and have to be replaced together with it.
 */
#include "lang/Huffman16.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/algorithm.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace lang
{

namespace
{

/** Number of distinct 16-bit values: the size of the value-indexed tables. */
const int s_valueCount = 65536;

/** Codes are held in 32-bit integers. */
const int s_maxCodeLength = 32;

/** Code bits looked up in one step when decoding (tables of 2^11 entries). */
const int s_lookupBits = 11;

/** A level count is stored in 16 bits. */
const int s_maxLevelCount = 65535;

[[noreturn]] void fail(const char* pattern)
{
    throwError(Exception(Format(pattern)));
}

[[noreturn]] void fail(const char* pattern, double a)
{
    throwError(Exception(Format(pattern, a)));
}

[[noreturn]] void fail(const char* pattern, double a, double b)
{
    throwError(Exception(Format(pattern, a, b)));
}

// Little-endian field: bytes 0x34 0x12 give 0x1234. The result is 0 to 65535, so a symbol can
// never equal the -1 that marks an inner node.
inline int readU16(const unsigned char* p)
{
    return static_cast<int>(p[0]) | (static_cast<int>(p[1]) << 8);
}

/** Little-endian 32-bit field read as a signed number, without relying on a narrowing conversion. */
inline std::int64_t readS32(const unsigned char* p)
{
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return u < 0x80000000u ? static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u) - 0x100000000LL;
}

/**
 * Reads stream bits from a byte buffer, lowest bit of each byte first,
 * through a 64-bit window. Bytes past byteCount are never read.
 */
class BitWindow
{
public:
    BitWindow(const unsigned char* data, int byteCount, int startBit) :
        m_data(data),
        m_byteCount(byteCount),
        m_next(startBit >> 3),
        m_bits(0),
        m_have(0)
    {
        // Loading starts at the byte that holds startBit, and the bits before it are then dropped:
        // startBit 13 means byte 1 with 5 bits dropped. That byte has to exist, or m_have would go
        // negative.
        refill();
        const int skip = startBit & 7;
        m_bits >>= skip;
        m_have -= skip;
    }

    /** Loads whole bytes while they fit in the window. */
    void refill()
    {
        // With 56 bits held, one more byte just fills the 64; with 57 it would lose its top bit.
        while (m_have <= 56 && m_next < m_byteCount)
        {
            m_bits |= static_cast<std::uint64_t>(m_data[m_next++]) << m_have;
            m_have += 8;
        }
    }

    /** The next n bits, the next stream bit lowest; the caller has made sure they are loaded. */
    unsigned int peek(int n) const
    {
        // n must stay below 32, or the shift of 1u is undefined. Bits that are not loaded read as
        // 0.
        return static_cast<unsigned int>(m_bits) & ((1u << n) - 1u);
    }

    void skip(int n)
    {
        m_bits >>= n;
        m_have -= n;
    }

    int have() const
    {
        return m_have;
    }

private:
    const unsigned char* m_data;
    int m_byteCount;
    int m_next;
    // Unread bits, the next one lowest. Bits from m_have upward must be 0, since refill ORs new
    // bytes in there.
    std::uint64_t m_bits;
    int m_have;
};

/**
 * Walks the tree over stream bits startBit to bitCount - 1 and hands each
 * value reached to emit; returns the number of values emitted. For every
 * pattern of the next lookupBits bits, entries holds what they lead to from
 * the root: a leaf (value << 16 | 0x100 | its length), an inner node at
 * depth lookupBits (just lookupBits; nodes holds the node), or 0 when they
 * run off the tree, which the bit-by-bit walk then reports with the bit's
 * position.
 */
template <class Emit>
int walkBits(const Huffman16::HuffmanNode16* root, const unsigned int* entries,
             Huffman16::HuffmanNode16* const* nodes, int lookupBits,
             const unsigned char* data, int bitCount, int startBit, Emit emit)
{
    typedef Huffman16::HuffmanNode16 Node;
    if (root == nullptr)
        fail("Huffman16: no code tree to decode with");
    if (startBit < 0)
        fail("Huffman16: negative start bit {0}", startBit);
    if (startBit >= bitCount)
        return 0;

    // Every bit below bitCount lies in these bytes, so a window refilled
    // whenever it runs low always holds the bits that are looked at.
    const int byteCount = (bitCount >> 3) + ((bitCount & 7) != 0 ? 1 : 0);
    BitWindow window(data, byteCount, startBit);
    int produced = 0;
    int i = startBit;
    while (i < bitCount)
    {
        // Thirty-two loaded bits, or all that are left, cover both the lookup and the longest
        // possible code.
        if (window.have() < 32)
            window.refill();
        const Node* node = root;
        // With fewer bits left than a pattern needs, the walk goes bit by bit from the root,
        // because a lookup would take in bits past bitCount.
        if (lookupBits > 0 && bitCount - i >= lookupBits)
        {
            const unsigned int pattern = window.peek(lookupBits);
            const unsigned int entry = entries[pattern];
            if (entry != 0)
            {
                // The low byte is the number of bits used up: the code length for a leaf,
                // lookupBits for an inner node. It is at least 1, as readHeader turns a length of
                // 0 into 1, so the loop advances.
                const int length = static_cast<int>(entry & 0xFFu);
                window.skip(length);
                i += length;
                if ((entry & 0x100u) != 0)
                {
                    emit(produced, static_cast<unsigned short>(entry >> 16));
                    ++produced;
                    continue;
                }
                node = nodes[pattern];
            }
        }
        for (;;)
        {
            // Bits after the last complete code give nothing.
            if (i >= bitCount)
                return produced;
            if (window.have() == 0)
                window.refill();
            const unsigned int bit = window.peek(1);
            window.skip(1);
            // A missing child means that the code lengths left this bit pattern unassigned, as
            // with a lone symbol, whose only code is 0.
            node = bit != 0 ? node->m_second : node->m_first;
            if (node == nullptr)
                fail("Huffman16: code bit {0} leads to no symbol", i);
            ++i;
            if (node->m_value != -1)
            {
                emit(produced, static_cast<unsigned short>(node->m_value));
                ++produced;
                break;
            }
        }
    }
    return produced;
}

} // namespace

// -- nodes -------------------------------------------------------------------

Huffman16::HuffmanNode16::HuffmanNode16() :
    m_first(nullptr),
    m_second(nullptr),
    m_parent(nullptr),
    m_value(-1),
    m_code(-1),
    m_count(0),
    m_level(0),
    m_sortKey(0),
    m_taken(true)
{
}

// Joins two nodes, neither of which may be null, under a new one that is itself free to be merged.
// Both subtrees move one level down as a whole.
Huffman16::HuffmanNode16::HuffmanNode16(HuffmanNode16* first, HuffmanNode16* second) :
    m_first(first),
    m_second(second),
    m_parent(nullptr),
    m_value(-1),
    m_code(-1),
    // Wraps instead of overflowing for tables of absurd counts; counts of values never get there.
    m_count(static_cast<int>(static_cast<unsigned int>(first->m_count) + static_cast<unsigned int>(second->m_count))),
    m_level(0),
    m_sortKey(0),
    m_taken(false)
{
    first->m_parent = this;
    second->m_parent = this;
    first->m_taken = true;
    second->m_taken = true;
    increaseLevel(first);
    increaseLevel(second);
}

// -- life cycle --------------------------------------------------------------

Huffman16::Huffman16() :
    m_root(nullptr),
    m_lookupBits(0)
{
}

Huffman16::~Huffman16()
{
    deleteTree();
}

// Frees nodes through the list of allocations, not the tree links, so those of a half-built tree
// go too; a null slot is harmless. Nodes made by readHeader live in m_nodeStore and stay. The leaf
// list may still point to freed nodes, so it must be reset before further use.
void Huffman16::deleteTree()
{
    for (int i = m_builtNodes.size() - 1; i >= 0; --i)
        delete m_builtNodes[i];
    m_builtNodes.clear();
    m_root = nullptr;
}

// -- compression -------------------------------------------------------------

bool Huffman16::compress(const unsigned short* values, int count, Array<unsigned char>* out)
{
    // Example: the values 5, 5, 7 give both symbols length 1, 5 with code 0 and 7 with code 1. The
    // output in hex is 01, then 01 02 00, then 05 00 07 00, then the bit count 03 00 00 00, then
    // the code byte 04.
    out->clear();
    buildTree(values, count);
    // Comes before the bit count because writeTree clears its output. A lone symbol has length 1
    // by now, not the 0 it had after merging, since m_leaves holds the reader's leaves.
    writeTree(out);

    getLinearTableByValue(m_leaves, m_byValue);
    std::int64_t bits = 0;
    for (int i = 0; i < count; ++i)
    {
        const HuffmanNode16* leaf = m_byValue[values[i]];
        if (leaf != nullptr)
            bits += leaf->m_level;
    }
    // The reader takes the field as a signed number, so its top bit has to stay clear.
    if (bits > 0x7FFFFFFF)
        fail("Huffman16: {0} code bits do not fit the stream's 32-bit bit count", static_cast<double>(bits));

    const std::uint32_t b = static_cast<std::uint32_t>(bits);
    out->add(static_cast<unsigned char>(b & 0xFFu));
    out->add(static_cast<unsigned char>((b >> 8) & 0xFFu));
    out->add(static_cast<unsigned char>((b >> 16) & 0xFFu));
    out->add(static_cast<unsigned char>((b >> 24) & 0xFFu));
    return encode(values, count, out);
}

void Huffman16::buildTree(const unsigned short* values, int count)
{
    // m_leaves serves as a table indexed by value while counting and merging, and becomes a plain
    // list of leaves only after that.
    deleteTree();
    m_leaves.clear();
    m_leaves.resize(s_valueCount, nullptr);

    for (int i = 0; i < count; ++i)
    {
        const int v = values[i];
        HuffmanNode16* leaf = m_leaves[v];
        if (leaf == nullptr)
        {
            // The slot exists before the node does, so a failed allocation leaks nothing.
            m_builtNodes.add(nullptr);
            leaf = new HuffmanNode16();
            m_builtNodes.last() = leaf;
            leaf->m_value = v;
            // A new node starts out as taken, and the merge would pass over the leaf if this were
            // not cleared.
            leaf->m_taken = false;
            m_leaves[v] = leaf;
        }
        ++leaf->m_count;
    }

    HuffmanNode16* root = buildTree(m_leaves.data(), m_leaves.size());
    m_root = root;
    if (root != nullptr)
    {
        updateDepth(root, 0);
        // getDepth counts the nodes on the longest path, one more than the code bits. Counts that
        // grow like Fibonacci numbers lead to such chains, where each merge adds one leaf and one
        // more bit to the codes below.
        if (getDepth(root) - 1 > s_maxCodeLength)
        {
            const int depth = getDepth(root) - 1;
            dropTree();
            fail("Huffman16: the values need a code of {0} bits, more than 32", depth);
        }
        assignNonCanonicalCodes(root);
    }
    // Merging has put parents into slots of m_leaves, so the leaves are collected afresh; a null
    // root gives an empty list. fitLevelCounts must settle the lengths before assignCodes derives
    // codes from them.
    getLeafNodes(root, m_leaves);
    fitLevelCounts();
    assignCodes(m_leaves);

    // Install the tree exactly as a decoder will build it from the header.
    Array<unsigned char> header;
    // The header is a full copy in bytes, which is why readTree may free the nodes it came from.
    // Afterwards m_leaves points into m_nodeStore, and the new leaves have m_count 0.
    writeTree(&header);
    readTree(header.data(), header.size());
}

void Huffman16::fitLevelCounts()
{
    // A level's symbol count is stored in 16 bits. The one code that puts
    // 65,536 symbols at one level is the complete code of every value at
    // length 16; lengths 15 for the most frequent value and 17 for the two
    // rarest keep it complete and make it storable.
    if (m_leaves.size() != s_valueCount)
        return;
    for (int i = 0; i < m_leaves.size(); ++i)
    {
        if (m_leaves[i]->m_level != 16)
            return;
    }

    // Ties go to the smaller value, so the choice depends on the counts alone.
    auto before = [](const HuffmanNode16* a, const HuffmanNode16* b)
    {
        return a->m_count < b->m_count || (a->m_count == b->m_count && a->m_value < b->m_value);
    };
    HuffmanNode16* most = nullptr;
    for (int i = 0; i < m_leaves.size(); ++i)
    {
        HuffmanNode16* leaf = m_leaves[i];
        if (most == nullptr || leaf->m_count > most->m_count
            || (leaf->m_count == most->m_count && leaf->m_value < most->m_value))
            most = leaf;
    }
    HuffmanNode16* rare[2] = {nullptr, nullptr};
    for (int i = 0; i < m_leaves.size(); ++i)
    {
        HuffmanNode16* leaf = m_leaves[i];
        // Left out so that one leaf cannot get both lengths: with all counts equal, value 0 gets
        // 15 bits, and values 1 and 2 get 17.
        if (leaf == most)
            continue;
        if (rare[0] == nullptr || before(leaf, rare[0]))
        {
            rare[1] = rare[0];
            rare[0] = leaf;
        }
        else if (rare[1] == nullptr || before(leaf, rare[1]))
        {
            rare[1] = leaf;
        }
    }
    // The code space used stays the same: 1/2^15 + 2/2^17 equals 3/2^16. Only lengths change; the
    // links keep their old shape until readTree builds the tree again.
    most->m_level = 15;
    rare[0]->m_level = 17;
    rare[1]->m_level = 17;
}

// Joins the two smallest nodes until one is left and returns it, or null when there was no
// candidate. With counts 1, 1 and 3 at positions 2, 5 and 7, the first two become a node of count
// 2 at position 2, which then joins the third under a root of count 5.
Huffman16::HuffmanNode16* Huffman16::buildTree(HuffmanNode16** nodes, int count)
{
    // The candidates ordered by (count, table position): popping the smallest
    // makes the same choice as findMinCountNode's scan, which keeps the first
    // of equal counts, without scanning the table for every merge. The count
    // is biased so that its unsigned order is its signed order.
    auto key = [](const HuffmanNode16* node, int position)
    {
        const std::uint32_t c = static_cast<std::uint32_t>(node->m_count) ^ 0x80000000u;
        return (static_cast<std::uint64_t>(c) << 32) | static_cast<std::uint32_t>(position);
    };
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<std::uint64_t>> candidates;
    for (int i = 0; i < count; ++i)
    {
        if (nodes[i] != nullptr && !nodes[i]->m_taken)
            candidates.push(key(nodes[i], i));
    }

    for (;;)
    {
        if (candidates.empty())
            return nullptr;
        const int a = static_cast<int>(candidates.top() & 0xFFFFFFFFu);
        candidates.pop();
        HuffmanNode16* first = nodes[a];
        first->m_taken = true;
        if (candidates.empty())
            return first;
        const int b = static_cast<int>(candidates.top() & 0xFFFFFFFFu);
        candidates.pop();
        HuffmanNode16* second = nodes[b];
        second->m_taken = true;

        m_builtNodes.add(nullptr);
        HuffmanNode16* parent = new HuffmanNode16(first, second);
        m_builtNodes.last() = parent;
        // The parent must take over slot a before its key is queued, as a popped position is
        // looked up in the table. Slot b keeps its old node, but no key leads there any more.
        nodes[a] = parent;
        candidates.push(key(parent, a));
    }
}

void Huffman16::writeTree(Array<unsigned char>* out)
{
    out->clear();
    // The header is the number of distinct lengths, three bytes for each (length and 16-bit
    // count), then two bytes per symbol. Symbols carry no length of their own: the reader deals
    // out lengths in rising order, so m_leaves has to be sorted by length.
    const int levels = getLevelCounts(m_leaves, m_levelCounts);
    if (levels > 255)
        fail("Huffman16: {0} code lengths do not fit the header", levels);
    out->add(static_cast<unsigned char>(levels));
    for (int level = 0; level < m_levelCounts.size(); ++level)
    {
        const int n = m_levelCounts[level];
        if (n == 0)
            continue;
        if (n > s_maxLevelCount)
            fail("Huffman16: {0} symbols of length {1} do not fit the header", n, level);
        out->add(static_cast<unsigned char>(level));
        out->add(static_cast<unsigned char>(n & 0xFF));
        out->add(static_cast<unsigned char>((n >> 8) & 0xFF));
    }
    for (int i = 0; i < m_leaves.size(); ++i)
    {
        const int v = m_leaves[i]->m_value;
        out->add(static_cast<unsigned char>(v & 0xFF));
        out->add(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
}

bool Huffman16::encode(const unsigned short* values, int count, Array<unsigned char>* out)
{
    // readHeader empties this table, so it is filled on the first use after a tree has been read.
    if (m_byValue.size() == 0)
        getLinearTableByValue(m_leaves, m_byValue);

    // The first pass checks and measures everything: a value without a code returns false with out
    // unchanged, and the second pass can use each leaf without a check.
    std::int64_t bits = 0;
    for (int i = 0; i < count; ++i)
    {
        const HuffmanNode16* leaf = m_byValue[values[i]];
        if (leaf == nullptr)
            return false;
        bits += leaf->m_level;
    }
    // Rounds up: 8 bits take 1 byte, 9 take 2. The spare high bits of the last byte are 0.
    const std::int64_t bytes = (bits + 7) / 8;
    const int base = out->size();
    if (bytes > 0x7FFFFFFF - static_cast<std::int64_t>(base))
        throw_OutOfMemoryException();
    out->resize(base + static_cast<int>(bytes), 0);

    // Codes are in sending order, so appending them above the pending bits
    // and emitting the accumulator's low bytes packs the first bit lowest.
    // At most 31 bits are pending before a code of at most 32 is added.
    unsigned char* dst = out->data() + base;
    std::uint64_t acc = 0;
    int pending = 0;
    for (int i = 0; i < count; ++i)
    {
        const HuffmanNode16* leaf = m_byValue[values[i]];
        // The step through an unsigned type keeps a 32-bit code with its top bit set from being
        // sign-extended over the accumulator's upper half.
        acc |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(leaf->m_code)) << pending;
        pending += leaf->m_level;
        // Example: 30 pending bits and a 5-bit code make 35; four bytes go out and 3 bits stay.
        if (pending >= 32)
        {
            dst[0] = static_cast<unsigned char>(acc & 0xFFu);
            dst[1] = static_cast<unsigned char>((acc >> 8) & 0xFFu);
            dst[2] = static_cast<unsigned char>((acc >> 16) & 0xFFu);
            dst[3] = static_cast<unsigned char>((acc >> 24) & 0xFFu);
            dst += 4;
            acc >>= 32;
            pending -= 32;
        }
    }
    for (; pending > 0; pending -= 8)
    {
        *dst++ = static_cast<unsigned char>(acc & 0xFFu);
        acc >>= 8;
    }
    return true;
}

// Gives each leaf its code from the lengths alone. Lengths 1, 2, 3, 3 yield 0, 10, 110, 111, with
// c running 0, 2, 6, 7. Codes are stored reversed, 110 as 011, since the lowest bit is sent first.
// Lengths that leave code space unused are accepted.
void Huffman16::assignCodes(Array<HuffmanNode16*>& leaves)
{
    for (int i = 0; i < leaves.size(); ++i)
    {
        HuffmanNode16* leaf = leaves[i];
        if (leaf->m_level < 0 || leaf->m_level > s_maxCodeLength)
            fail("Huffman16: code length {0} is outside 0 to 32", leaf->m_level);
        // Length ranks above value: length 3 and value 5 give 3 * 65536 + 5 = 196613.
        leaf->m_sortKey = leaf->m_level * s_valueCount + leaf->m_value;
    }
    if (leaves.size() > 1)
        quicksort(leaves.begin(), leaves.end(), HuffmanNodeSorter16());
    getLevelCounts(leaves, m_levelCounts);

    // Canonical codes: consecutive within a length, the next length starting
    // at (last code + 1) shifted by the length difference. A code that no
    // longer fits its length means the lengths over-fill the code space.
    std::uint64_t c = 0;
    int previous = 0;
    for (int i = 0; i < leaves.size(); ++i)
    {
        HuffmanNode16* leaf = leaves[i];
        const int level = leaf->m_level;
        if (i > 0)
        {
            c += 1;
            if (level > previous)
                c <<= (level - previous);
        }
        // After two codes of length 1 the next c is 2, and 2 >> 1 is not 0, so a third is refused.
        // A symbol of length 0 passes only when it is alone.
        if ((c >> level) != 0)
            fail("Huffman16: the code lengths do not form a prefix code");
        leaf->m_code = reverseBits(static_cast<int>(static_cast<std::uint32_t>(c)), level);
        previous = level;
    }
}

// -- decompression -----------------------------------------------------------

int Huffman16::readTree(const unsigned char* data, int size)
{
    try
    {
        return readHeader(data, size);
    }
    catch (...)
    {
        dropTree();
        throw;
    }
}

// Returns the object to the state without a tree, in which decoding data fails with an error
// instead of following stale pointers. m_nodeStore keeps its contents until the next readHeader.
void Huffman16::dropTree()
{
    // A rejected stream leaves no tree behind.
    deleteTree();
    m_leaves.clear();
    m_levelCounts.clear();
    m_byValue.clear();
    m_lookup.clear();
    m_lookupEntries.clear();
    m_lookupBits = 0;
}

void Huffman16::buildLookup(HuffmanNode16* root)
{
    // Decoding looks up the next bits in one step; longer codes finish bit by bit.
    int bits = m_levelCounts.size() - 1;
    // A lone symbol was counted at length 0, and an empty tree has no lengths at all; both still
    // get a table of two entries.
    if (bits < 1)
        bits = 1;
    if (bits > s_lookupBits)
        bits = s_lookupBits;
    const int entries = 1 << bits;
    m_lookup.resize(entries, nullptr);
    m_lookupEntries.resize(entries, 0u);
    for (int pattern = 0; pattern < entries; ++pattern)
    {
        // Bit k of the pattern is the branch taken at depth k, and the walk stops at a leaf, so
        // all patterns that begin with a short code share its entry. With 3 bits, a code sent as 1
        // then 0 fills patterns 1 and 5.
        HuffmanNode16* node = root;
        for (int k = 0; k < bits && node != nullptr && node->m_value == -1; ++k)
            node = ((pattern >> k) & 1) != 0 ? node->m_second : node->m_first;
        m_lookup[pattern] = node;
        unsigned int entry = 0;
        // Value 7 with length 2 becomes 0x00070102.
        if (node != nullptr && node->m_value != -1)
            entry = (static_cast<unsigned int>(node->m_value) << 16) | 0x100u | static_cast<unsigned int>(node->m_level);
        else if (node != nullptr)
            entry = static_cast<unsigned int>(bits);
        m_lookupEntries[pattern] = entry;
    }
    m_lookupBits = bits;
}

int Huffman16::readHeader(const unsigned char* data, int size)
{
    // High-water marks shared by all objects; they only steer debug output, so relaxed order is
    // enough.
    static std::atomic<int> maxlevelcounts(0);
    static std::atomic<int> maxallocnodes(0);

    deleteTree();
    m_leaves.clear();
    m_levelCounts.clear();
    m_byValue.clear();
    // Emptied so that the resize below makes every node new; a node left over would keep its old
    // links.
    m_nodeStore.clear();
    m_lookup.clear();
    m_lookupEntries.clear();
    m_lookupBits = 0;

    if (size < 1)
        fail("Huffman16: stream truncated in its header ({0} of {1} bytes)", size < 0 ? 0 : size, 1);
    const int entries = data[0];
    if (size < 1 + 3 * entries)
        fail("Huffman16: stream truncated in its header ({0} of {1} bytes)", size, 1 + 3 * entries);

    int symbols = 0;
    for (int i = 0; i < entries; ++i)
    {
        const unsigned char* entry = data + 1 + 3 * i;
        const int level = entry[0];
        const int n = readU16(entry + 1);
        if (level > s_maxCodeLength)
            fail("Huffman16: code length {0} is outside 0 to 32", level);
        if (m_levelCounts.size() <= level)
            m_levelCounts.resize(level + 1, 0);
        m_levelCounts[level] = n;
        // Cannot overflow: 255 entries of at most 65535 make 16,711,425.
        symbols += n;
    }
    const int seenLevels = m_levelCounts.size();
    if (seenLevels > maxlevelcounts.load(std::memory_order_relaxed))
    {
        maxlevelcounts.store(seenLevels, std::memory_order_relaxed);
        Debug::printf("maxlevelcounts = %d\n", seenLevels);
    }
    if (symbols > s_valueCount)
        fail("Huffman16: header lists {0} symbols, more than 65536", symbols);

    const int headerLength = 1 + 3 * entries + 2 * symbols;
    if (size < headerLength)
        fail("Huffman16: stream truncated in its header ({0} of {1} bytes)", size, headerLength);

    // A full tree over n leaves has 2n - 1 nodes, so twice the symbols, rounded up to a power of
    // two, is enough: 3 symbols get 8 nodes. Sparse lengths can need more, which is checked as
    // inner nodes are taken.
    int storeSize = 2;
    while (storeSize < 2 * symbols)
        storeSize *= 2;
    // Sized once here: m_leaves, m_root and the child links point into this array, so it must not
    // grow while the tree is in use.
    m_nodeStore.resize(storeSize, HuffmanNode16());
    if (storeSize > maxallocnodes.load(std::memory_order_relaxed))
    {
        maxallocnodes.store(storeSize, std::memory_order_relaxed);
        Debug::printf("maxallocnodes = %d\n", storeSize);
    }

    // A repeated length keeps its later count, so fewer leaves than listed
    // symbols may be read; they are read from the start of the symbol list.
    int next = 0;
    const unsigned char* symbol = data + 1 + 3 * entries;
    for (int level = 0; level < m_levelCounts.size(); ++level)
    {
        for (int k = 0; k < m_levelCounts[level]; ++k)
        {
            HuffmanNode16* leaf = &m_nodeStore[next++];
            leaf->m_value = readU16(symbol);
            leaf->m_level = level;
            symbol += 2;
            m_leaves.add(leaf);
        }
    }
    // Has to come before the tree is built, because the bits of m_code choose the branches.
    assignCodes(m_leaves);

    HuffmanNode16* root = &m_nodeStore[next++];
    root->m_level = -1;
    for (int i = 0; i < m_leaves.size(); ++i)
    {
        HuffmanNode16* leaf = m_leaves[i];
        const int level = leaf->m_level;
        if (level == 0)
        {
            // A lone symbol of length 0 is sent as length 1, code 0.
            root->m_first = leaf;
            leaf->m_level = 1;
            break;
        }
        HuffmanNode16* node = root;
        const std::uint32_t code = static_cast<std::uint32_t>(leaf->m_code);
        // The lowest code bit picks the branch at the root. Code 011 of length 3 goes second,
        // second, first.
        for (int depth = 0; depth < level; ++depth)
        {
            HuffmanNode16*& child = ((code >> depth) & 1u) != 0 ? node->m_second : node->m_first;
            if (depth == level - 1)
            {
                if (child != nullptr)
                    fail("Huffman16: the code lengths do not form a prefix code");
                child = leaf;
            }
            else
            {
                if (child == nullptr)
                {
                    if (next >= storeSize)
                        fail("Huffman16: the code tree needs more than {0} nodes", storeSize);
                    child = &m_nodeStore[next++];
                    child->m_level = -1;
                }
                else if (child->m_value != -1)
                {
                    // The path would run through a leaf, making that leaf's code a prefix of this
                    // one.
                    fail("Huffman16: the code lengths do not form a prefix code");
                }
                node = child;
            }
        }
    }
    // updateDepth replaces the -1 levels and sets the parent links; buildLookup then reads the
    // leaf levels. m_root comes last, so it stays null if a step before it fails.
    updateDepth(root, 0);
    buildLookup(root);
    m_root = root;
    return headerLength;
}

int Huffman16::readStream(const unsigned char* data, int size, int* bitCount)
{
    // Returns the offset of the first code byte. The caller's bit count is set only after header
    // and count have passed the checks.
    const int headerLength = readTree(data, size);
    if (size - headerLength < 4)
        fail("Huffman16: stream truncated before its bit count ({0} of {1} bytes)", size, headerLength + 4);
    const std::int64_t bits = readS32(data + headerLength);
    if (bits < 0)
        fail("Huffman16: negative bit count {0}", static_cast<double>(bits));
    // Formed in 64 bits, since size * 8 exceeds an int from 268,435,456 bytes on.
    const std::int64_t available = static_cast<std::int64_t>(size - headerLength - 4) * 8;
    if (bits > available)
        fail("Huffman16: stream truncated: {0} code bits, {1} present", static_cast<double>(bits),
                     static_cast<double>(available));
    *bitCount = static_cast<int>(bits);
    return headerLength + 4;
}

void Huffman16::decompress(const unsigned char* data, int size, unsigned short* out, int outCount)
{
    // On failure the tree is dropped, but out may already hold the values decoded before the
    // error.
    try
    {
        decompressInto(data, size, out, outCount);
    }
    catch (...)
    {
        dropTree();
        throw;
    }
}

void Huffman16::decompress(const unsigned char* data, int size, Array<unsigned short>* out)
{
    try
    {
        out->clear();
        int bits = 0;
        const int start = readStream(data, size, &bits);
        decode(data + start, bits, out, 0);
    }
    catch (...)
    {
        dropTree();
        throw;
    }
}

void Huffman16::decompressInto(const unsigned char* data, int size, unsigned short* out, int outCount)
{
    int bits = 0;
    const int start = readStream(data, size, &bits);
    const int produced = walkBits(m_root, m_lookupEntries.data(), m_lookup.data(), m_lookupBits, data + start, bits, 0,
                                  [out, outCount](int index, unsigned short value)
                                  {
                                      // Checked before the write, so surplus values end in an
                                      // error and not in a write past outCount.
                                      if (index >= outCount)
                                          fail("Huffman16: stream holds more than {0} values", outCount);
                                      out[index] = value;
                                  });
    if (produced != outCount)
        fail("Huffman16: stream holds {0} values, {1} expected", produced, outCount);
}

// Decodes with the tree already in place, so a tree must have been read or built first. Unlike
// decompress, it accepts fewer than outCount values without telling the caller, and it keeps the
// tree when it fails.
void Huffman16::decode(const unsigned char* data, int bitCount, unsigned short* out, int outCount, int startBit)
{
    walkBits(m_root, m_lookupEntries.data(), m_lookup.data(), m_lookupBits, data, bitCount, startBit,
             [out, outCount](int index, unsigned short value)
             {
                 if (index >= outCount)
                     fail("Huffman16: stream holds more than {0} values", outCount);
                 out[index] = value;
             });
}

// Appends to out without clearing it. startBit has to be the first bit of a code, or the walk
// starts out of step.
void Huffman16::decode(const unsigned char* data, int bitCount, Array<unsigned short>* out, int startBit)
{
    walkBits(m_root, m_lookupEntries.data(), m_lookup.data(), m_lookupBits, data, bitCount, startBit,
             [out](int, unsigned short value) { out->add(value); });
}

// -- tree helpers ------------------------------------------------------------

int Huffman16::findMinCountNode(HuffmanNode16** nodes, int count)
{
    // Returns the position of the free node with the smallest count, or -1 when none is free. The
    // strict comparison keeps the first of equals: counts 4, 2, 2 give position 1.
    int best = -1;
    for (int i = 0; i < count; ++i)
    {
        const HuffmanNode16* node = nodes[i];
        if (node == nullptr || node->m_taken)
            continue;
        if (best < 0 || node->m_count < nodes[best]->m_count)
            best = i;
    }
    return best;
}

// Runs on both children at each merge, so a leaf ends up with one level per merge above it.
void Huffman16::increaseLevel(HuffmanNode16* node)
{
    if (node == nullptr)
        return;
    ++node->m_level;
    increaseLevel(node->m_first);
    increaseLevel(node->m_second);
}

// Sets each level to the distance from the starting node and renews the parent links, which
// getHuffmanCode relies on.
void Huffman16::updateDepth(HuffmanNode16* node, int depth)
{
    if (node == nullptr)
        return;
    node->m_level = depth;
    if (node->m_first != nullptr)
        node->m_first->m_parent = node;
    if (node->m_second != nullptr)
        node->m_second->m_parent = node;
    updateDepth(node->m_first, depth + 1);
    updateDepth(node->m_second, depth + 1);
}

// Null counts 0 and a single leaf 1, so a lone symbol gives depth 1 and a code of 0 bits.
int Huffman16::getDepth(HuffmanNode16* node)
{
    if (node == nullptr)
        return 0;
    const int a = getDepth(node->m_first);
    const int b = getDepth(node->m_second);
    return 1 + (a > b ? a : b);
}

void Huffman16::getLeafNodes(HuffmanNode16* node, Array<HuffmanNode16*>& leaves)
{
    leaves.clear();
    getLeafNodesR(node, leaves);
}

// A root that is itself a leaf is listed too, which covers the tree of a single value.
void Huffman16::getLeafNodesR(HuffmanNode16* node, Array<HuffmanNode16*>& leaves)
{
    if (node == nullptr)
        return;
    if (node->m_value != -1)
        leaves.add(node);
    getLeafNodesR(node->m_first, leaves);
    getLeafNodesR(node->m_second, leaves);
}

// Counts the leaves at each length and returns how many lengths occur. Lengths 1, 3, 3 give counts
// 0, 1, 0, 2 and the result 2.
int Huffman16::getLevelCounts(Array<HuffmanNode16*>& leaves, Array<int>& counts)
{
    counts.clear();
    int used = 0;
    for (int i = 0; i < leaves.size(); ++i)
    {
        const int level = leaves[i]->m_level;
        if (level < 0)
            continue;
        if (counts.size() <= level)
            counts.resize(level + 1, 0);
        if (counts[level]++ == 0)
            ++used;
    }
    return used;
}

// Example: 6 (110) at length 3 becomes 3 (011). The work is done unsigned, which keeps the shifts
// well defined when the top bit is set.
int Huffman16::reverseBits(int bits, int length)
{
    if (length <= 0)
        return 0;
    if (length > 32)
        length = 32;
    const std::uint32_t in = static_cast<std::uint32_t>(bits);
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i)
    {
        if ((in >> i) & 1u)
            out |= 1u << (length - 1 - i);
    }
    return static_cast<int>(out);
}

// Needs the levels and parent links from updateDepth. A leaf reached by first, then second, sits
// at level 2 and gets code 2.
int Huffman16::getHuffmanCode(HuffmanNode16* leaf)
{
    // Walking up, the branch into a node at level l is bit l - 1 of the code.
    std::uint32_t code = 0;
    for (const HuffmanNode16* node = leaf; node->m_parent != nullptr; node = node->m_parent)
    {
        const int bit = node->m_level - 1;
        if (node->m_parent->m_second == node && bit >= 0 && bit < 32)
            code |= 1u << bit;
    }
    return static_cast<int>(code);
}

void Huffman16::assignNonCanonicalCodes(HuffmanNode16* root)
{
    Array<HuffmanNode16*> leaves;
    getLeafNodes(root, leaves);
    for (int i = 0; i < leaves.size(); ++i)
        leaves[i]->m_code = getHuffmanCode(leaves[i]);
}

// Makes one slot for each 16-bit value, null where the value has no code. If a header lists a
// value twice, the later leaf wins.
void Huffman16::getLinearTableByValue(const Array<HuffmanNode16*>& leaves, Array<HuffmanNode16*>& table)
{
    table.clear();
    table.resize(s_valueCount, nullptr);
    for (int i = 0; i < leaves.size(); ++i)
        table[leaves[i]->m_value & 0xFFFF] = leaves[i];
}

void Huffman16::getLinearTableByCode(const Array<HuffmanNode16*>& leaves, Array<HuffmanNode16*>& table)
{
    table.clear();
    table.resize(s_valueCount, nullptr);
    for (int i = 0; i < leaves.size(); ++i)
    {
        const int code = leaves[i]->m_code;
        // Longer codes may lie outside the table and are left out; a 32-bit code with its top bit
        // set shows up as negative.
        if (code >= 0 && code < s_valueCount)
            table[code] = leaves[i];
    }
}

// Counts runs of equal length, which is the number of distinct lengths only when the leaves are
// sorted: 1, 2, 1 gives 3.
int Huffman16::getUniqueLeafLevelCount(const Array<HuffmanNode16*>& leaves)
{
    int changes = 0;
    for (int i = 0; i < leaves.size(); ++i)
    {
        if (i == 0 || leaves[i]->m_level != leaves[i - 1]->m_level)
            ++changes;
    }
    return changes;
}

void Huffman16::checkTree(HuffmanNode16* node)
{
    if (node == nullptr)
        return;
    checkTree(node->m_first);
    checkTree(node->m_second);
}

// -- debug dumps -------------------------------------------------------------

void Huffman16::getBitString(int bits, int length, char* text)
{
    // Writes length digits and a terminator, so text needs length + 1 chars. The highest bit comes
    // first, which puts the last bit sent in front: code 3 at length 3 prints as 011.
    const std::uint32_t in = static_cast<std::uint32_t>(bits);
    int n = 0;
    for (int i = length - 1; i >= 0; --i)
        text[n++] = (i < 32 && ((in >> i) & 1u) != 0) ? '1' : '0';
    text[n] = 0;
}

void Huffman16::printCodes(const Array<HuffmanNode16*>& leaves)
{
    char text[s_maxCodeLength + 1];
    for (int i = 0; i < leaves.size(); ++i)
    {
        const HuffmanNode16* leaf = leaves[i];
        if (leaf == nullptr)
            continue;
        // Clamped to what the buffer holds, 32 digits and the terminator.
        const int length = leaf->m_level < 0 ? 0 : (leaf->m_level > s_maxCodeLength ? s_maxCodeLength : leaf->m_level);
        getBitString(leaf->m_code, length, text);
        Debug::printf("value=0x%4x | count=%d | level=%d | code=%8s\n", leaf->m_value, leaf->m_count,
                      leaf->m_level, text);
    }
}

void Huffman16::printTree(HuffmanNode16* node)
{
    if (node == nullptr)
        return;
    for (int i = 0; i < 4 * node->m_level; ++i)
        Debug::printf(" ");
    // Starts out empty because inner nodes have no code to show.
    char text[s_maxCodeLength + 1] = {0};
    if (node->m_value != -1)
    {
        const int length = node->m_level < 0 ? 0 : (node->m_level > s_maxCodeLength ? s_maxCodeLength : node->m_level);
        getBitString(node->m_code, length, text);
    }
    Debug::printf("0x%x, count %d (code=%s)\n", node->m_value, node->m_count, text);
    printTree(node->m_first);
    printTree(node->m_second);
}

} // namespace lang
