/*
 * Drives the in-memory streams through tables of small steps and compares both the answer and the
 * bytes left after each step. Test content holds the value i at index i, so a byte read back shows
 * the position it came from. ScriptedInputStream plays the awkward source: it can report a length
 * that differs from what it delivers, hand out small pieces, and record the sizes asked for and
 * answered. Steps within a row build on one another, since the stream keeps its position between
 * them.
 */
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FilterInputStream.h"
#include "lang/Ptr.h"
#include "ScriptedInputStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using io::ByteArrayInputStream;
using io::ByteArrayOutputStream;
using io::FilterInputStream;
using io::InputStream;

namespace
{

enum Op { READ, SKIP, SEEK };

// One call on the stream under test together with what must hold right after it. The steps of a
// case share one stream, so moving or dropping a step changes what the later ones should expect.
struct Step
{
    Op op;
    int arg;
    // Cast to InputStream::SeekMode. The rows use 0 for the start, 1 for the current position and
    // 2 for the end. Other values are expected to answer true without moving.
    int mode;       // for SEEK
    int result;     // bytes read or skipped; 1/0 for a seek's answer
    int available;  // afterwards
};

struct StreamCase
{
    const char* name;
    int size;
    std::vector<Step> steps;
};

class ByteArrayInputStreamSteps : public ::testing::TestWithParam<StreamCase>
{
};

// Byte i of a test stream is i, so the bytes read show the position they came from.
std::vector<char> counting(int size)
{
    // The value is cut to a char, so it names its position unambiguously for sizes up to 256. The
    // largest stream in these tables has 40 bytes.
    std::vector<char> bytes(size);
    for (int i = 0; i < size; ++i)
        bytes[i] = (char)i;
    return bytes;
}

} // namespace

TEST_P(ByteArrayInputStreamSteps, MovesWithinTheContent)
{
    const StreamCase& c = GetParam();
    const std::vector<char> content = counting(c.size);
    ByteArrayInputStream in(content.data(), c.size);
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // The position is worked out from what is left, and must be taken before the call moves
        // it: with 10 bytes and 7 available, the next read has to start at content[3].
        const int before = c.size - in.available();
        if (s.op == READ)
        {
            // At least one byte is allocated even for a zero or negative count, so there is a
            // filler byte to check afterwards. The filler 0x5A is 90, a value that the content, at
            // most 39, cannot contain.
            std::vector<char> buffer(s.arg > 0 ? s.arg : 1, (char)0x5A);
            const int got = in.read(buffer.data(), s.arg);
            EXPECT_EQ(got, s.result);
            for (int k = 0; k < got; ++k)
                EXPECT_EQ(buffer[k], content[before + k]);
            // The first byte behind the returned ones must still be filler. A read that fills the
            // whole buffer leaves no such byte, hence the condition. For a count of -5 the buffer
            // has one byte and buffer[0] is checked.
            if (got < (int)buffer.size())
            {
                EXPECT_EQ(buffer[got > 0 ? got : 0], (char)0x5A) << "wrote past what it returned";
            }
        }
        else if (s.op == SKIP)
        {
            EXPECT_EQ(in.skip(s.arg), s.result);
        }
        else
        {
            EXPECT_EQ(in.seek(s.arg, (InputStream::SeekMode)s.mode), s.result != 0);
        }
        // Checked after refused calls too, which is how the rows show that a failed seek leaves
        // the position alone.
        EXPECT_EQ(in.available(), s.available);
    }
}

// In SeekPastTheEndIsRefused the stream stands at 2, so 9 from there would be 11 of 10 and is
// refused, while the last read still gets 8 bytes. In SeekOffsetsDoNotOverflow the position is 5,
// and 5 + INT_MAX does not fit an int; a wrapped sum could pass a range check, so these rows
// expect false and 5 bytes still available.
INSTANTIATE_TEST_SUITE_P(Steps, ByteArrayInputStreamSteps, ::testing::Values(
    StreamCase{"ReadPastTheEnd", 4, {{READ, 10, 0, 4, 0}, {READ, 10, 0, 0, 0}}},
    StreamCase{"SkipStopsAtTheEnd", 40, {{SEEK, 10, 0, 1, 30}, {SKIP, 100, 0, 30, 0}, {SKIP, 1, 0, 0, 0}}},
    StreamCase{"SeekFromEndThenCurrent", 10, {{SEEK, -4, 2, 1, 4}, {SEEK, 3, 1, 1, 1}, {READ, 5, 0, 1, 0}}},
    StreamCase{"UnknownModeMovesNothing", 10, {{READ, 3, 0, 3, 7}, {SEEK, 0, 5, 1, 7}, {SEEK, 2, -1, 1, 7}, {SEEK, 1, 3, 1, 7}}},
    StreamCase{"SeekToTheEndIsAllowed", 10, {{SEEK, 10, 0, 1, 0}, {READ, 5, 0, 0, 0}, {SEEK, 0, 2, 1, 0}}},
    StreamCase{"SeekPastTheEndIsRefused", 10,
               {{READ, 2, 0, 2, 8}, {SEEK, 11, 0, 0, 8}, {SEEK, 1, 2, 0, 8}, {SEEK, 9, 1, 0, 8}, {READ, 100, 0, 8, 0}}},
    StreamCase{"SeekBeforeTheStartIsRefused", 10,
               {{SEEK, -1, 0, 0, 10}, {SEEK, -11, 2, 0, 10}, {SEEK, -1, 1, 0, 10}, {READ, 1, 0, 1, 9}}},
    StreamCase{"SeekOffsetsDoNotOverflow", 10,
               {{READ, 5, 0, 5, 5}, {SEEK, INT_MAX, 1, 0, 5}, {SEEK, INT_MIN, 1, 0, 5}, {SEEK, INT_MAX, 2, 0, 5}}},
    StreamCase{"NegativeCountsDoNothing", 10, {{READ, -5, 0, 0, 10}, {SKIP, -5, 0, 0, 10}, {READ, 0, 0, 0, 10}}},
    StreamCase{"EmptyStream", 0, {{READ, 1, 0, 0, 0}, {SEEK, 0, 2, 1, 0}, {SEEK, 1, 0, 0, 0}, {SKIP, 3, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// A stream built from another one takes over that source's name, which keeps messages that quote
// the name pointing at the real origin.
TEST(ByteArrayInputStream, NamesItselfAfterItsSource)
{
    EXPECT_STREQ(ByteArrayInputStream().toString().c_str(), "ByteArrayInputStream");
    ScriptedInputStream source(10, 10);
    EXPECT_STREQ(ByteArrayInputStream(source).toString().c_str(), "scripted");
}

// Resetting without bytes resizes the existing content and goes back to its start. After the reset
// to 3, bytes 4 to 6 are gone for good, so growing to 5 gives 1, 2, 3, 0, 0 and not 1 to 5.
TEST(ByteArrayInputStream, ResetWithoutBytesKeepsThePrefixAndZeroFills)
{
    const char bytes[] = {1, 2, 3, 4, 5, 6};
    ByteArrayInputStream in(bytes, 6);
    in.skip(4);
    in.reset(nullptr, 3);
    EXPECT_EQ(in.available(), 3);
    in.reset(nullptr, 5);
    ASSERT_EQ(in.size(), 5);
    const char expected[] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(in.data()[i], expected[i]) << i;
    // A negative length counts as zero, in reset as well as in the constructor.
    in.reset(nullptr, -4);
    EXPECT_EQ(in.size(), 0);
    EXPECT_EQ(ByteArrayInputStream(bytes, -1).available(), 0);
}

namespace
{

// A source whose reported length may disagree with what it delivers, and the size the stream must
// end up with after copying it.
struct DrainCase
{
    const char* name;
    int total;      // bytes the source has
    // -1 stands for a length the source does not know.
    int available;  // what it reports
    // The value 1 <<30 is larger than any total in the table, so it means no limit per read.
    int chunk;      // most it delivers per read
    int expected;   // bytes the drained stream must hold
};

class DrainingConstructor : public ::testing::TestWithParam<DrainCase>
{
};

} // namespace

TEST_P(DrainingConstructor, HoldsExactlyTheDeliveredBytes)
{
    const DrainCase& c = GetParam();
    ScriptedInputStream source(c.total, c.available, c.chunk);
    ByteArrayInputStream in(source);
    // The sizes are asserted before the loop, because data()[i] may only be touched for indices
    // the stream really holds.
    ASSERT_EQ(in.available(), c.expected);
    ASSERT_EQ(in.size(), c.expected);
    for (int i = 0; i < c.expected; ++i)
        ASSERT_EQ((unsigned char)in.data()[i], ScriptedInputStream::byteAt(i)) << "byte " << i;
    // No request may be for zero bytes or fewer, since its answer of 0 could not be told from the
    // end of the source.
    for (int asked : source.asked)
        EXPECT_GT(asked, 0);
}

// A reported length acts as an upper bound: 100 reported of 300 gives 100 bytes, while 5000
// reported of 3000 gives 3000. With -1 the source is read until it has nothing more, however small
// the pieces are.
INSTANTIATE_TEST_SUITE_P(Sources, DrainingConstructor, ::testing::Values(
    DrainCase{"UnknownLength2500", 2500, -1, 1 << 30, 2500},
    DrainCase{"UnknownLengthExactly2048", 2048, -1, 1 << 30, 2048},
    DrainCase{"UnknownLengthOneByteReads", 3000, -1, 1, 3000},
    DrainCase{"UnknownLengthShortReads", 5000, -1, 700, 5000},
    DrainCase{"KnownLengthInPieces", 3000, 3000, 1000, 3000},
    DrainCase{"KnownLengthOverstated", 3000, 5000, 1 << 30, 3000},
    DrainCase{"HugeLengthAnnouncedFewBytesSent", 10, 2000000000, 1 << 30, 10},
    DrainCase{"KnownLengthTakenAsTold", 300, 100, 1 << 30, 100},
    DrainCase{"Empty", 0, 0, 1 << 30, 0},
    DrainCase{"EmptyUnknownLength", 0, -1, 1 << 30, 0}),
    [](const ::testing::TestParamInfo<DrainCase>& info) { return std::string(info.param.name); });

// A known length of 0 needs no read at all, whereas an unknown length can be settled only by
// reading.
TEST(ByteArrayInputStream, DrainingAnEmptyKnownSourceReadsNothing)
{
    ScriptedInputStream source(0, 0);
    ByteArrayInputStream in(source);
    EXPECT_TRUE(source.asked.empty());
}

// The inherited skip works by reading and discarding, at most 256 bytes at a time, until the count
// is reached or a read gives 0. Skipping 600 of 1000 asks for 256, 256 and 88. With 300 bytes in
// the source the answers are 256, 44 and 0, and the result is 300.
TEST(InputStreamDefaultSkip, ReadsInChunksOf256UntilTheEnd)
{
    struct Case
    {
        int total;
        int skip;
        int result;
        std::vector<int> asked;
        std::vector<int> answered;
    };
    const Case cases[] = {
        {300, 600, 300, {256, 256, 256}, {256, 44, 0}},
        {1000, 600, 600, {256, 256, 88}, {256, 256, 88}},
        {1000, 100, 100, {100}, {100}},
        {1000, 0, 0, {}, {}},
        {1000, -3, 0, {}, {}},
        {0, 10, 0, {10}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("total " + std::to_string(c.total) + ", skip " + std::to_string(c.skip));
        // The reported length is -1, so the end shows itself only through a read that returns 0.
        ScriptedInputStream source(c.total, -1);
        EXPECT_EQ(source.skip(c.skip), c.result);
        EXPECT_EQ(source.asked, c.asked);
        EXPECT_EQ(source.answered, c.answered);
    }
}

// The array belongs to the caller: the stream empties it on construction, appends to it, and must
// leave it alive when destroyed. The inner scope ends the stream before the content is examined.
TEST(ByteArrayOutputStream, BorrowedArrayIsEmptiedFilledAndSurvives)
{
    lang::Array<unsigned char> target;
    target.add(7);
    target.add(8);
    {
        ByteArrayOutputStream out(&target);
        EXPECT_EQ(target.size(), 0);
        out.write("abc", 3);
        out.write("de", 2);
        // Neither a null pointer with length 0 nor a negative length may add anything, so the size
        // stays at 3 + 2 = 5.
        out.write(nullptr, 0);
        out.write("zz", -2);
        EXPECT_EQ(out.size(), 5);
        EXPECT_STREQ(out.toString().c_str(), "ByteArrayOutputStream");
    }
    ASSERT_EQ(target.size(), 5);
    EXPECT_EQ(std::string((const char*)target.data(), 5), "abcde");
}

TEST(ByteArrayOutputStream, OwnedArrayGrowsByteByByteAndResets)
{
    // Deleted with the stream: the leak checker sees it when it is not.
    lang::Ptr<ByteArrayOutputStream> out = new ByteArrayOutputStream(0);
    for (int i = 0; i < 10000; ++i)
    {
        // The value wraps at 256, as in 9 * 31 = 279, stored as 23. Because 31 is odd, 256
        // neighbouring bytes all differ, so a byte lost or doubled while growing shows up.
        const unsigned char b = (unsigned char)(i * 31);
        out->write(&b, 1);
    }
    ASSERT_EQ(out->size(), 10000);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(out->array()[i], (unsigned char)(i * 31));
    // Taken before the reset, which must drop the content but keep the memory for reuse.
    const int capacity = out->array().capacity();
    out->reset();
    EXPECT_EQ(out->size(), 0);
    EXPECT_EQ(out->array().capacity(), capacity);
    EXPECT_GE(ByteArrayOutputStream(100).array().capacity(), 100);
}

// The filter's counter follows the position as long as it can be worked out from the call. Reads
// and skips add what was really passed, seeks from the start set it and seeks from the current
// position shift it: 10, then 8 after -2. A seek from the end leaves it at 8 although the source
// stands at 20.
TEST(FilterInputStream, CountsWhatPassesAndFollowsSeeks)
{
    const std::vector<char> content = counting(20);
    ByteArrayInputStream source(content.data(), 20);
    FilterInputStream filter(&source);
    struct Case
    {
        Op op;
        int arg;
        int mode;
        int result;
        int bytesRead;
    };
    const Case steps[] = {
        {SEEK, 10, 0, 1, 10},
        {SEEK, -2, 1, 1, 8},
        {SEEK, 0, 2, 1, 8},     // at the end now: an end-relative seek leaves the count
        {SEEK, 50, 0, 0, 8},    // refused by the source: unchanged
        {SEEK, 4, 0, 1, 4},
        {READ, 3, 0, 3, 7},
        {SKIP, 5, 0, 5, 12},
        {READ, 100, 0, 8, 20},
        {READ, 1, 0, 0, 20},
    };
    // Large enough for the biggest read in the table, which asks for 100 bytes.
    char buffer[100];
    for (const Case& s : steps)
    {
        int result;
        if (s.op == READ)
            result = filter.read(buffer, s.arg);
        else if (s.op == SKIP)
            result = filter.skip(s.arg);
        else
            result = filter.seek(s.arg, (InputStream::SeekMode)s.mode) ? 1 : 0;
        EXPECT_EQ(result, s.result) << "op " << s.op << " " << s.arg;
        EXPECT_EQ(filter.bytesRead(), s.bytesRead) << "op " << s.op << " " << s.arg;
        // The filter keeps no data of its own, so both must report the same rest after every step.
        EXPECT_EQ(filter.available(), source.available());
    }
    EXPECT_EQ(filter.toString(), source.toString());
}
