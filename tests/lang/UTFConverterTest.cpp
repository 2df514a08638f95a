/*
 * Checks UTFConverter's decode and encode on single code points, then the String operations that
 * convert text: the decoding constructor, getBytes, getUTF16 and fromUTF16. Expected results are
 * mostly literals in case tables; the round trip over the code point range takes its reference
 * from iconv instead. The small helpers move text between std::string, Bytes and String by pointer
 * and length, so zero bytes inside a text survive, and turn bytes into hex for readable failures.
 * Buffers carry guard values or unusual starting values, so a write past the allowed room or to an
 * output that must stay untouched shows up as a failure.
 */
#include "lang/String.h"
#include "lang/UTFConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

using lang::String;
using lang::UTFConverter;

namespace
{

// Unsigned elements matter: the shifts in hex() index a digit table, and a negative char there
// would index before its start.
typedef std::vector<unsigned char> Bytes;

Bytes toBytes(const std::string& s)
{
    // Each char is converted to unsigned char, so "\xE9" becomes 0xE9 even where plain char is
    // signed.
    return Bytes(s.begin(), s.end());
}

std::string textOf(const String& s)
{
    // The length is passed along because c_str() alone would end at the first zero byte, and the
    // over-long zero case expects a text that consists of one such byte.
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

String stringOf(const std::string& s)
{
    String out;
    // Assigning by pointer and count keeps zero bytes. The round-trip text begins with code point
    // 0, so an assignment that stopped at a terminator would leave it empty.
    out.assign(s.data(), static_cast<unsigned int>(s.size()));
    return out;
}

std::string hex(const Bytes& b)
{
    // Each byte gives two digits, high half first, with a space between bytes but none at the
    // ends: {0xC3, 0xA9} becomes "C3 A9". An empty input gives an empty string.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : b)
    {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

const char* nameOf(UTFConverter::EncodingType e)
{
    switch (e)
    {
    case UTFConverter::ASCII: return "ASCII";
    case UTFConverter::UTF8: return "UTF-8";
    case UTFConverter::UTF16: return "UTF-16";
    case UTFConverter::UTF16_BE: return "UTF-16BE";
    case UTFConverter::UTF16_LE: return "UTF-16LE";
    case UTFConverter::UTF32: return "UTF-32";
    case UTFConverter::UTF32_BE: return "UTF-32BE";
    case UTFConverter::UTF32_LE: return "UTF-32LE";
    }
    // Reached only for a value outside the enumerators; there is no default label, so a compiler
    // can warn when an enumerator is added without a name here.
    return "?";
}

bool littleEndianMachine()
{
    // A 16-bit 1 is stored as 01 00 on a little-endian machine and as 00 01 on a big-endian one,
    // so the first byte alone tells them apart. Copying it with memcpy avoids reading the integer
    // through an unrelated pointer type.
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Converts with the C library's iconv, an implementation independent of ours.
bool iconvConvert(const char* from, const char* to, const Bytes& in, Bytes* out)
{
    // iconv_open takes the target encoding first, the reverse of this helper's parameter order.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // The output does not grow on demand. Twice the input plus 16 is enough for the texts
    // converted here, but not in general: more than 8 bytes of pure ASCII going to UTF-32 need
    // four times their size, so iconv would run out of room and the helper would return false.
    out->assign(in.size() * 2 + 16, 0);
    // iconv's interface wants a non-const input pointer although it does not change the text,
    // hence the cast.
    char* inp = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    size_t inLeft = in.size();
    char* outp = reinterpret_cast<char*>(out->data());
    size_t outLeft = out->size();
    // iconv moves both pointers and lowers both counts as it goes, so afterwards inLeft is the
    // unread input and outLeft the unused output.
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // The descriptor is already closed here, so neither return path leaks it. Leftover input
    // counts as failure too, so a partial conversion cannot pass for a reference.
    if (r == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    // Cuts the zero-filled tail: the size minus what iconv left unused is what it wrote.
    out->resize(out->size() - outLeft);
    return true;
}

} // namespace

TEST(UTFConverterTest, MachineOrderIsResolvedAtConstruction)
{
    const bool little = littleEndianMachine();
    // UTF16 and UTF32 do not survive construction: encoding() reports the concrete byte order. An
    // order named explicitly is kept, which the third check shows with UTF16_BE.
    EXPECT_EQ(little ? UTFConverter::UTF16_LE : UTFConverter::UTF16_BE, UTFConverter(UTFConverter::UTF16).encoding());
    EXPECT_EQ(little ? UTFConverter::UTF32_LE : UTFConverter::UTF32_BE, UTFConverter(UTFConverter::UTF32).encoding());
    EXPECT_EQ(UTFConverter::UTF16_BE, UTFConverter(UTFConverter::UTF16_BE).encoding());

    // The machine-order forms write what the machine itself stores.
    unsigned char buf[4];
    int n = -1;
    const std::uint16_t unit = 0x1234;
    // The two bytes of 0x1234 differ, so swapped output (34 12 against 12 34) cannot compare equal
    // to the stored unit.
    ASSERT_TRUE(UTFConverter(UTFConverter::UTF16).encode(buf, buf + 4, &n, 0x1234));
    EXPECT_EQ(2, n);
    EXPECT_EQ(0, std::memcmp(buf, &unit, 2));
    const std::uint32_t word = 0x10FFFF;
    // The buffer holds exactly the four bytes needed. On a little-endian machine they are FF FF 10
    // 00, which reads differently backwards.
    ASSERT_TRUE(UTFConverter(UTFConverter::UTF32).encode(buf, buf + 4, &n, 0x10FFFF));
    EXPECT_EQ(4, n);
    EXPECT_EQ(0, std::memcmp(buf, &word, 4));
}

// Every input lies in a heap block of exactly its size, so that a read past
// its end is caught by AddressSanitizer.
TEST(UTFConverterTest, DecodeOneCodePoint)
{
    // The field used is checked on failure as well, since a caller needs it to decide how far to
    // skip: 0 when the input is empty or shorter than one unit, 1 for a bad or cut UTF-8 sequence,
    // 2 for a UTF-16 high surrogate whose partner is missing. Unchecked trailing parts still enter
    // the arithmetic: E2 82 41 gives 0x2000 + 0x80 + (0x41 & 0x3F) = 0x2081, and D800 0041 gives
    // 0x10000 + 0x41 - 0xDC00 = 0x2441. Inputs with zero bytes need the explicit std::string
    // length.
    const struct
    {
        UTFConverter::EncodingType enc;
        std::string in;
        bool ok;
        int used;
        int codepoint;
    } cases[] = {
        {UTFConverter::ASCII, "\xE9", true, 1, 0xE9},
        {UTFConverter::ASCII, "", false, 0, 0},
        {UTFConverter::UTF8, "A", true, 1, 0x41},
        {UTFConverter::UTF8, "\xC3\xA9", true, 2, 0xE9},
        {UTFConverter::UTF8, "\xE2\x82\xAC", true, 3, 0x20AC},
        {UTFConverter::UTF8, "\xF0\x9F\x98\x80", true, 4, 0x1F600},
        {UTFConverter::UTF8, "\xF4\x8F\xBF\xBF", true, 4, 0x10FFFF},
        {UTFConverter::UTF8, "\xF7\xBF\xBF\xBF", true, 4, 0x1FFFFF},
        {UTFConverter::UTF8, std::string("\xC0\x80", 2), true, 2, 0},  // over-long zero
        {UTFConverter::UTF8, "\xED\xA0\x80", true, 3, 0xD800},  // surrogate code point
        {UTFConverter::UTF8, "\xE2\x82\x41", true, 3, 0x2081},  // trail byte not checked
        {UTFConverter::UTF8, "", false, 0, 0},
        {UTFConverter::UTF8, "\x80", false, 1, 0},
        {UTFConverter::UTF8, "\xBF\x80", false, 1, 0},
        {UTFConverter::UTF8, "\xE2\x82", false, 1, 0},  // cut by the end of the input
        {UTFConverter::UTF8, "\xC3", false, 1, 0},
        {UTFConverter::UTF8, "\xF0\x9F\x98", false, 1, 0},
        {UTFConverter::UTF8, "\xF8\x88\x80\x80\x80", false, 1, 0},  // five one bits
        {UTFConverter::UTF8, "\xFC\x84\x80\x80\x80\x80", false, 1, 0},
        {UTFConverter::UTF8, "\xFE", false, 1, 0},
        {UTFConverter::UTF8, "\xFF", false, 1, 0},
        {UTFConverter::UTF16_LE, "A", false, 0, 0},
        {UTFConverter::UTF16_LE, "", false, 0, 0},
        {UTFConverter::UTF16_LE, std::string("A\0", 2), true, 2, 0x41},
        {UTFConverter::UTF16_LE, std::string("\x3D\xD8\x00\xDE", 4), true, 4, 0x1F600},
        {UTFConverter::UTF16_LE, "\x3D\xD8", false, 2, 0},
        {UTFConverter::UTF16_LE, std::string("\x3D\xD8\x00", 3), false, 2, 0},
        {UTFConverter::UTF16_LE, std::string("\x00\xDC", 2), true, 2, 0xDC00},  // lone low surrogate
        {UTFConverter::UTF16_BE, std::string("\xD8\x3D\xDE\x00", 4), true, 4, 0x1F600},
        {UTFConverter::UTF16_BE, "\xDB\xFF\xDF\xFF", true, 4, 0x10FFFF},
        {UTFConverter::UTF16_BE, std::string("\xD8\x00\x00\x41", 4), true, 4, 0x2441},  // second unit not checked
        {UTFConverter::UTF16_BE, "\xD8\x3D", false, 2, 0},
        {UTFConverter::UTF16_BE, std::string("\x00", 1), false, 0, 0},
        {UTFConverter::UTF32_LE, std::string("\x00\xF6\x01\x00", 4), true, 4, 0x1F600},
        {UTFConverter::UTF32_LE, "\xFF\xFF\xFF\xFF", true, 4, -1},
        {UTFConverter::UTF32_LE, std::string("\x00\xF6\x01", 3), false, 0, 0},
        {UTFConverter::UTF32_BE, std::string("\x00\x01\xF6\x00", 4), true, 4, 0x1F600},
        {UTFConverter::UTF32_BE, std::string("\x00\x00\x00\x41\x42", 5), true, 4, 0x41},
        {UTFConverter::UTF32_BE, "", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(nameOf(c.enc)) + " [" + hex(toBytes(c.in)) + "]");
        const UTFConverter conv(c.enc);
        // An exact copy is needed because c.in keeps a terminator behind its text, so a read one
        // byte too far would go unnoticed there.
        std::vector<unsigned char> heap(c.in.begin(), c.in.end());
        // An empty input is passed as two null pointers, so decode must compare them before it
        // reads anything.
        const unsigned char* begin = heap.empty() ? nullptr : heap.data();
        const unsigned char* end = begin == nullptr ? nullptr : begin + heap.size();
        // Neither starting value is an expected result. Thus used must be written in every case,
        // while cp must still be -99 after a failure. The value -1 would not do for cp, because FF
        // FF FF FF in UTF-32 decodes successfully to it.
        int used = 99;
        int cp = -99;
        const bool ok = conv.decode(begin, end, &used, &cp);
        EXPECT_EQ(c.ok, ok);
        EXPECT_EQ(c.used, used);
        if (c.ok)
            EXPECT_EQ(c.codepoint, cp);
        else
            EXPECT_EQ(-99, cp);
    }
}

TEST(UTFConverterTest, EncodeOneCodePoint)
{
    // The field space is the room offered to encode, and out also fixes the reported count: a
    // failing case has an empty out, so written must be 0. The pair for 0x1F600 comes from 0xF600:
    // the upper bits 0x3D give D83D, the lower ten bits 0x200 give DE00. For 0x110000 the upper
    // part is 0x400, which carries D800 up to DC00, so both units come out as DC00.
    const struct
    {
        UTFConverter::EncodingType enc;
        int codepoint;
        int space;
        bool ok;
        std::string out;
    } cases[] = {
        {UTFConverter::ASCII, 0x7F, 1, true, "\x7F"},
        {UTFConverter::ASCII, 0xE9, 4, false, ""},
        {UTFConverter::ASCII, 0x41, 0, false, ""},
        {UTFConverter::ASCII, -1, 4, false, ""},
        {UTFConverter::UTF8, 0x41, 1, true, "A"},
        {UTFConverter::UTF8, 0, 1, true, std::string("\0", 1)},
        {UTFConverter::UTF8, 0x7FF, 2, true, "\xDF\xBF"},
        {UTFConverter::UTF8, 0x7FF, 1, false, ""},
        {UTFConverter::UTF8, 0x800, 3, true, "\xE0\xA0\x80"},
        {UTFConverter::UTF8, 0xD800, 3, true, "\xED\xA0\x80"},
        {UTFConverter::UTF8, 0xFFFF, 2, false, ""},
        {UTFConverter::UTF8, 0x1F600, 3, false, ""},
        {UTFConverter::UTF8, 0x1F600, 4, true, "\xF0\x9F\x98\x80"},
        {UTFConverter::UTF8, 0x1FFFFF, 4, true, "\xF7\xBF\xBF\xBF"},
        {UTFConverter::UTF8, 0x200000, 8, false, ""},
        {UTFConverter::UTF8, -1, 8, false, ""},
        {UTFConverter::UTF16_BE, 0x1F600, 4, true, std::string("\xD8\x3D\xDE\x00", 4)},
        {UTFConverter::UTF16_BE, 0x1F600, 3, false, ""},
        {UTFConverter::UTF16_BE, 0x41, 1, false, ""},
        {UTFConverter::UTF16_LE, 0xFFFF, 2, true, "\xFF\xFF"},
        {UTFConverter::UTF16_LE, 0x10FFFF, 4, true, "\xFF\xDB\xFF\xDF"},
        {UTFConverter::UTF16_LE, 0x110000, 4, true, std::string("\x00\xDC\x00\xDC", 4)},  // kept to 16 bits
        {UTFConverter::UTF32_LE, 0x1F600, 4, true, std::string("\x00\xF6\x01\x00", 4)},
        {UTFConverter::UTF32_BE, 0x1F600, 4, true, std::string("\x00\x01\xF6\x00", 4)},
        {UTFConverter::UTF32_BE, 0x41, 3, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(nameOf(c.enc)) + " cp " + std::to_string(c.codepoint) + " space " + std::to_string(c.space));
        const UTFConverter conv(c.enc);
        // The extra byte also gives the vector an element when space is 0, so data() is a usable
        // pointer there.
        std::vector<unsigned char> heap(static_cast<size_t>(c.space) + 1, 0xAA);  // one sentinel byte
        int written = 99;
        // The end pointer excludes the sentinel byte, so encode is told about exactly c.space
        // bytes.
        const bool ok = conv.encode(heap.data(), heap.data() + c.space, &written, c.codepoint);
        EXPECT_EQ(c.ok, ok);
        EXPECT_EQ(static_cast<int>(c.out.size()), written);
        EXPECT_EQ(hex(toBytes(c.out)), hex(Bytes(heap.begin(), heap.begin() + (ok ? written : 0))));
        // After a failure the scan starts at byte 0: encode must refuse before writing anything,
        // not leave the start of a sequence behind. After a success it covers the bytes behind the
        // output.
        for (size_t i = ok ? static_cast<size_t>(written) : 0; i < heap.size(); ++i)
            EXPECT_EQ(0xAA, heap[i]) << "byte " << i << " written";
    }
}

// Every code point 0..0x10FFFF except the surrogates goes through every UTF
// encoding and back, one code point at a time and as whole text through the
// String conversions; the encoded text is compared with iconv's.
TEST(UTFConverterTest, EveryCodePointRoundTrips)
{
    // Holds 0x110000 - 0x800 = 1112064 values in rising order; the walk further down relies on
    // that order. Surrogates are left out because iconv rejects them as characters.
    std::vector<int> codepoints;
    for (int cp = 0; cp <= 0x10FFFF; ++cp)
        if (cp < 0xD800 || cp > 0xDFFF)
            codepoints.push_back(cp);

    // Our UTF-8 text, checked against iconv from a trivially built UTF-32BE text.
    Bytes utf8;
    // Built by plain shifts without the converter, so a mistake in encode cannot hide in the
    // reference as well.
    Bytes utf32be;
    {
        const UTFConverter conv(UTFConverter::UTF8);
        unsigned char buf[8];
        for (int cp : codepoints)
        {
            int n = 0;
            ASSERT_TRUE(conv.encode(buf, buf + sizeof(buf), &n, cp)) << cp;
            utf8.insert(utf8.end(), buf, buf + n);
            // Highest byte first: 0x1F600 is appended as 00 01 F6 00.
            for (int shift = 24; shift >= 0; shift -= 8)
                utf32be.push_back(static_cast<unsigned char>(cp >> shift));
        }
        Bytes reference;
        // Without this conversion there is no reference, so the test ends here as skipped rather
        // than failed.
        if (!iconvConvert("UTF-32BE", "UTF-8", utf32be, &reference))
            GTEST_SKIP() << "iconv cannot convert UTF-32BE";
        // Compared inside ASSERT_TRUE so that a mismatch does not make the framework print
        // megabytes of bytes.
        ASSERT_TRUE(reference == utf8);
    }
    const String text = stringOf(std::string(utf8.begin(), utf8.end()));
    // The text starts with a zero byte, so this length check shows that nothing was cut before the
    // text serves as the reference below.
    ASSERT_EQ(static_cast<int>(utf8.size()), text.length());

    // The iconv names state a byte order, because plain "UTF-16" or "UTF-32" may make iconv add a
    // byte order mark that the converter's output would not match. The machine-order forms are
    // therefore compared with the name that fits this machine.
    const struct
    {
        UTFConverter::EncodingType enc;
        const char* iconvName;
    } encodings[] = {
        {UTFConverter::UTF8, "UTF-8"},
        {UTFConverter::UTF16_BE, "UTF-16BE"},
        {UTFConverter::UTF16_LE, "UTF-16LE"},
        {UTFConverter::UTF32_BE, "UTF-32BE"},
        {UTFConverter::UTF32_LE, "UTF-32LE"},
        {UTFConverter::UTF16, littleEndianMachine() ? "UTF-16LE" : "UTF-16BE"},
        {UTFConverter::UTF32, littleEndianMachine() ? "UTF-32LE" : "UTF-32BE"},
    };
    for (const auto& e : encodings)
    {
        SCOPED_TRACE(nameOf(e.enc));
        const UTFConverter conv(e.enc);
        Bytes expected;
        ASSERT_TRUE(iconvConvert("UTF-8", e.iconvName, utf8, &expected));

        // One code point at a time: encode, then decode the exact bytes back.
        Bytes encoded;
        // Reports stop at ten per encoding, so one systematic error does not produce a million
        // messages.
        int failures = 0;
        for (int cp : codepoints)
        {
            unsigned char buf[8];
            int n = 0;
            int used = 0;
            int back = -1;
            // decode runs only if encode succeeded, and its end is buf + n, so it must manage with
            // exactly the bytes written and consume them all.
            const bool ok = conv.encode(buf, buf + sizeof(buf), &n, cp) && conv.decode(buf, buf + n, &used, &back);
            if (!ok || used != n || back != cp)
            {
                ADD_FAILURE() << "code point " << cp << ": wrote " << n << ", read " << used << " -> " << back;
                if (++failures == 10)
                    break;
            }
            // Collects the single results into one text, which must equal iconv's conversion of
            // the whole.
            encoded.insert(encoded.end(), buf, buf + n);
        }
        EXPECT_TRUE(encoded == expected);

        // Walking the whole text (an exact heap block) yields the same sequence and ends at its end.
        size_t pos = 0;
        size_t index = 0;
        failures = 0;
        while (pos < expected.size() && failures < 10)
        {
            int used = 0;
            int cp = -1;
            // The index is tested before it is used, so surplus code points in the text count as a
            // failure instead of reading past the vector.
            if (!conv.decode(expected.data() + pos, expected.data() + expected.size(), &used, &cp) ||
                index >= codepoints.size() || cp != codepoints[index])
            {
                ADD_FAILURE() << "at byte " << pos << ", code point index " << index;
                ++failures;
                // Stepping one byte on keeps the loop moving after a failure. The index stays, so
                // decoding can fall back into step with the expected sequence.
                ++pos;
                continue;
            }
            pos += static_cast<size_t>(used);
            ++index;
        }
        // Equal counts show that no code point was lost; the position check shows that the last
        // one ended exactly at the end of the text.
        EXPECT_EQ(codepoints.size(), index);
        EXPECT_EQ(expected.size(), pos);

        // Whole text through the String conversions, both ways.
        const String decoded(expected.data(), static_cast<int>(expected.size()), conv);
        EXPECT_TRUE(decoded == text);
        // The buffer has no spare room, so getBytes must neither need space for a terminator nor
        // cut the last code point.
        Bytes out(expected.size());
        UTFConverter target(e.enc);
        EXPECT_EQ(static_cast<int>(expected.size()), text.getBytes(out.data(), static_cast<int>(out.size()), target));
        EXPECT_TRUE(out == expected);
    }
}

// The decoding construction drops undecodable input one byte at a time and
// code points UTF-8 cannot hold.
TEST(UTFConverterTest, DecodingConstructionOfMalformedText)
{
    // The field out is the UTF-8 the String should hold. A failed byte is skipped and decoding
    // resumes at the next: in "ab" E2 82, E2 fails as a cut sequence, then 82 fails as a stray
    // byte, leaving "ab". A remainder too short for one unit ends the text, as the third byte of A
    // 00 42 does in UTF-16. Literals such as "a\x80" "b" are split because a hex escape would
    // otherwise take the following b as a digit.
    const struct
    {
        const char* name;
        UTFConverter::EncodingType enc;
        std::string in;
        std::string out;
    } cases[] = {
        {"empty", UTFConverter::UTF8, "", ""},
        {"stray continuation byte", UTFConverter::UTF8, "a\x80" "b", "ab"},
        {"only continuation bytes", UTFConverter::UTF8, "\x80\xBF\x80", ""},
        {"sequence cut by the end", UTFConverter::UTF8, "ab\xE2\x82", "ab"},
        {"four-byte sequence cut by the end", UTFConverter::UTF8, "\xF0\x9F\x98", ""},
        {"lead of five one bits", UTFConverter::UTF8, "\xF8\x88\x80\x80\x80z", "z"},
        {"0xFE and 0xFF", UTFConverter::UTF8, "x\xFE\xFFy", "xy"},
        {"trail byte not checked", UTFConverter::UTF8, "\xE2\x82\x41", "\xE2\x82\x81"},
        {"over-long zero becomes a zero byte", UTFConverter::UTF8, std::string("\xC0\x80", 2), std::string("\0", 1)},
        {"over-long slash is normalised", UTFConverter::UTF8, "\xC0\xAF", "/"},
        {"valid text passes", UTFConverter::UTF8, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"ASCII bytes above 0x7F", UTFConverter::ASCII, "\xE9", "\xC3\xA9"},
        {"UTF-16 pair", UTFConverter::UTF16_LE, std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
        {"UTF-16 odd byte count", UTFConverter::UTF16_LE, std::string("A\0B", 3), "A"},
        {"UTF-16 single byte", UTFConverter::UTF16_LE, "A", ""},
        {"UTF-16 high surrogate at the end", UTFConverter::UTF16_LE, std::string("A\0\x3D\xD8", 4), "A"},
        {"UTF-16 lone low surrogate", UTFConverter::UTF16_BE, std::string("\xDC\x00", 2), "\xED\xB0\x80"},
        {"UTF-16 high surrogate with a non-low unit", UTFConverter::UTF16_BE, std::string("\xD8\x00\x00\x41", 4), "\xE2\x91\x81"},
        {"UTF-32 above 0x1FFFFF dropped", UTFConverter::UTF32_LE, std::string("\x00\x00\x20\x00" "A\0\0\0", 8), "A"},
        {"UTF-32 negative dropped", UTFConverter::UTF32_BE, std::string("\xFF\xFF\xFF\xFF\0\0\0B", 8), "B"},
        {"UTF-32 cut", UTFConverter::UTF32_BE, std::string("\0\0\0C\0\0", 6), "C"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const UTFConverter conv(c.enc);
        std::vector<unsigned char> heap(c.in.begin(), c.in.end());
        // Empty input arrives as a null pointer with length 0, which must give an empty String.
        const String s(heap.empty() ? nullptr : heap.data(), static_cast<int>(heap.size()), conv);
        EXPECT_EQ(hex(toBytes(c.out)), hex(toBytes(textOf(s))));
        // The terminator is looked up at length(), not searched for, since the text itself may
        // contain a zero byte.
        EXPECT_EQ('\0', s.c_str()[s.length()]);
    }

    const UTFConverter utf8(UTFConverter::UTF8);
    // A negative length counts as no input even though the pointer is valid.
    const String negative("abc", -3, utf8);
    EXPECT_EQ(0, negative.length());
    EXPECT_STREQ("", negative.c_str());
}

TEST(UTFConverterTest, GetBytesReportsFullSizeAndCutsAtTheBuffer)
{
    // The result is the size of the whole encoded text, whatever fits, so a result larger than
    // size tells the caller that the output was cut. "A" and U+20AC take 41 00 AC 20 in UTF-16LE:
    // with room for 3 the buffer gets 41 00 AC and the result is still 4. The cut may therefore
    // fall inside a unit or a sequence.
    const struct
    {
        const char* name;
        std::string text;
        UTFConverter::EncodingType enc;
        int size;
        int expectedResult;
        std::string expectedBytes;  // what lands in the buffer
    } cases[] = {
        {"empty", "", UTFConverter::UTF8, 8, 0, ""},
        {"fits", "A\xE2\x82\xAC", UTFConverter::UTF16_LE, 8, 4, std::string("A\0\xAC\x20", 4)},
        {"cut", "A\xE2\x82\xAC", UTFConverter::UTF16_LE, 3, 4, std::string("A\0\xAC", 3)},
        {"zero size", "A\xE2\x82\xAC", UTFConverter::UTF16_LE, 0, 4, ""},
        {"ASCII drops what it cannot hold", "a\xC3\xA9" "b", UTFConverter::ASCII, 8, 2, "ab"},
        {"malformed UTF-8 is skipped", "a\x80\xE2\x82", UTFConverter::UTF32_BE, 8, 4, std::string("\0\0\0a", 4)},
        {"cut inside a four-byte sequence", "\xF0\x9F\x98\x80!", UTFConverter::UTF8, 2, 5, "\xF0\x9F"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const String s = stringOf(c.text);
        UTFConverter conv(c.enc);
        // Four guard bytes follow the room given to getBytes; they also provide a real pointer
        // when the size is 0.
        std::vector<unsigned char> buf(static_cast<size_t>(c.size) + 4, 0xAA);
        EXPECT_EQ(c.expectedResult, s.getBytes(buf.data(), c.size, conv));
        EXPECT_EQ(hex(toBytes(c.expectedBytes)), hex(Bytes(buf.begin(), buf.begin() + c.expectedBytes.size())));
        // Starts right behind the expected output, not behind the buffer, so it also shows that
        // getBytes adds no terminator when there is room left.
        for (size_t i = c.expectedBytes.size(); i < buf.size(); ++i)
            EXPECT_EQ(0xAA, buf[i]) << "byte " << i << " written";
    }
}

TEST(UTFConverterTest, GetUTF16CutsSoTheTerminatorFits)
{
    // The field units includes the terminator, while the result leaves it out: "abc" into 3 units
    // stores a, b and 0 and returns 2. Unlike getBytes, the result is what was stored, not the
    // full length. The cut counts units, so it can leave a high surrogate without its partner.
    const struct
    {
        const char* name;
        std::string text;
        int units;
        int expectedResult;
        std::vector<std::uint16_t> expectedUnits;  // terminator included
    } cases[] = {
        {"ten characters into four units", "0123456789", 4, 3, {'0', '1', '2', 0}},
        {"exact fit needs one more unit", "abc", 3, 2, {'a', 'b', 0}},
        {"room to spare", "abc", 8, 3, {'a', 'b', 'c', 0}},
        {"surrogate pair", "x\xF0\x9F\x98\x80", 8, 3, {'x', 0xD83D, 0xDE00, 0}},
        {"pair cut in half", "x\xF0\x9F\x98\x80", 3, 2, {'x', 0xD83D, 0}},
        {"one unit holds the terminator only", "abc", 1, 0, {0}},
        {"empty text", "", 4, 0, {0}},
        {"malformed bytes dropped", "\xFF" "a\x80", 4, 1, {'a', 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const String s = stringOf(c.text);
        // Two guard units follow the buffer. 0x5555 fits a positive short, so it compares equal to
        // the int literal later.
        std::vector<short> buf(static_cast<size_t>(c.units) + 2, static_cast<short>(0x5555));
        EXPECT_EQ(c.expectedResult, s.getUTF16(buf.data(), c.units));
        std::vector<std::uint16_t> got;
        // Units such as 0xD83D are negative as short; the cast restores the value written in the
        // table.
        for (size_t i = 0; i < c.expectedUnits.size(); ++i)
            got.push_back(static_cast<std::uint16_t>(buf[i]));
        EXPECT_EQ(c.expectedUnits, got);
        for (size_t i = c.expectedUnits.size(); i < buf.size(); ++i)
            EXPECT_EQ(0x5555, buf[i]) << "unit " << i << " written";
    }

    // With room for 0 units not even the terminator may be written, so the variable must keep its
    // value.
    short untouched = 0x5555;
    EXPECT_EQ(0, String("abc").getUTF16(&untouched, 0));
    EXPECT_EQ(0x5555, untouched);
}

TEST(UTFConverterTest, FromUTF16)
{
    // fromUTF16 gets no length, so each row carries its own terminator. A high surrogate right
    // before it is dropped; it must not take the zero as its partner and read on. A lone low
    // surrogate is kept as a three-byte sequence: 0xDC00 becomes ED B0 80.
    const struct
    {
        const char* name;
        std::vector<std::uint16_t> units;  // zero-terminated
        std::string expected;
    } cases[] = {
        {"ASCII", {'H', 'i', 0}, "Hi"},
        {"BMP and a pair", {0xE9, 0x20AC, 0xD83D, 0xDE00, 0}, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"stops at the first zero", {'a', 0, 'b', 0}, "a"},
        {"empty", {0}, ""},
        {"high surrogate before the terminator", {'a', 0xD83D, 0}, "a"},
        {"lone low surrogate", {0xDC00, 'z', 0}, "\xED\xB0\x80z"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<short> units;
        for (std::uint16_t u : c.units)
            units.push_back(static_cast<short>(u));
        EXPECT_EQ(hex(toBytes(c.expected)), hex(toBytes(textOf(String::fromUTF16(units.data())))));
    }
    // A null pointer gives an empty String rather than being read.
    EXPECT_EQ(0, String::fromUTF16(nullptr).length());
}
