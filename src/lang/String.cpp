/*
 * Stores and edits zero-terminated byte text, inside the object up to 15 bytes and in a heap block
 * beyond that. m_cap alone tells which union member is live, and reserve is where a string moves
 * from one to the other. Methods that add text clip or check the length, call reserve, fetch
 * buffer() afterwards because the storage may have moved, and then write the bytes, m_len and the
 * terminator. Derived strings are built by filling or editing a separate String, so the source
 * stays unchanged.
 */
#include "lang/String.h"
#include "lang/Character.h"
#include <cstdint>
#include <cstring>
#include <new>

namespace lang
{

namespace
{

/** The smaller of a byte count and a request, compared as unsigned numbers. */
unsigned int clipCount(int available, unsigned int count)
{
    // An offset past the end makes available negative; cast directly it would become a huge count,
    // so it is taken as 0.
    const unsigned int avail = available > 0 ? static_cast<unsigned int>(available) : 0u;
    return count < avail ? count : avail;
}

/**
 * A text length as an int. A length that an int cannot hold is a request no
 * allocation can serve, reported as the allocator reports exhaustion.
 */
int checkedLength(std::int64_t n)
{
    // Callers pass an unsigned count or a sum formed in 64 bits, so 2147483647 + 1 arrives here as
    // 2147483648 instead of wrapping to a negative int.
    if (n > INT32_MAX)
        throw std::bad_alloc();
    return static_cast<int>(n);
}

/** Whether p points into [begin, begin + n) (compared as addresses). */
bool pointsInto(const char* p, const char* begin, int n)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(begin);
    // The range is half-open and empty for n = 0, so the caller's n decides whether the terminator
    // counts as inside.
    return a >= b && a < b + static_cast<std::uintptr_t>(n);
}

} // namespace

const unsigned int String::ALL;
const int String::INLINE_CAPACITY;

String::String() :
    m_len(0),
    m_cap(INLINE_CAPACITY)
{
    m_buf[0] = 0;
}

String::String(const char* text) :
    m_len(0),
    m_cap(INLINE_CAPACITY)
{
    // The empty text must be valid before assign runs, because reserve copies m_len + 1 bytes of
    // the current content.
    m_buf[0] = 0;
    if (text != nullptr)
        assign(text, static_cast<unsigned int>(strlen(text)));
}

String::String(const char* text, int count) :
    m_len(0),
    m_cap(INLINE_CAPACITY)
{
    m_buf[0] = 0;
    if (text != nullptr && count > 0)
        assign(text, static_cast<unsigned int>(count));
}

String::String(const String& other) :
    m_len(0),
    m_cap(INLINE_CAPACITY)
{
    m_buf[0] = 0;
    assign(other, 0, ALL);
}

String::~String()
{
    // m_ptr shares its bytes with the inline text, so it is a pointer to delete only when the
    // capacity exceeds 15.
    if (m_cap > INLINE_CAPACITY)
        delete[] m_ptr;
}

String& String::operator=(const String& other)
{
    return assign(other, 0, ALL);
}

String& String::operator=(const char* text)
{
    if (text == nullptr)
        return assign("", 0u);
    return assign(text, static_cast<unsigned int>(strlen(text)));
}

void String::reserve(int n)
{
    if (n <= m_cap)
        return;

    // Grow by at least half the capacity, or straight to n when that is more.
    std::int64_t cap = static_cast<std::int64_t>(m_cap) + m_cap / 2;
    // From capacity 15 the grown size is 15 + 7 = 22: a request for 16 gets 22, a request for 40
    // gets 40.
    if (n >= cap)
        cap = n;
    if (cap > INT32_MAX)
        cap = INT32_MAX;

    // The text is copied before m_ptr is stored, since writing m_ptr first would overwrite the
    // inline bytes. If new throws, the string is still unchanged.
    char* block = new char[static_cast<std::size_t>(cap) + 1];
    memcpy(block, c_str(), static_cast<std::size_t>(m_len) + 1);
    if (m_cap > INLINE_CAPACITY)
        delete[] m_ptr;
    m_ptr = block;
    m_cap = static_cast<int>(cap);
}

String& String::assign(const char* text, unsigned int count)
{
    const char* own = c_str();
    // Own text is cut in place instead: reserve could free the block that text points into, and
    // memcpy does not allow overlap.
    if (pointsInto(text, own, m_len))
        return assign(*this, static_cast<int>(text - own), count);

    reserve(checkedLength(count));
    char* buf = buffer();
    if (count > 0)
        memcpy(buf, text, count);
    m_len = static_cast<int>(count);
    buf[m_len] = 0;
    return *this;
}

String& String::assign(const String& other, int offset, unsigned int count)
{
    count = clipCount(other.m_len - offset, count);

    // For "abcdef" with offset 2 and count 3, erasing from 5 leaves "abcde" and erasing the first
    // 2 leaves "cde". Cutting the head first would shift the position of the tail.
    if (&other == this)
    {
        // Cut in place: first the tail after the substring, then its head;
        // the storage stays where it is.
        erase(offset + static_cast<int>(count), ALL);
        erase(0, static_cast<unsigned int>(offset));
        return *this;
    }

    reserve(static_cast<int>(count));
    char* buf = buffer();
    memcpy(buf, other.c_str() + offset, count);
    m_len = static_cast<int>(count);
    buf[m_len] = 0;
    return *this;
}

String& String::assign(int n, char c)
{
    if (n < 0)
        n = 0;
    reserve(n);
    char* buf = buffer();
    memset(buf, c, static_cast<std::size_t>(n));
    m_len = n;
    buf[m_len] = 0;
    return *this;
}

String& String::append(const char* text, unsigned int count)
{
    if (count == 0)
        return *this;

    // Text from this string's own storage must survive the growth, which
    // frees the old block: remember it as an offset.
    const char* own = c_str();
    // The whole storage counts here, terminator and spare bytes included, because growth frees all
    // of it.
    const bool self = pointsInto(text, own, m_cap + 1);
    const std::ptrdiff_t offset = self ? text - own : 0;

    reserve(checkedLength(static_cast<std::int64_t>(m_len) + count));
    char* buf = buffer();
    // The source may run into the bytes being written, hence memmove. Appending 2 bytes from
    // offset 1 of "abc" itself gives "abcbc".
    memmove(buf + m_len, self ? buf + offset : text, count);
    m_len += static_cast<int>(count);
    buf[m_len] = 0;
    return *this;
}

String& String::append(const char* text)
{
    if (text == nullptr)
        return *this;
    return append(text, static_cast<unsigned int>(strlen(text)));
}

String& String::append(const String& other, int offset, unsigned int count)
{
    count = clipCount(other.m_len - offset, count);
    if (count == 0)
        return *this;
    // When other is this string, the pointer overload recognises its own storage and keeps the
    // source valid across growth.
    return append(other.c_str() + offset, count);
}

String& String::append(int n, char c)
{
    if (n <= 0)
        return *this;
    reserve(checkedLength(static_cast<std::int64_t>(m_len) + n));
    char* buf = buffer();
    memset(buf + m_len, c, static_cast<std::size_t>(n));
    m_len += n;
    buf[m_len] = 0;
    return *this;
}

String& String::erase(int pos, unsigned int count)
{
    count = clipCount(m_len - pos, count);
    if (count == 0)
        return *this;
    char* buf = buffer();
    // Erasing 2 bytes at 1 from "abcdef" leaves a tail of 6 - 1 - 2 = 3, so "def" moves down to
    // position 1 and the result is "adef".
    const int tail = m_len - pos - static_cast<int>(count);
    memmove(buf + pos, buf + pos + count, static_cast<std::size_t>(tail));
    m_len -= static_cast<int>(count);
    buf[m_len] = 0;
    return *this;
}

int String::indexOf(const String& other, int start) const
{
    const int olen = other.m_len;
    if (m_len == 0 || olen == 0)
        return -1;
    if (start < 0)
        start = 0;
    const char* text = c_str();
    const char* key = other.c_str();
    // m_len - olen is the last position where other still fits; when other is longer it is
    // negative and the loop does not run.
    for (int p = start; p <= m_len - olen; ++p)
    {
        if (memcmp(text + p, key, static_cast<std::size_t>(olen)) == 0)
            return p;
    }
    return -1;
}

int String::indexOf(char c, int start) const
{
    if (start < 0)
        start = 0;
    const char* text = c_str();
    for (int p = start; p < m_len; ++p)
    {
        if (text[p] == c)
            return p;
    }
    return -1;
}

int String::lastIndexOf(const String& other, int start) const
{
    const int olen = other.m_len;
    int p = start;
    // The default start is the largest int, so the sum is formed in 64 bits. With length 10 and
    // olen 3 the search then begins at 7.
    if (static_cast<std::int64_t>(start) + olen > m_len)
        p = m_len - olen;
    const char* text = c_str();
    const char* key = other.c_str();
    for (; p >= 0; --p)
    {
        if (memcmp(text + p, key, static_cast<std::size_t>(olen)) == 0)
            return p;
    }
    return -1;
}

int String::lastIndexOf(char c, int start) const
{
    // For an empty string this gives -1, which skips the loop.
    if (start >= m_len)
        start = m_len - 1;
    const char* text = c_str();
    for (int p = start; p >= 0; --p)
    {
        if (text[p] == c)
            return p;
    }
    return -1;
}

bool String::regionMatches(int pos, const String& other, int offset, int count) const
{
    if (offset < 0 || pos < 0)
        return false;
    if (static_cast<std::int64_t>(pos) + count > m_len)
        return false;
    if (static_cast<std::int64_t>(offset) + count > other.m_len)
        return false;
    // A count of zero or less matches once the range tests pass, and a negative one never reaches
    // the cast to size_t.
    if (count <= 0)
        return true;
    return memcmp(c_str() + pos, other.c_str() + offset, static_cast<std::size_t>(count)) == 0;
}

bool String::startsWith(const String& other) const
{
    // Compared over the whole length, so texts with zero bytes compare right.
    const int olen = other.m_len;
    if (m_len == 0 || olen == 0 || olen > m_len)
        return false;
    return memcmp(c_str(), other.c_str(), static_cast<std::size_t>(olen)) == 0;
}

bool String::endsWith(const String& other) const
{
    const int olen = other.m_len;
    // Must come before the comparison, which would otherwise start in front of the text.
    if (olen > m_len)
        return false;
    return memcmp(c_str() + (m_len - olen), other.c_str(), static_cast<std::size_t>(olen)) == 0;
}

void String::get(char* buf, int size) const
{
    if (size <= 0)
        return;
    // One byte of size is kept for the terminator: 10 bytes of text with size 4 copy 3.
    const int n = m_len < size - 1 ? m_len : size - 1;
    memcpy(buf, c_str(), static_cast<std::size_t>(n));
    buf[n] = 0;
}

void String::getChars(int begin, int end, char* dest) const
{
    if (begin >= end)
        return;
    memcpy(dest, c_str() + begin, static_cast<std::size_t>(end - begin));
}

int String::compareTo(const String& other) const
{
    const int n = m_len < other.m_len ? m_len : other.m_len;
    const int c = memcmp(c_str(), other.c_str(), static_cast<std::size_t>(n));
    // Only the sign of memcmp's result is defined, so it is reduced to -1 or 1. "ab" and "abc" tie
    // over 2 bytes and the lengths decide, giving -1.
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (m_len == other.m_len)
        return 0;
    return m_len < other.m_len ? -1 : 1;
}

bool String::operator==(const String& other) const
{
    // The length test comes first so that memcmp stays within both texts.
    return m_len == other.m_len && memcmp(c_str(), other.c_str(), static_cast<std::size_t>(m_len)) == 0;
}

bool String::operator==(const char* text) const
{
    const std::size_t n = text != nullptr ? strlen(text) : 0;
    // Null equals the empty string. A string with a zero byte inside never equals C text, because
    // strlen stops at the first zero.
    return n == static_cast<std::size_t>(m_len) && memcmp(c_str(), text != nullptr ? text : "", n) == 0;
}

String String::substring(int begin, int end) const
{
    String s;
    // Without this test a negative difference would turn into a very large unsigned count and take
    // the rest of the text.
    if (begin < end)
        s.assign(*this, begin, static_cast<unsigned int>(end - begin));
    return s;
}

String String::substring(int begin) const
{
    String s;
    s.assign(*this, begin, ALL);
    return s;
}

String String::replace(char from, char to) const
{
    String s(*this);
    char* buf = s.buffer();
    for (int i = 0; i < s.m_len; ++i)
    {
        if (buf[i] == from)
            buf[i] = to;
    }
    return s;
}

String String::toUpperCase() const
{
    String s(*this);
    char* buf = s.buffer();
    // The cast to unsigned char keeps bytes from 0x80 up from arriving as negative numbers where
    // char is signed.
    for (int i = 0; i < s.m_len; ++i)
        buf[i] = static_cast<char>(Character::toUpperCase(static_cast<unsigned char>(buf[i])));
    return s;
}

String String::toLowerCase() const
{
    String s(*this);
    char* buf = s.buffer();
    for (int i = 0; i < s.m_len; ++i)
        buf[i] = static_cast<char>(Character::toLowerCase(static_cast<unsigned char>(buf[i])));
    return s;
}

String String::trim() const
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(c_str());
    int begin = 0;
    while (begin < m_len && Character::isWhitespace(text[begin]))
        ++begin;
    // Only whitespace, or nothing at all. Past this point text[begin] is a non-whitespace byte, so
    // the backward scan stops after it: "  ab " gives begin 2 and end 4.
    if (begin == m_len)
        return String();
    int end = m_len;
    while (end > begin && Character::isWhitespace(text[end - 1]))
        --end;
    return substring(begin, end);
}

Array<String> String::split(const String& separator) const
{
    Array<String> pieces;
    int a = 0;
    // "a,,b" split at "," finds 1 and then 2, giving "a" and an empty piece, with "b" left over.
    // An empty separator is never found by indexOf, so the loop cannot stall on it.
    for (int b = indexOf(separator, a); b >= 0; b = indexOf(separator, a))
    {
        pieces.add(substring(a, b));
        a = b + separator.m_len;
    }
    // The rest is added even when it is empty, so "a," gives "a" and an empty piece.
    pieces.add(substring(a, m_len));
    return pieces;
}

int String::scanString(const char* text, char* buf, int size, const char** end)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0 && Character::isWhitespace(*p))
        ++p;
    const unsigned char* token = p;
    while (*p != 0 && !Character::isWhitespace(*p))
        ++p;
    // Set before the size test, so a caller can step over a token with size 0.
    if (end != nullptr)
        *end = reinterpret_cast<const char*>(p);

    if (size <= 0)
        return 0;
    const std::ptrdiff_t length = p - token;
    // A token exactly as long as size is cut too, since the terminator needs a byte: 4 bytes with
    // size 4 copy 3.
    const int n = length >= size ? size - 1 : static_cast<int>(length);
    memcpy(buf, token, static_cast<std::size_t>(n));
    buf[n] = 0;
    return n;
}

String operator+(const String& a, const String& b)
{
    String s(a);
    s.append(b);
    return s;
}

String operator+(const String& a, const char* b)
{
    String s(a);
    s.append(b);
    return s;
}

String operator+(const char* a, const String& b)
{
    // The constructor turns null into empty text, so a needs no test here.
    String s(a);
    s.append(b);
    return s;
}

} // namespace lang
