/*
 * Checks how a reply header is collected byte by byte and then read. A header object made for one
 * URL takes bytes through feed until it reports the end; parse then applies a body limit, and only
 * after that are status, length and chunked coding asked for. Refusals are compared by their whole
 * message text, so a change of wording fails these tests. The tables hold one reply per row, and
 * the trace names the row that failed.
 */
#include "net/HttpReplyHeader.h"

#include "lang/Exception.h"
#include "net/NetLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Feeds reply bytes as the client does; returns how many were taken
    // before the header was complete (or all of them).
    size_t feed(net::HttpReplyHeader& header, const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // add returns true on the byte that completes the header. Stopping there keeps body
            // bytes out of the object, and i + 1 turns the index into a count that includes that
            // byte.
            if (header.add(bytes[i]))
                return i + 1;
        }
        // Reached when the input ends before a blank line; an empty reply gives 0 without a single
        // add.
        return bytes.size();
    }

    std::string message(const lang::Exception& e)
    {
        // Copying into a std::string makes the comparisons work on text, independent of how long
        // the formatted message lives.
        return e.getMessage().format().c_str();
    }
}

TEST(HttpReplyHeaderTest, HeaderEndsAtTheFirstBlankLine)
{
    net::HttpReplyHeader header("http://h/a");
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n";
    // The head is 38 bytes (17 + 19 + 2) and 45 are offered. The second blank line, after "abc",
    // must not move the end.
    EXPECT_EQ(head.size(), feed(header, head + "abc\r\n\r\n"));
    EXPECT_EQ((int)head.size(), header.size());
}

TEST(HttpReplyHeaderTest, StatusAndLength)
{
    const struct
    {
        const char* reply;
        int status;
        // -1 means no length line was found, which differs from 0: "Content-Length: abc" gives 0,
        // a 204 reply without the field gives -1.
        int length;
    } cases[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", 200, 1234 },
        { "HTTP/1.0 204 No Content\r\n\r\n", 204, -1 },
        { "HTTP/1.1 299\r\n\r\n", 299, -1 },
        // Cut short by the server: what arrived counts.
        { "HTTP/1.1 200 OK\r\nContent-Length: 7", 200, 7 },
        { "HTTP/1.1 200", 200, -1 },
        // The field's name in any letter case at the start of its line, blanks around its value.
        { "HTTP/1.1 200 OK\r\ncontent-length: 1234\r\n\r\n", 200, 1234 },
        { "HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\n", 200, 5 },
        { "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:   5\r\n\r\n", 200, 5 },
        { "HTTP/1.1 200 OK\r\ncOnTeNt-LeNgTh:\t5 \t\r\n\r\n", 200, 5 },
        { "HTTP/1.1 200 OK\ncontent-length: 5\n\n", 200, 5 },
        // Another field whose name ends the same, or one that only holds the name, is not the length.
        { "HTTP/1.1 200 OK\r\nX-Original-Content-Length: 7\r\nContent-Length: 5\r\n\r\n", 200, 5 },
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Original-Content-Length: 7\r\n\r\n", 200, 5 },
        { "HTTP/1.1 200 OK\r\nX-Original-Content-Length: 7\r\n\r\n", 200, -1 },
        { "HTTP/1.1 200 OK\r\nVia: Content-Length: 7\r\n\r\n", 200, -1 },
        { "HTTP/1.1 200 OK\r\nContent-Length : 7\r\n\r\n", 200, -1 },
        { "HTTP/1.1 200 Content-Length: 7\r\n\r\n", 200, -1 },
        // Read as strtol would: blanks skipped, digits up to the first other byte.
        { "HTTP/1.1 200 OK\r\nContent-Length:    42xyz\r\n\r\n", 200, 42 },
        { "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n", 200, 5 },
        { "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", 200, 0 },
        { "HTTP/1.1 200 OK\r\nContent-Length: -0\r\n\r\n", 200, 0 },
        // Repeated lines that agree.
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length:5\r\n\r\n", 200, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        // A new object per row, so a length kept from one reply cannot clash with the next one's.
        net::HttpReplyHeader header("http://h/a");
        feed(header, c.reply);
        // parse also has to work after a reply that was cut short, where add never returned true.
        // The limit must be at least 1234, the largest length in the table, or that row would be
        // refused.
        header.parse(net::HTTP_DEFAULT_MAX_BODY_BYTES);
        EXPECT_EQ(c.status, header.status());
        EXPECT_EQ(c.length, header.contentLength());
    }
}

TEST(HttpReplyHeaderTest, RefusedReplies)
{
    const struct
    {
        // A std::string rather than a char pointer, because one row holds a zero byte at which a C
        // string would end.
        std::string reply;
        // 101 is just over the limit of 100. The twenty-digit length does not fit in 64 bits and
        // must still be reported as too long, not wrap to a small or negative number.
        int maxBody;
        // Null marks the row that must be accepted.
        const char* message;
    } cases[] = {
        { "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n", 100,
          "Request for http://h/a failed with HTTP status 404" },
        { "HTTP/1.1 301 Moved\r\nLocation: http://x/\r\n\r\n", 100, "Request for http://h/a failed with HTTP status 301" },
        { "HTTP/1.1 500 Oops\r\n\r\n", 100, "Request for http://h/a failed with HTTP status 500" },
        { "HTTP/1.1 199 Early\r\n\r\n", 100, "Request for http://h/a failed with HTTP status 199" },
        { "", 100, "Malformed HTTP reply from http://h/a" },
        { "<html>hello</html>\r\n\r\n", 100, "Malformed HTTP reply from http://h/a" },
        { "HTTP/1.1 20 OK\r\n\r\n", 100, "Malformed HTTP reply from http://h/a" },
        { "HTTP/1.1 2000 OK\r\n\r\n", 100, "Malformed HTTP reply from http://h/a" },
        { "HTTP/ 200 OK\r\n\r\n", 100, "Malformed HTTP reply from http://h/a" },
        { "HTTP/1.1  200 OK\r\n\r\n", 100, "Malformed HTTP reply from http://h/a" },
        { std::string("HTTP/1.1 200 OK\r\nContent-Length: 1") + std::string(1, '\0') + "\r\n\r\n", 100, nullptr },
        { "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", 100,
          "Reply from http://h/a is longer than the limit of 100 bytes" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", 100,
          "Reply from http://h/a is longer than the limit of 100 bytes" },
        { "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", 100, "Invalid Content-Length in reply from http://h/a" },
        // Lengths that differ leave the body's end unknown.
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 9\r\n\r\n", 100,
          "Invalid Content-Length in reply from http://h/a" },
        { "HTTP/1.1 200 OK\r\ncontent-length: 5\r\nCONTENT-LENGTH: 0\r\n\r\n", 100,
          "Invalid Content-Length in reply from http://h/a" },
        { "HTTP/1.1 200 OK\r\ncontent-length: -5\r\n\r\n", 100, "Invalid Content-Length in reply from http://h/a" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        net::HttpReplyHeader header("http://h/a");
        feed(header, c.reply);
        // Handled before the comparison below, since a std::string must not be compared with a
        // null pointer.
        if (c.message == nullptr)
        {
            // An embedded zero byte is just another byte.
            EXPECT_NO_THROW(header.parse(c.maxBody));
            // Digits are read up to the zero byte, so "1" followed by it gives 1.
            EXPECT_EQ(1, header.contentLength());
            continue;
        }
        try
        {
            header.parse(c.maxBody);
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(c.message, message(e));
        }
    }
}

TEST(HttpReplyHeaderTest, HeaderLimitIsInclusive)
{
    const std::string start = "HTTP/1.1 200 OK\r\nX-Fill: ";
    const std::string end = "\r\n\r\n";

    // Exactly at the limit: accepted.
    net::HttpReplyHeader full("http://h/a");
    // The filler takes what the other parts leave: with a limit of 16384 it is 16384 - 25 - 4 =
    // 16355 bytes.
    const std::string fits = start + std::string(net::HTTP_MAX_HEADER_BYTES - start.size() - end.size(), 'x') + end;
    EXPECT_EQ(fits.size(), feed(full, fits));
    // The 100 limits the body only; a header far longer than that passes.
    EXPECT_NO_THROW(full.parse(100));

    // One byte more: refused while it arrives.
    net::HttpReplyHeader over("http://h/a");
    try
    {
        // No blank line is sent, so the header cannot complete first. The exception comes out of
        // add, through feed, before parse is ever called.
        feed(over, start + std::string(net::HTTP_MAX_HEADER_BYTES, 'x'));
        ADD_FAILURE() << "no exception";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ("Reply header from http://h/a is longer than 16384 bytes", message(e));
        // The refused byte is not counted: the size stays at the limit.
        EXPECT_EQ(net::HTTP_MAX_HEADER_BYTES, over.size());
    }
}

TEST(HttpReplyHeaderTest, ChunkedCodingIsTheLastCodingOfTransferEncoding)
{
    const struct
    {
        // Whole header lines with their line ends, placed after a Content-Length of 5. Two
        // Transfer-Encoding lines act as one list, so gzip followed by chunked on the next line
        // counts as chunked.
        const char* lines;
        bool chunked;
    } cases[] = {
        { "Transfer-Encoding: chunked\r\n", true },
        { "TRANSFER-ENCODING:Chunked  \r\n", true },
        { "transfer-encoding: gzip, chunked\r\n", true },
        { "Transfer-Encoding: chunked, gzip\r\n", false },
        { "Transfer-Encoding: gzip\r\n", false },
        { "X-Transfer-Encoding: chunked\r\n", false },
        { "Transfer-Encoding : chunked\r\n", false },
        { "Transfer-Encoding: xchunked\r\n", false },
        { "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", true },
        { "Via: x\r\nTransfer-Encoding: chunked", true },       // no blank line: cut short
        { "X-Original-Transfer-Encoding: chunked\r\n", false },
        { "transfer-encoding:\tCHUNKED\r\n", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        net::HttpReplyHeader header("http://h/a");
        // The closing line end makes the blank line only if the row ends its own line. For the row
        // that doesn't, it merely ends that line and the header stays incomplete.
        feed(header, std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n") + c.lines + "\r\n");
        header.parse(1000);
        EXPECT_EQ(c.chunked, header.chunked());
        // A chunked body has no length, whatever Content-Length says.
        EXPECT_EQ(c.chunked ? -1 : 5, header.contentLength());
    }
}
