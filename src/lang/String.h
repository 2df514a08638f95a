#ifndef LANG_STRING_H
#define LANG_STRING_H

#include "lang/Array.h"

namespace lang
{

class Converter;

/**
 * Byte string holding UTF-8 text, always zero-terminated, with value
 * semantics (copies never share storage). Lengths, positions and counts are
 * byte counts.
 *
 * Text of up to 15 bytes lives inside the object; longer text lives in one
 * heap block of capacity + 1 bytes. Growth to n bytes gives capacity n when
 * n >= capacity * 3/2 (integer halving), else capacity * 3/2; the capacity
 * never shrinks (erasing or assigning shorter text keeps the block).
 *
 * Positions, offsets and caller buffers are not checked: callers keep them
 * in range. A count of ALL always reaches the end of the source.
 *
 * Character classes (trim, case mapping, scanString) are fixed ASCII
 * classes; bytes 0x80-0xFF belong to no class and pass through unchanged.
 */
class String
{
public:
    /** A count that always reaches the end of the source. */
    static const unsigned int ALL = 0xFFFFFFFFu;

    /** Empty string. */
    String();

    /** Copies zero-terminated text; null gives the empty string. */
    String(const char* text);

    /** Copies count bytes (which may include zero bytes). */
    String(const char* text, int count);

    String(const String& other);

    ~String();

    /** Same as assign(other, 0, ALL); self-assignment leaves the string unchanged. */
    String& operator=(const String& other);

    /** Copies zero-terminated text; null gives the empty string. */
    String& operator=(const char* text);

    // ---- in-place modification (each returns the string itself)

    /**
     * Sets the content to count bytes of text. A pointer into the string's
     * own text is handled as assign(*this, offset, count).
     */
    String& assign(const char* text, unsigned int count);

    /** Sets the content to a substring of another string (count clipped to what follows offset). */
    String& assign(const String& other, int offset = 0, unsigned int count = ALL);

    /** Sets the content to n copies of one byte. */
    String& assign(int n, char c);

    /** Appends count bytes of text. */
    String& append(const char* text, unsigned int count);

    /** Appends zero-terminated text; null appends nothing. */
    String& append(const char* text);

    /** Appends a substring of another string (count clipped as for assign). */
    String& append(const String& other, int offset = 0, unsigned int count = ALL);

    /** Appends n copies of one byte. */
    String& append(int n, char c);

    String& operator+=(const String& other)     {return append(other);}
    String& operator+=(const char* text)        {return append(text);}
    String& operator+=(char c)                  {return append(1, c);}

    /** Removes count bytes at a position (clipped to the end); keeps the capacity. */
    String& erase(int pos, unsigned int count = ALL);

    // ---- queries

    /** First position at or after start where other occurs; -1 when none or when other is empty. */
    int indexOf(const String& other, int start = 0) const;

    /** First position at or after start of the byte, or -1. */
    int indexOf(char c, int start = 0) const;

    /**
     * Last position at or before start where other occurs, or -1. An empty
     * other string matches at once (at start, or at length when start is
     * beyond it).
     */
    int lastIndexOf(const String& other, int start = 0x7FFFFFFF) const;

    /** Last position at or before start of the byte, or -1. */
    int lastIndexOf(char c, int start = 0x7FFFFFFF) const;

    /** Whether count bytes at pos equal count bytes of other at offset. */
    bool regionMatches(int pos, const String& other, int offset, int count) const;

    /** Whether the text begins with other; false when either is empty. */
    bool startsWith(const String& other) const;

    /** Whether the text ends with other; true when other is empty. */
    bool endsWith(const String& other) const;

    /** Copies the text into buf (at most size - 1 bytes), always terminated when size > 0. */
    void get(char* buf, int size) const;

    /** Copies the bytes [begin, end) into dest, without a terminator; nothing when begin >= end. */
    void getChars(int begin, int end, char* dest) const;

    /** Byte-wise order: unsigned bytes over the shorter length, then the shorter first. */
    int compareTo(const String& other) const;

    int length() const                          {return m_len;}
    int capacity() const                        {return m_cap;}
    bool isEmpty() const                        {return m_len == 0;}
    const char* c_str() const                   {return m_cap > INLINE_CAPACITY ? m_ptr : m_buf;}
    char charAt(int index) const                {return c_str()[index];}
    char operator[](int index) const            {return c_str()[index];}

    /** Equal length and equal bytes. */
    bool operator==(const String& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const String& other) const  {return !(*this == other);}
    bool operator!=(const char* text) const     {return !(*this == text);}
    bool operator<(const String& other) const   {return compareTo(other) < 0;}

    // ---- derived strings

    /** Substring [begin, end). */
    String substring(int begin, int end) const;

    /** Substring from begin to the end. */
    String substring(int begin) const;

    /** Every byte equal to from replaced by to. */
    String replace(char from, char to) const;

    /** a-z mapped to A-Z; every other byte unchanged. */
    String toUpperCase() const;

    /** A-Z mapped to a-z; every other byte unchanged. */
    String toLowerCase() const;

    /** Without leading and trailing ASCII whitespace. */
    String trim() const;

    /**
     * The pieces between occurrences of the separator; always at least one
     * (empty text gives one empty piece, an empty separator the whole text).
     */
    Array<String> split(const String& separator) const;

    // ---- scanning

    /**
     * Copies the next whitespace-delimited token of text into buf (at most
     * size - 1 bytes, terminated). When end is given it is set just after the
     * whole token, even when the copy was cut. Returns the bytes copied.
     */
    static int scanString(const char* text, char* buf, int size, const char** end);

    /**
     * Scans a decimal number; reports where it ended and an error code (0,
     * 623 or 648) through the optional pointers. Defined in StringScan.cpp.
     */
    static double scanDouble(const char* text, const char** end = nullptr, int* err = nullptr);

    // ---- conversions to and from other encodings (defined in StringConversions.cpp)

    /** Decodes count bytes in the converter's encoding into UTF-8; undecodable bytes are dropped. */
    String(const void* data, int count, const Converter& decoder);

    /** Decodes zero-terminated UTF-16 units in the machine's byte order. */
    static String fromUTF16(const short* text);

    /** Encodes the text with the converter into buf (no terminator); returns the full encoded byte count. */
    int getBytes(void* buf, int size, Converter& encoder) const;

    /** Converts into UTF-16 units in the machine's byte order, terminated; returns the units written. */
    int getUTF16(short* buf, int count) const;

private:
    static const int INLINE_CAPACITY = 15;

    union
    {
        char m_buf[INLINE_CAPACITY + 1];
        char* m_ptr;
    };
    int m_len;
    int m_cap;

    char* buffer()                              {return m_cap > INLINE_CAPACITY ? m_ptr : m_buf;}

    /** Makes room for n text bytes by the growth rule; keeps the current text. */
    void reserve(int n);
};

/** Concatenation. */
String operator+(const String& a, const String& b);

/** Concatenation with C text; null appends nothing. */
String operator+(const String& a, const char* b);

/** Concatenation of C text (null gives nothing) and a string. */
String operator+(const char* a, const String& b);

} // namespace lang

#endif // LANG_STRING_H
