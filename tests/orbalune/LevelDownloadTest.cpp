// The level download's pieces that need no network: reading a stream
// whole within a limit, and the check of a user id before it goes into a
// request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "orbalune/LevelDownload.h"

namespace
{
    // Copies the text while the temporary that format() returns still lives, so the caller gets a
    // string of its own.
    std::string message(const lang::Exception& e)
    {
        return e.getMessage().format().c_str();
    }
}

TEST(LevelDownload, ReadAllTakesTheWholeStreamWithinItsLimit)
{
    // One byte longer than the limit, so one buffer serves the whole table: a case streams its
    // first size bytes, and the last byte is reached just by the two cases of 1048577.
    const std::vector<unsigned char> bytes(1048577, 'x');
    const struct
    {
        const char* what;
        int size;
        // The length the caller expects (-1: unknown, read to the end).
        int expected;
        int limit;
        // Empty: the bytes are read.
        const char* refusal;
    } cases[] = {
        {"announced, at the limit", 1048576, 1048576, 1048576, ""},
        {"unknown, at the limit", 1048576, -1, 1048576, ""},
        {"unknown, empty", 0, -1, 1048576, ""},
        {"announced beyond the limit", 1048577, 1048577, 1048576, "Level download longer than 1048576 bytes"},
        {"unknown, beyond the limit", 1048577, -1, 1048576, "Level download longer than 1048576 bytes"},
        {"announced, cut short", 10, 20, 1048576, "Level download cut short"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        io::ByteArrayInputStream in(bytes.data(), c.size);
        try
        {
            lang::Array<unsigned char> got = orbalune::LevelDownload::readAll(in, c.expected, c.limit);
            // Reached when readAll returned; a case that expected a refusal fails here, as its
            // text is not empty.
            EXPECT_EQ(std::string(c.refusal), "");
            EXPECT_EQ(got.size(), c.size);
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(message(e), c.refusal);
        }
    }
}

TEST(LevelDownload, AUserIdMustGoIntoTheQueryAsItStands)
{
    // A refusal names the zero-based index of the first byte that may not stand in the query:
    // "42\n" fails at 2, and the two-byte letter at the end of "caf\xc3\xa9" at 3, its first byte.
    // A percent sign, "=" and "+" pass.
    const struct
    {
        const char* uid;
        const char* refusal;
    } cases[] = {
        {"42", nullptr},
        {"a-b_c.d~e=f+g%20", nullptr},
        {"4 2", "Invalid character in user id at 1"},
        {"42\n", "Invalid character in user id at 2"},
        {"4\r\nX: 1", "Invalid character in user id at 1"},
        {"\t", "Invalid character in user id at 0"},
        {"caf\xc3\xa9", "Invalid character in user id at 3"},
        {"42&version=9", "Invalid character in user id at 2"},
        {"42#", "Invalid character in user id at 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid);
        try
        {
            orbalune::LevelDownload::checkUserId(c.uid);
            EXPECT_EQ(c.refusal, nullptr);
        }
        catch (const lang::Exception& e)
        {
            // Ends the test on an unexpected refusal; comparing the message with a null pointer
            // below would be undefined.
            ASSERT_NE(c.refusal, nullptr);
            EXPECT_EQ(message(e), c.refusal);
        }
    }
}
