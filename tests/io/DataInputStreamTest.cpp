/*
 * Checks how typed values are decoded from a byte stream, and how far the stream has moved when
 * decoding succeeds or fails. Each table row pairs raw bytes with a reader function that turns its
 * result into text, so values of different types and exception messages go through one comparison.
 * The counter inherited from the filter is compared after success and failure alike. Further tests
 * cover reading in chunks, access through both base classes and several texts read in a row.
 */
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using io::ByteArrayInputStream;
using io::DataInputStream;

namespace
{

std::string message(const io::IOException& e)
{
    return e.getMessage().format().c_str();
}

// The value a read gives, written as text so one table holds every type.
using Reader = std::function<std::string(DataInputStream&)>;

// Seventeen significant digits tell any two doubles apart, so 1.5000000000000002 does not collapse
// into 1.5. Shorts, ints and floats fit a double exactly, and whole numbers print without a
// fraction: 256 gives "256".
std::string num(double v)
{
    char text[64];
    snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

const Reader readShort = [](DataInputStream& in) { return num(in.readShort()); };
const Reader readInt = [](DataInputStream& in) { return num(in.readInt()); };
const Reader readFloat = [](DataInputStream& in) { return num(in.readFloat()); };
const Reader readDouble = [](DataInputStream& in) { return num(in.readDouble()); };
const Reader readByte = [](DataInputStream& in) { return num(in.readByte()); };
const Reader readChar = [](DataInputStream& in) { return num(in.readChar()); };
const Reader readBoolean = [](DataInputStream& in) { return std::string(in.readBoolean() ? "true" : "false"); };
const Reader readUTF = [](DataInputStream& in) { return std::string(in.readUTF().c_str()); };
// Six bytes are just enough for the five letters of "hello" and the terminating zero.
const Reader readUTFBuffer6 = [](DataInputStream& in)
{
    char buffer[6];
    in.readUTF(buffer, 6);
    return std::string(buffer);
};
// One byte less than "hello" needs with its terminator, which makes this the reader for the
// refused case.
const Reader readUTFBuffer5 = [](DataInputStream& in)
{
    char buffer[5];
    in.readUTF(buffer, 5);
    return std::string(buffer);
};
// The array comes back with a terminating zero, which is checked and then left out of the text.
// Even an empty text therefore has size 1. Building the string with an explicit length keeps the
// bytes as they are.
const Reader readUTFArray = [](DataInputStream& in)
{
    lang::Array<char> out;
    in.readUTF(out);
    EXPECT_EQ(out[out.size() - 1], 0);
    return std::string(out.data(), out.size() - 1);
};

// One row for both outcomes: a row that must fail holds the exception's message where others hold
// the value.
struct ReadCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    Reader reader;
    std::string expected;   // the value, or the exception's message
    int bytesRead;          // the filter's counter afterwards
};

class TypedReads : public ::testing::TestWithParam<ReadCase>
{
};

// The stream's name in the message is that of the wrapped source, since the filter passes toString
// through.
const std::string eof = "Unexpected end of file in ByteArrayInputStream.";

} // namespace

// An io::IOException becomes text and is compared like a value. Any other exception type escapes
// and fails the test.
TEST_P(TypedReads, GiveTheValueOrTheMessage)
{
    const ReadCase& c = GetParam();
    ByteArrayInputStream source(c.bytes.data(), (int)c.bytes.size());
    DataInputStream in(&source);
    std::string got;
    try
    {
        got = c.reader(in);
    }
    catch (const io::IOException& e)
    {
        got = message(e);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(in.bytesRead(), c.bytesRead);
}

// Numbers have their high byte first: 00 00 01 00 is 256 and FF FE as a short is -2. A text starts
// with a two-byte length that counts bytes, not characters. Malformed bytes are dropped from the
// string but still consumed, so a length of 4 with two bad bytes gives "ab" and a counter of 2 + 4
// = 6. The array variant keeps such bytes.
INSTANTIATE_TEST_SUITE_P(Values, TypedReads, ::testing::Values(
    ReadCase{"ShortNegative", {0xFF, 0xFE}, readShort, "-2", 2},
    ReadCase{"ShortPositive", {0x7F, 0xFF}, readShort, "32767", 2},
    ReadCase{"Int256", {0x00, 0x00, 0x01, 0x00}, readInt, "256", 4},
    ReadCase{"IntMin", {0x80, 0x00, 0x00, 0x00}, readInt, num(INT_MIN), 4},
    ReadCase{"IntMinusOne", {0xFF, 0xFF, 0xFF, 0xFF}, readInt, "-1", 4},
    ReadCase{"FloatOne", {0x3F, 0x80, 0x00, 0x00}, readFloat, "1", 4},
    ReadCase{"FloatSmall", {0xBE, 0x20, 0x00, 0x00}, readFloat, "-0.15625", 4},
    ReadCase{"DoubleMinusTwo", {0xC0, 0, 0, 0, 0, 0, 0, 0}, readDouble, "-2", 8},
    ReadCase{"DoubleFraction", {0x3F, 0xF8, 0, 0, 0, 0, 0, 1}, readDouble, "1.5000000000000002", 8},
    ReadCase{"ByteIsUnsigned", {0xFF}, readByte, "255", 1},
    ReadCase{"CharIsUnsigned", {0x80}, readChar, "128", 1},
    ReadCase{"BooleanZero", {0x00}, readBoolean, "false", 1},
    ReadCase{"BooleanNonZero", {0x02}, readBoolean, "true", 1},
    ReadCase{"UTFHello", {0, 5, 'h', 'e', 'l', 'l', 'o', 'X'}, readUTF, "hello", 7},
    ReadCase{"UTFEmptyReadsNothingMore", {0, 0, 'X'}, readUTF, "", 2},
    ReadCase{"UTFMultibyte", {0, 3, 0xE2, 0x82, 0xAC}, readUTF, "\xE2\x82\xAC", 5},
    ReadCase{"UTFMalformedBytesDropped", {0, 4, 'a', 0x80, 'b', 0xFF}, readUTF, "ab", 6},
    ReadCase{"UTFBufferFits", {0, 5, 'h', 'e', 'l', 'l', 'o'}, readUTFBuffer6, "hello", 7},
    ReadCase{"UTFArray", {0, 5, 'h', 'e', 'l', 'l', 'o'}, readUTFArray, "hello", 7},
    ReadCase{"UTFArrayEmpty", {0, 0}, readUTFArray, "", 2},
    ReadCase{"UTFArrayKeepsRawBytes", {0, 2, 0xC3, 0x28}, readUTFArray, "\xC3\x28", 4}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The counter includes what was consumed before the failure: an int with three bytes left ends at
// 3. The text length is a signed short, so 80 00 is negative and is refused right after its two
// bytes. A buffer that is too small is also refused at 2, before any of the text is read.
INSTANTIATE_TEST_SUITE_P(Failures, TypedReads, ::testing::Values(
    ReadCase{"IntWithThreeBytesLeft", {1, 2, 3}, readInt, eof, 3},
    ReadCase{"ShortWithOneByteLeft", {1}, readShort, eof, 1},
    ReadCase{"DoubleWithSevenBytesLeft", {1, 2, 3, 4, 5, 6, 7}, readDouble, eof, 7},
    ReadCase{"ByteAtTheEnd", {}, readByte, eof, 0},
    ReadCase{"BooleanAtTheEnd", {}, readBoolean, eof, 0},
    ReadCase{"UTFLengthCut", {0}, readUTF, eof, 1},
    ReadCase{"UTFTextCut", {0, 5, 'h', 'e'}, readUTF, eof, 4},
    ReadCase{"UTFNegativeLength", {0x80, 0x00, 'a'}, readUTF, "Invalid UTF-8 data in ByteArrayInputStream.", 2},
    ReadCase{"UTFBufferNegativeLength", {0xFF, 0xFF}, readUTFBuffer6, "Invalid UTF-8 data in ByteArrayInputStream.", 2},
    ReadCase{"UTFArrayNegativeLength", {0x80, 0x01}, readUTFArray, "Invalid UTF-8 data in ByteArrayInputStream.", 2},
    ReadCase{"UTFBufferTooSmall", {0, 5, 'h', 'e', 'l', 'l', 'o'}, readUTFBuffer5,
             "Too small buffer (5) for UTF-8 data in ByteArrayInputStream.", 2},
    ReadCase{"UTFBufferTextCut", {0, 5, 'h'}, readUTFBuffer6, eof, 3}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Long texts are read in chunks of 249 bytes, so 300 characters take one full chunk and one of 51.
// Each chunk is appended as a zero-terminated string. With a zero at index 10, bytes 10 to 248 are
// lost and the text goes on at 249, giving 10 + 51 = 61 characters.
TEST(DataInputStream, ReadCharsInChunks)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        int count;
        std::string expected;
    };
    std::vector<unsigned char> letters(300);
    // The alphabet does not divide 249 evenly: the second chunk starts with 'p' (249 % 26 = 15),
    // so a chunk put in the wrong place changes the text.
    for (int i = 0; i < 300; ++i)
        letters[i] = (unsigned char)('a' + i % 26);
    const std::string all(letters.begin(), letters.end());
    std::vector<unsigned char> withZero = letters;
    withZero[10] = 0;   // cuts the first chunk of 249 bytes after 10

    const Case cases[] = {
        {"AllThreeHundred", letters, 300, all},
        {"ZeroByteDropsTheRestOfItsChunk", withZero, 300, all.substr(0, 10) + all.substr(249)},
        {"Zero", letters, 0, ""},
        {"Negative", letters, -4, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteArrayInputStream source(c.bytes.data(), (int)c.bytes.size());
        DataInputStream in(&source);
        EXPECT_EQ(std::string(in.readChars(c.count).c_str()), c.expected);
        // Bytes dropped behind a zero still count as read, and a negative count reads nothing.
        EXPECT_EQ(in.bytesRead(), c.count > 0 ? c.count : 0);
    }

    // Fewer bytes than requested is an error here, not a shortened text.
    ByteArrayInputStream shortSource("abc", 3);
    DataInputStream in(&shortSource);
    EXPECT_THROW(in.readChars(5), io::IOException);
}

// The class has two bases that both declare read and skip, and calls through either must move the
// same stream and counter. The int, two bytes and two skips add up to 4 + 2 + 1 + 1 = 8. The seek
// to 1 then sets the counter back and leaves 9 of 10 bytes.
TEST(DataInputStream, BothBasesReachTheSameReader)
{
    const unsigned char bytes[] = {0, 0, 0, 7, 1, 2, 3, 4, 5, 6};
    ByteArrayInputStream source(bytes, sizeof(bytes));
    DataInputStream in(&source);
    io::DataInput& typed = in;
    io::InputStream& plain = in;
    EXPECT_EQ(typed.readInt(), 7);
    char buffer[2];
    EXPECT_EQ(typed.read(buffer, 2), 2);
    EXPECT_EQ(plain.skip(1), 1);
    EXPECT_EQ(typed.skip(1), 1);
    EXPECT_EQ(in.bytesRead(), 8);
    EXPECT_TRUE(plain.seek(1, io::InputStream::SEEKMODE_BEGIN));
    EXPECT_EQ(in.bytesRead(), 1);
    EXPECT_EQ(plain.available(), 9);
    EXPECT_STREQ(plain.toString().c_str(), "ByteArrayInputStream");
}

// The texts get shorter on purpose: if the end were not marked anew each time, "ab" would come
// back as "abnger".
TEST(DataInputStream, ScratchIsReusedAcrossTexts)
{
    const unsigned char bytes[] = {0, 6, 'l', 'o', 'n', 'g', 'e', 'r', 0, 2, 'a', 'b', 0, 1, 'c'};
    ByteArrayInputStream source(bytes, sizeof(bytes));
    DataInputStream in(&source);
    EXPECT_STREQ(in.readUTF().c_str(), "longer");
    EXPECT_STREQ(in.readUTF().c_str(), "ab");
    EXPECT_STREQ(in.readUTF().c_str(), "c");
}
