#ifndef LANG_HUFFMAN16_H
#define LANG_HUFFMAN16_H

#include "lang/Array.h"

namespace lang
{

/**
 * Canonical Huffman coder of unsigned 16-bit values (the compressed body of
 * NTX textures).
 *
 * Stream layout, all fields little-endian:
 *
 *     1 byte    L, the number of code lengths that occur
 *     3 x L     per length, ascending: the length (1 byte), its symbol count (2 bytes)
 *     2 x N     the N symbols, by length, ascending by value within a length
 *     4 bytes   B, the number of code bits that follow (signed)
 *     B bits    stream bit i is bit (i mod 8) of byte (i div 8)
 *
 * Codes are assigned as in DEFLATE: codes of one length are consecutive in
 * ascending symbol order, shorter codes come first, and each code is sent
 * most significant bit first. A stream of one distinct symbol gives it
 * length 1 (code 0).
 *
 * Decoding is fed data from files: a stream that is truncated, whose header
 * does not describe a prefix code of at most 32-bit codes and 65,536
 * symbols, whose bits lead to no symbol, or that does not fill the caller's
 * buffer exactly, throws Exception and leaves no tree installed; nothing is
 * read or written out of bounds. Bytes after the code bits are ignored.
 *
 * One object holds one code tree at a time and is used by one thread at a
 * time.
 */
class Huffman16
{
public:
    /** One node of a code tree. */
    class HuffmanNode16
    {
    public:
        /** Child reached by a 0 bit; null in a leaf. */
        HuffmanNode16* m_first;
        /** Child reached by a 1 bit; null in a leaf. */
        HuffmanNode16* m_second;
        /** Null at the root. */
        HuffmanNode16* m_parent;
        /** The symbol of a leaf, -1 in an inner node. */
        int m_value;
        /** The leaf's code in sending order (bit 0 is sent first); -1 until assigned. */
        int m_code;
        /** Occurrences (the weight) while a tree is built from values. */
        int m_count;
        /** Depth below the root; for a leaf, its code length in bits. */
        int m_level;
        /** level * 65536 + value, set just before the leaves are sorted. */
        int m_sortKey;
        /** True once the node can no longer be chosen for merging. */
        bool m_taken;

        /** An inner node without links: value -1, code -1, count 0, level 0, taken. */
        HuffmanNode16();

        /**
         * The parent of two merged nodes: count the sum of theirs, not taken.
         * Both children get it as parent, become taken and move, with their
         * subtrees, one level deeper.
         */
        HuffmanNode16(HuffmanNode16* first, HuffmanNode16* second);
    };

    /** Orders node pointers by ascending sort key (by level, then by value). */
    class HuffmanNodeSorter16
    {
    public:
        bool operator()(const HuffmanNode16* a, const HuffmanNode16* b) const
        {
            return a->m_sortKey < b->m_sortKey;
        }
    };

    Huffman16();
    ~Huffman16();

    Huffman16(const Huffman16&) = delete;
    Huffman16& operator=(const Huffman16&) = delete;

    /**
     * Empties out and writes the whole stream for the values. Returns false
     * only when a value has no code. Throws Exception when the stream cannot
     * describe the values: a code longer than 32 bits, or more than 2^31 - 1
     * code bits.
     */
    bool compress(const unsigned short* values, int count, Array<unsigned char>* out);

    /** Decodes a whole stream into exactly outCount values (see the class comment for failures). */
    void decompress(const unsigned char* data, int size, unsigned short* out, int outCount);

    /** Decodes a whole stream; out is emptied first and receives every decoded value. */
    void decompress(const unsigned char* data, int size, Array<unsigned short>* out);

    /** Builds the canonical code for the values and installs it as the current tree. */
    void buildTree(const unsigned short* values, int count);

    /**
     * Merges the candidates of a table (non-null, not taken) until one is
     * left and returns it, or null when there was none. Each step merges the
     * two candidates of smallest count, the earlier table position first
     * among equal counts, and puts their parent at the first one's position.
     * Merged nodes are owned by this object.
     */
    HuffmanNode16* buildTree(HuffmanNode16** nodes, int count);

    /** Empties out and writes the header of the current leaves. */
    void writeTree(Array<unsigned char>* out);

    /** Reads a header, installs its tree and returns the header's length in bytes. */
    int readTree(const unsigned char* data, int size);

    /**
     * Appends the packed code bits of the values. False, with nothing
     * appended, when a value has no leaf in the current tree.
     */
    bool encode(const unsigned short* values, int count, Array<unsigned char>* out);

    /**
     * Walks the current tree over stream bits startBit to bitCount - 1 of data
     * (which holds at least (bitCount + 7) / 8 bytes), writing one value per
     * leaf reached; bits after the last complete code give nothing. Throws
     * Exception when a bit leads to no node or more than outCount values
     * would be written.
     */
    void decode(const unsigned char* data, int bitCount, unsigned short* out, int outCount, int startBit);

    /** The same, appending the values to out. */
    void decode(const unsigned char* data, int bitCount, Array<unsigned short>* out, int startBit);

    /**
     * Sets the sort keys, sorts the leaves by level and value, recounts the
     * level counts and assigns the canonical codes. Throws Exception when a
     * level lies outside 0 to 32 or the levels do not form a prefix code.
     */
    void assignCodes(Array<HuffmanNode16*>& leaves);

    /** Deletes the built nodes, last first, and clears the root. */
    void deleteTree();

    /** The current root, or null. */
    HuffmanNode16* root() const                           {return m_root;}

    /** The current leaves (in canonical order once a tree is installed). */
    const Array<HuffmanNode16*>& leaves() const           {return m_leaves;}

    /** Entry n: the number of leaves at level n. */
    const Array<int>& levelCounts() const                 {return m_levelCounts;}

    /**
     * Position of the candidate to merge next: the smallest count among the
     * non-null, not taken entries, the first found among equals; -1 when
     * none is left.
     */
    static int findMinCountNode(HuffmanNode16** nodes, int count);

    /** Adds 1 to the level of the node and of every node below it. */
    static void increaseLevel(HuffmanNode16* node);

    /** Sets levels from depth downward and the parent links of the children. */
    static void updateDepth(HuffmanNode16* node, int depth);

    /** Height of the subtree (a leaf has 1, null 0). */
    static int getDepth(HuffmanNode16* node);

    /** Empties leaves, then collects the leaves below node, first child's subtree first. */
    static void getLeafNodes(HuffmanNode16* node, Array<HuffmanNode16*>& leaves);

    /** Counts the leaves per level into counts; returns the number of non-empty levels. */
    static int getLevelCounts(Array<HuffmanNode16*>& leaves, Array<int>& counts);

    /** The low length bits of bits in reverse order; 0 for a length of 0 or less. */
    static int reverseBits(int bits, int length);

    /** The code of a leaf's own path (1 for each second-child branch), in sending order. */
    static int getHuffmanCode(HuffmanNode16* leaf);

    /** Gives every leaf below root its path code. */
    static void assignNonCanonicalCodes(HuffmanNode16* root);

    /** Sizes table to 65,536 null entries and stores each leaf at its value. */
    static void getLinearTableByValue(const Array<HuffmanNode16*>& leaves, Array<HuffmanNode16*>& table);

    /** The same keyed by code; leaves whose code is not below 65,536 are left out. */
    static void getLinearTableByCode(const Array<HuffmanNode16*>& leaves, Array<HuffmanNode16*>& table);

    /** The number of distinct levels of a sorted leaf list. */
    static int getUniqueLeafLevelCount(const Array<HuffmanNode16*>& leaves);

    /** Walks a tree; checks nothing. */
    static void checkTree(HuffmanNode16* node);

    /** Writes the low length bits as '1'/'0', highest first, and a terminator (length + 1 bytes). */
    static void getBitString(int bits, int length, char* text);

    /** Debug dump of a leaf list. */
    static void printCodes(const Array<HuffmanNode16*>& leaves);

    /** Debug dump of a tree. */
    static void printTree(HuffmanNode16* node);

private:
    /** Canonical order once a tree exists; the value table while one is built from values. */
    Array<HuffmanNode16*> m_leaves;
    HuffmanNode16* m_root;
    Array<int> m_levelCounts;
    /** 65,536 entries by value, built when encoding. */
    Array<HuffmanNode16*> m_byValue;
    /** The nodes of a tree read from a stream: leaves, root, inner nodes. */
    Array<HuffmanNode16> m_nodeStore;
    /** Nodes allocated while a tree is built from values, each owned. */
    Array<HuffmanNode16*> m_builtNodes;
    /** Per pattern of the next m_lookupBits code bits: the node reached and its packed form (see walkBits). */
    Array<HuffmanNode16*> m_lookup;
    Array<unsigned int> m_lookupEntries;
    int m_lookupBits;

    static void getLeafNodesR(HuffmanNode16* node, Array<HuffmanNode16*>& leaves);
    void fitLevelCounts();
    int readHeader(const unsigned char* data, int size);
    void dropTree();
    void buildLookup(HuffmanNode16* root);
    void decompressInto(const unsigned char* data, int size, unsigned short* out, int outCount);
    int readStream(const unsigned char* data, int size, int* bitCount);
};

} // lang

#endif // LANG_HUFFMAN16_H
