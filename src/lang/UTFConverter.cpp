/*
 * Converts one character at a time between encoded bytes and an integer code point. The
 * constructor settles the byte order once, and decode and encode then switch on the stored
 * encoding and pass the work to the file-local helpers, giving them the byte order as a flag. A
 * helper first checks the bytes at hand, then reads or writes, and reports the bytes used or
 * written through a count. On failure that count tells why or is 0, and the code point or the
 * output buffer is left untouched. The converter keeps no state between calls, so the caller
 * advances its own pointer by the count.
 */
#include "lang/UTFConverter.h"
#include "lang/ByteOrder.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lang
{

namespace
{


// A reversed range counts as empty, so the length checks in the helpers turn it down before a byte
// is touched.
std::ptrdiff_t byteSpan(const void* begin, const void* end)
{
    const std::ptrdiff_t n = static_cast<const unsigned char*>(end) - static_cast<const unsigned char*>(begin);
    return n > 0 ? n : 0;
}

std::uint32_t read16(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? (std::uint32_t(p[0]) << 8) | p[1]
                     : (std::uint32_t(p[1]) << 8) | p[0];
}

// Each byte is widened to 32 unsigned bits before the shift; shifting a promoted int by 24 could
// run into the sign bit.
std::uint32_t read32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]
                     : (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

void write16(unsigned char* p, std::uint32_t unit, bool bigEndian)
{
    const unsigned char hi = static_cast<unsigned char>((unit >> 8) & 0xFF);
    const unsigned char lo = static_cast<unsigned char>(unit & 0xFF);
    p[0] = bigEndian ? hi : lo;
    p[1] = bigEndian ? lo : hi;
}

void write32(unsigned char* p, std::uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
    {
        // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24, so the host's
        // own byte order plays no part.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<unsigned char>((v >> shift) & 0xFF);
    }
}

// Stores the count and returns false, so that a failing helper can do both in one return
// statement.
bool fail(int* count, int value)
{
    *count = value;
    return false;
}

// The lead byte gives the length and the top bits, and each trailing byte adds six more. For E2 82
// AC the lead leaves 2, then 2 << 6 | 0x02 is 0x82, and 0x82 << 6 | 0x2C is 0x20AC.
bool decodeUTF8(const unsigned char* p, std::ptrdiff_t n, int* srcBytes, int* codepoint)
{
    if (n < 1)
        return fail(srcBytes, 0);
    const std::uint32_t lead = p[0];
    if (lead < 0x80)
    {
        *codepoint = static_cast<int>(lead);
        *srcBytes = 1;
        return true;
    }
    int len;
    std::uint32_t cp;
    if ((lead & 0xE0) == 0xC0)
    {
        len = 2;
        cp = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        len = 3;
        cp = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        len = 4;
        cp = lead & 0x07;
    }
    else
    {
        // A continuation byte, or a lead of five or more one bits.
        return fail(srcBytes, 1);
    }
    // Must come before the loop, which reads p[1] to p[len - 1] with no bounds check of its own.
    if (len > n)
        return fail(srcBytes, 1);
    // The trailing bytes are taken for their low six bits without checking
    // their 10xxxxxx pattern.
    for (int i = 1; i < len; ++i)
        cp = (cp << 6) | (p[i] & 0x3Fu);
    *codepoint = static_cast<int>(cp);
    *srcBytes = len;
    return true;
}

// A unit outside D800 to DBFF is a whole character; a high surrogate takes the next unit as its
// lower ten bits. For D83D DE00 this gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600.
bool decodeUTF16(const unsigned char* p, std::ptrdiff_t n, bool bigEndian, int* srcBytes, int* codepoint)
{
    if (n < 2)
        return fail(srcBytes, 0);
    const std::uint32_t w = read16(p, bigEndian);
    if ((w & 0xFC00) != 0xD800)
    {
        // Also a lone low surrogate, which passes through as a code point.
        *codepoint = static_cast<int>(w);
        *srcBytes = 2;
        return true;
    }
    if (n < 4)
        return fail(srcBytes, 2);
    // The second unit is not checked to be a low surrogate.
    const int w2 = static_cast<int>(read16(p + 2, bigEndian));
    *codepoint = 0x10000 + (static_cast<int>(w) - 0xD800) * 1024 + (w2 - 0xDC00);
    *srcBytes = 4;
    return true;
}

bool decodeUTF32(const unsigned char* p, std::ptrdiff_t n, bool bigEndian, int* srcBytes, int* codepoint)
{
    if (n < 4)
        return fail(srcBytes, 0);
    const std::uint32_t v = read32(p, bigEndian);
    // Copies the bits unchanged, without a range check: a value above 0x7FFFFFFF comes out as a
    // negative code point, which encode turns back into the same unsigned value.
    std::memcpy(codepoint, &v, sizeof(v));
    *srcBytes = 4;
    return true;
}

// Picks the shortest form that holds the value, so an over-long sequence accepted by decodeUTF8 is
// not reproduced. 0x20AC takes three bytes: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C, which is E2 82
// AC. Surrogate code points are written like other three-byte values.
bool encodeUTF8(unsigned char* p, std::ptrdiff_t space, int* dstBytes, std::uint32_t cp)
{
    if (cp <= 0x7F)
    {
        if (space < 1)
            return fail(dstBytes, 0);
        p[0] = static_cast<unsigned char>(cp);
        *dstBytes = 1;
        return true;
    }
    if (cp <= 0x7FF)
    {
        if (space < 2)
            return fail(dstBytes, 0);
        p[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        p[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        *dstBytes = 2;
        return true;
    }
    if (cp <= 0xFFFF)
    {
        if (space < 3)
            return fail(dstBytes, 0);
        p[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        p[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        p[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        *dstBytes = 3;
        return true;
    }
    // Four bytes carry 3 + 18 = 21 bits, hence this limit, which lies above Unicode's last code
    // point 0x10FFFF.
    if (cp <= 0x1FFFFF)
    {
        if (space < 4)
            return fail(dstBytes, 0);
        p[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        p[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        p[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        p[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        *dstBytes = 4;
        return true;
    }
    return fail(dstBytes, 0);
}

bool encodeUTF16(unsigned char* p, std::ptrdiff_t space, bool bigEndian, int* dstBytes, std::uint32_t cp)
{
    if (cp < 0x10000)
    {
        if (space < 2)
            return fail(dstBytes, 0);
        write16(p, cp, bigEndian);
        *dstBytes = 2;
        return true;
    }
    if (space < 4)
        return fail(dstBytes, 0);
    // Values above 0x10FFFF are not rejected; each unit keeps its low 16 bits.
    write16(p, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
    // The low ten bits need no subtraction, because 0x10000 is a multiple of 0x400. 0x1F600 gives
    // D83D from 0xF600 >> 10 = 0x3D, and DE00 from the low bits 0x200.
    write16(p + 2, 0xDC00 + (cp & 0x3FF), bigEndian);
    *dstBytes = 4;
    return true;
}

bool encodeUTF32(unsigned char* p, std::ptrdiff_t space, bool bigEndian, int* dstBytes, std::uint32_t cp)
{
    if (space < 4)
        return fail(dstBytes, 0);
    write32(p, cp, bigEndian);
    *dstBytes = 4;
    return true;
}

} // namespace

UTFConverter::UTFConverter(EncodingType encoding) :
    m_encoding(encoding)
{
    // decode and encode have no case for plain UTF16 or UTF32, so both must be replaced by a
    // definite byte order here.
    if (encoding == UTF16)
        m_encoding = isLittleEndianMachine() ? UTF16_LE : UTF16_BE;
    else if (encoding == UTF32)
        m_encoding = isLittleEndianMachine() ? UTF32_LE : UTF32_BE;
}

UTFConverter::~UTFConverter()
{
}

UTFConverter::EncodingType UTFConverter::encoding() const
{
    return static_cast<EncodingType>(m_encoding);
}

// Reads one character at begin. Both output pointers are written without a null check; codepoint
// is set only on success.
bool UTFConverter::decode(const void* begin, const void* end, int* srcBytes, int* codepoint) const
{
    const unsigned char* p = static_cast<const unsigned char*>(begin);
    const std::ptrdiff_t n = byteSpan(begin, end);
    switch (m_encoding)
    {
    // The byte is taken as it stands, so 0x80 to 0xFF decode to 128 to 255, while encode accepts
    // nothing above 0x7F.
    case ASCII:
        if (n < 1)
            return fail(srcBytes, 0);
        *codepoint = p[0];
        *srcBytes = 1;
        return true;
    case UTF8:
        return decodeUTF8(p, n, srcBytes, codepoint);
    case UTF16_BE:
        return decodeUTF16(p, n, true, srcBytes, codepoint);
    case UTF16_LE:
        return decodeUTF16(p, n, false, srcBytes, codepoint);
    case UTF32_BE:
        return decodeUTF32(p, n, true, srcBytes, codepoint);
    case UTF32_LE:
        return decodeUTF32(p, n, false, srcBytes, codepoint);
    default:
        return false;
    }
}

// Writes one character at begin, with no terminator. A failure in the encodings handled here
// stores 0, whether the buffer was too short or the code point out of range, so the count does not
// tell the two apart.
bool UTFConverter::encode(void* begin, void* end, int* dstBytes, int codepoint) const
{
    unsigned char* p = static_cast<unsigned char*>(begin);
    const std::ptrdiff_t space = byteSpan(begin, end);
    // Compared unsigned: a negative code point counts as out of every range.
    const std::uint32_t cp = static_cast<std::uint32_t>(codepoint);
    switch (m_encoding)
    {
    case ASCII:
        if (cp > 0x7F || space < 1)
            return fail(dstBytes, 0);
        p[0] = static_cast<unsigned char>(cp);
        *dstBytes = 1;
        return true;
    case UTF8:
        return encodeUTF8(p, space, dstBytes, cp);
    case UTF16_BE:
        return encodeUTF16(p, space, true, dstBytes, cp);
    case UTF16_LE:
        return encodeUTF16(p, space, false, dstBytes, cp);
    case UTF32_BE:
        return encodeUTF32(p, space, true, dstBytes, cp);
    case UTF32_LE:
        return encodeUTF32(p, space, false, dstBytes, cp);
    default:
        return false;
    }
}

} // lang
