/*
 * Runs the HTTP input stream against a real server on the loopback interface that plays back
 * scripted replies. The constructor parses the URL, connects, sends the request and reads the
 * reply header; later reads deliver the body, so the tests note in which of the two phases a
 * failure appears. Case tables cover URLs, request bytes, good replies and broken ones, and
 * failures are told apart by their exact messages. Servers that stay open, stay silent or send
 * slowly show that the end of the body, the time-out, the deadline and cancellation each stop a
 * transfer.
 */
#include "net/HttpFileInputStream.h"

#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testsupport::LoopbackHttpServer;

namespace
{
    // Far shorter than the 5000 ms for which some servers hold the connection, so a client that
    // waits for the close fails with a time-out instead of passing late.
    const int SHORT_TIMEOUT_MS = 300;

    // The formatted text is copied into the returned std::string before the temporaries it comes
    // from are destroyed.
    std::string message(const lang::Exception& e)
    {
        return e.getMessage().format().c_str();
    }

    // Fields not set here keep their defaults; a test that needs a slow reply sets
    // dripMilliseconds itself.
    LoopbackHttpServer::Answer answer(const std::string& reply, int holdMilliseconds = 0)
    {
        LoopbackHttpServer::Answer a;
        a.reply = reply;
        a.holdMilliseconds = holdMilliseconds;
        return a;
    }

    // Reads in chunks of the given size until a read comes back short, as
    // the stream's users do.
    std::string readAll(io::InputStream& in, int chunk)
    {
        std::string body;
        std::vector<char> buffer(chunk);
        for (;;)
        {
            // A full chunk never proves the end. A body of 3000 bytes read in chunks of 3000 takes
            // two calls, the second returning 0.
            const int n = in.read(buffer.data(), chunk);
            // n is used as a count and must not be negative; failures are expected as exceptions
            // from read.
            body.append(buffer.data(), n);
            if (n < chunk)
                return body;
        }
    }

    // The letters repeat every 26 bytes, so lost, doubled or swapped bytes show up unless the
    // shift is a multiple of 26. A shorter pattern is a prefix of a longer one, which lets
    // pattern(5) stand for the first 5 bytes of pattern(30).
    std::string pattern(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (char)('a' + i % 26);
        return s;
    }
}

TEST(HttpFileInputStreamTest, UrlParts)
{
    // The scheme may be left out, the port then being 80 unless one is given. In "h:1/x/y" the
    // colon starts a port, since a scheme would need "://". The query stays part of the path.
    const struct
    {
        const char* url;
        const char* host;
        unsigned short port;
        const char* path;
    } cases[] = {
        { "http://levels.example.com/levels/get.php?id=3", "levels.example.com", 80, "/levels/get.php?id=3" },
        { "http://levels.example.com:8080/a", "levels.example.com", 8080, "/a" },
        { "levels.example.com/a", "levels.example.com", 80, "/a" },
        { "http://h/", "h", 80, "/" },
        { "h:1/x/y", "h", 1, "/x/y" },
        { "http://h:65535/", "h", 65535, "/" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(lang::String(c.host), net::HttpFileInputStream::parseHost(c.url));
        EXPECT_EQ(c.port, net::HttpFileInputStream::parsePort(c.url));
        EXPECT_EQ(lang::String(c.path), net::HttpFileInputStream::parsePath(c.url));
    }
}

// Every refused URL fails before anything is sent: the server sees no connection.
TEST(HttpFileInputStreamTest, RefusedUrlsNeverConnect)
{
    // The server holds a good reply ready, so a URL that slipped through would connect and
    // succeed, and both checks below would notice.
    LoopbackHttpServer server({ answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Positions in the messages count from 0 at the path's leading slash: in "/a b" the blank is
    // at 2. The count is in bytes, so the first byte of the accented letter in "/caf..." is at 4.
    // base.substr(4) drops "http" and keeps "://" with host and port, which lets other schemes, or
    // an empty one, be put in front. Port 65536 is one past the largest, and 000080000 is too
    // large despite its leading zeros.
    const struct
    {
        std::string url;
        std::string message;
    } cases[] = {
        { base, "Missing filename in url " + base },
        { base + "/a b", "Invalid character in url path at 2" },
        { base + "/a\r\nX-Injected: 1", "Invalid character in url path at 2" },
        { base + "/\x7f", "Invalid character in url path at 1" },
        { base + "/caf\xc3\xa9", "Invalid character in url path at 4" },
        { base + "/\t", "Invalid character in url path at 1" },
        { "http://127.0.0.1\r\nX-Injected: 1:" + std::to_string(server.port()) + "/a", "Invalid host name in url" },
        { "http://127.0.0.1 /a", "Invalid host name in url" },
        { "http://ex_ample.com/a", "Invalid host name in url" },
        { "http://h\xc3\xa9.com/a", "Invalid host name in url" },
        { "http:///a", "Invalid host name in url" },
        { "http://127.0.0.1:0/a", "Invalid port in url" },
        { "http://127.0.0.1:65536/a", "Invalid port in url" },
        { "http://127.0.0.1:000080000/a", "Invalid port in url" },
        { "http://127.0.0.1:80a/a", "Invalid port in url" },
        { "http://127.0.0.1:/a", "Invalid port in url" },
        // Only plain HTTP: an address meant for TLS never goes out in clear.
        { "https" + base.substr(4) + "/a", "Unsupported scheme \"https\" in url: only http:// is spoken" },
        { "HTTPS" + base.substr(4) + "/a", "Unsupported scheme \"HTTPS\" in url: only http:// is spoken" },
        { "ftp" + base.substr(4) + "/a", "Unsupported scheme \"ftp\" in url: only http:// is spoken" },
        { "httpx" + base.substr(4) + "/a", "Unsupported scheme \"httpx\" in url: only http:// is spoken" },
        { base.substr(4) + "/a", "Unsupported scheme \"\" in url: only http:// is spoken" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        try
        {
            net::HttpFileInputStream stream(c.url.c_str(), "", net::HTTP_DEFAULT_MAX_BODY_BYTES, SHORT_TIMEOUT_MS);
            // This only records a failure and throws nothing, so the loop goes on to the remaining
            // URLs.
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(c.message, message(e));
        }
    }
    // Gives a stray connection time to reach the server and be counted before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, server.connections());
}

TEST(HttpFileInputStreamTest, RequestBytes)
{
    // The requests are compared whole, so field order, blanks and line ends all matter. With an
    // empty user agent the User-Agent line is left out altogether rather than sent empty. {port}
    // stands for the server's port, which is known only at run time.
    const struct
    {
        std::string path;
        bool withScheme;
        std::string userAgent;
        std::string request;
    } cases[] = {
        { "/levels/get.php?id=3", true, "",
          "GET /levels/get.php?id=3 HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept: */*\r\nConnection: close\r\n\r\n" },
        { "/a", false, "Orbalune/1.4",
          "GET /a HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept: */*\r\nUser-Agent: Orbalune/1.4\r\n"
          "Connection: close\r\n\r\n" },
        { "/", true, "x y",
          "GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept: */*\r\nUser-Agent: x y\r\nConnection: close\r\n\r\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LoopbackHttpServer server({ answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") });
        std::string url = server.url(c.path);
        if (!c.withScheme)
            url = url.substr(std::string("http://").size());
        // Constructing the stream is enough to send the request; nothing is read from the body
        // before the server's record is examined.
        net::HttpFileInputStream stream(url.c_str(), c.userAgent.c_str());
        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(1u, requests.size());
        // The URL's port (not 80 here) is written in the Host line too.
        std::string expected = c.request;
        // 6 is the length of "{port}". Each request in the table must contain it, because replace
        // would throw on a position that was not found.
        expected.replace(expected.find("{port}"), 6, std::to_string(server.port()));
        EXPECT_EQ(expected, requests[0]);
    }
}

TEST(HttpFileInputStreamTest, HttpSchemeInAnyLetterCase)
{
    for (const char* scheme : { "HTTP", "hTtP", "http" })
    {
        SCOPED_TRACE(scheme);
        LoopbackHttpServer server({ answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") });
        // substr(4) cuts off the lower-case "http" and keeps the rest from "://" on.
        const std::string url = scheme + server.url("/f").substr(4);
        net::HttpFileInputStream stream(url.c_str(), "");
        EXPECT_EQ("ok", readAll(stream, 10));
    }
}

TEST(HttpFileInputStreamTest, Replies)
{
    const std::string body1234 = pattern(1234);
    const std::string body3000 = pattern(3000);
    // available is the announced body length, or -1 when the end is only found by reading: no
    // Content-Length, or a chunked body, where a length given as well is ignored. Chunk sizes are
    // hexadecimal: E is 14, 4D2 is 1234 and bb8 is 3000. Text after a semicolon on the size line
    // and trailer fields are not part of the body. A limit equal to the body's size still passes,
    // and bytes sent beyond an announced length are not counted against it.
    const struct
    {
        const char* name;
        std::string reply;
        int maxBody;
        // Varied on purpose: larger than the body, smaller than it and equal to it, so chunk
        // borders of the reply and of the reader rarely coincide.
        int chunk;
        int available;
        std::string body;
    } cases[] = {
        { "with length", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n" + body1234,
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 2000, 1234, body1234 },
        { "length in lower case", "HTTP/1.1 200 OK\r\ncontent-length: 1234\r\n\r\n" + body1234,
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 2000, 1234, body1234 },
        // Where the length field was missed, the body would run on to the close.
        { "length without a space", "HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\n" + pattern(30),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, 5, pattern(5) },
        { "length in capitals with blanks", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:   5\r\n\r\n" + pattern(30),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, 5, pattern(5) },
        { "another field's name ending in the length's, before it",
          "HTTP/1.1 200 OK\r\nX-Original-Content-Length: 7\r\nContent-Length: 5\r\n\r\n" + pattern(30),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, 5, pattern(5) },
        { "another field's name ending in the length's, after it",
          "HTTP/1.1 200 OK\r\ncontent-length: 5\r\nX-Original-Content-Length: 7\r\n\r\n" + pattern(30),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, 5, pattern(5) },
        { "another field's name ending in the length's, alone",
          "HTTP/1.1 200 OK\r\nX-Original-Content-Length: 7\r\n\r\n" + pattern(30),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, -1, pattern(30) },
        { "chunked in lower case", "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, -1, "hello" },
        { "chunked without a space", "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING:chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, -1, "hello" },
        { "without length", "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + body3000,
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 1024, -1, body3000 },
        { "more than announced", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n" + pattern(30),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 64, 5, pattern(5) },
        { "more than announced and the limit", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + pattern(1001),
          1000, 4096, 10, pattern(10) },
        { "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     "4\r\nWiki\r\n5;name=value\r\npedia\r\nE \r\n in\r\n\r\nchunks.\r\n0\r\nX-Sum: 1\r\n\r\n",
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 5, -1, "Wikipedia in\r\n\r\nchunks." },
        { "chunked with a length, bare line ends, upper-case hex",
          "HTTP/1.1 200 OK\r\nContent-Length: 3\r\ntransfer-encoding: gzip, CHUNKED\r\n\r\n"
          "4D2\n" + body1234 + "\n0\n\n", net::HTTP_DEFAULT_MAX_BODY_BYTES, 100, -1, body1234 },
        { "chunked, empty", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 10, -1, "" },
        { "chunked, exactly at the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "bb8\r\n" + body3000 + "\r\n0\r\n\r\n", 3000, 3000, -1, body3000 },
        { "another coding is not chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n3\r\nabc",
          net::HTTP_DEFAULT_MAX_BODY_BYTES, 100, -1, "3\r\nabc" },
        { "closes inside the header", "HTTP/1.1 200 OK\r\nContent-Le", net::HTTP_DEFAULT_MAX_BODY_BYTES, 10, -1, "" },
        { "no content", "HTTP/1.1 204 No Content\r\n\r\n", net::HTTP_DEFAULT_MAX_BODY_BYTES, 10, -1, "" },
        { "body exactly at the limit", "HTTP/1.1 200 OK\r\n\r\n" + body3000, 3000, 5000, -1, body3000 },
        { "length exactly at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + body3000, 3000, 1000,
          3000, body3000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own server with a single scripted answer, so nothing carries over
        // between replies.
        LoopbackHttpServer server({ answer(c.reply) });
        net::HttpFileInputStream stream(server.url("/f").c_str(), "", c.maxBody);
        EXPECT_EQ(c.available, stream.available());
        EXPECT_EQ(c.body, readAll(stream, c.chunk));
        // Same value as before reading: available reports the announced length, not the bytes
        // still to come.
        EXPECT_EQ(c.available, stream.available());
        // The body comes straight from a connection, so even going back to the beginning is
        // refused.
        EXPECT_FALSE(stream.seek(0, io::InputStream::SEEKMODE_BEGIN));
        EXPECT_EQ(lang::String(), stream.toString());
    }
}

// The body ends where the reply says, not where the server closes: a
// connection kept open after it is never waited for.
TEST(HttpFileInputStreamTest, BodyEndsWithoutWaitingForTheClose)
{
    const struct
    {
        const char* name;
        std::string reply;
        std::string body;
    } cases[] = {
        { "length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world", "hello world" },
        { "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
          "hello world" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The server stays open for 5 s after the reply while the client's time-out is 300 ms.
        // Waiting for the close would therefore end in an exception.
        LoopbackHttpServer server({ answer(c.reply, 5000) });
        net::HttpFileInputStream stream(server.url("/f").c_str(), "", net::HTTP_DEFAULT_MAX_BODY_BYTES,
                                        SHORT_TIMEOUT_MS);
        // The buffer is much larger than the 11 bytes, so this read must come back short at the
        // end of the body rather than try to fill it.
        EXPECT_EQ(c.body, readAll(stream, 64 * 1024));
        char more;
        // Reading again after the end gives 0 at once and does not go back to the open connection.
        EXPECT_EQ(0, stream.read(&more, 1));
    }
}

TEST(HttpFileInputStreamTest, DrainsIntoMemoryLikeTheDownloadWorker)
{
    const std::string body = pattern(5000);
    // Two chunks: 1000 hexadecimal is 4096 and 388 is 904, together the 5000 bytes of the body.
    const std::string chunked = "1000\r\n" + body.substr(0, 4096) + "\r\n388\r\n" + body.substr(4096) + "\r\n0\r\n\r\n";
    const struct
    {
        const char* name;
        // Holds what follows the status line. In the second case the blank line comes first, so
        // the header has no fields and the body runs to the close.
        std::string reply;
    } cases[] = {
        { "length", "Content-Length: 5000\r\n\r\n" + body },
        { "until the close", "\r\n" + body },
        { "chunked", "Transfer-Encoding: chunked\r\n\r\n" + chunked },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Kept open after the body, except where the close ends it.
        const bool untilClose = std::string(c.name) == "until the close";
        // Without a length or chunks only the close marks the end, so that server must close
        // immediately; the other two are held open to show that the copy does not wait for them.
        LoopbackHttpServer server({ answer(std::string("HTTP/1.1 200 OK\r\n") + c.reply, untilClose ? 0 : 5000) });
        lang::Ptr<net::HttpFileInputStream> stream = new net::HttpFileInputStream(
            server.url("/level.7z").c_str(), "", net::HTTP_DEFAULT_MAX_BODY_BYTES,
            untilClose ? net::SOCKET_TIMEOUT_MS : SHORT_TIMEOUT_MS);
        // The copy is made in the constructor, which must read to the end even where the source
        // reports a length of -1.
        io::ByteArrayInputStream copy(*stream);
        ASSERT_EQ((int)body.size(), copy.available());
        std::string got(body.size(), '\0');
        copy.read(&got[0], (int)got.size());
        EXPECT_EQ(body, got);
    }
}

TEST(HttpFileInputStreamTest, FailingReplies)
{
    // EAGAIN is the error a receive reports when the socket's time-out runs out.
    const std::string timedOut = "Receive failed, error: " + std::to_string(EAGAIN);
    // Faults in the status line or header surface in the constructor, those in the body only while
    // reading. A limit breach can be either: 1001 announced bytes fail at once, 1001 bytes without
    // a length only when they have arrived. Among the chunk sizes, 3e9 is 1001 and fails on its
    // size line; 3e8 is 1000, exactly the limit, and the next single byte breaks it. The size of
    // 24 hexadecimal digits must be reported as too long, not wrap round to a small number.
    const struct
    {
        const char* name;
        LoopbackHttpServer::Answer answer;
        int maxBody;
        // Tells whether the exception must come from the constructor, before a stream exists, or
        // from a later read.
        bool inConstructor;
        // {url} stands for the address of the case's server, whose port is not known when the
        // table is built.
        std::string message;
    } cases[] = {
        { "not found", answer("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"), 1000, true,
          "Request for {url} failed with HTTP status 404" },
        { "redirect", answer("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/\r\n\r\n"), 1000, true,
          "Request for {url} failed with HTTP status 302" },
        { "not HTTP", answer("SSH-2.0-OpenSSH\r\n"), 1000, true, "Malformed HTTP reply from {url}" },
        { "closed without a word", answer(""), 1000, true, "Malformed HTTP reply from {url}" },
        { "endless header", answer("HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'x')), 1000, true,
          "Reply header from {url} is longer than 16384 bytes" },
        { "announced body too long", answer("HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n"), 1000, true,
          "Reply from {url} is longer than the limit of 1000 bytes" },
        { "delivered body too long", answer("HTTP/1.1 200 OK\r\n\r\n" + pattern(1001)), 1000, false,
          "Reply from {url} is longer than the limit of 1000 bytes" },
        { "closes before the body ends", answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"), 1000,
          false, "Reply from {url} ended after 10 of 100 announced bytes" },
        { "closes after half the body", answer("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + pattern(50000)),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, false, "Reply from {url} ended after 50000 of 100000 announced bytes" },
        { "closes inside the header after a length", answer("HTTP/1.1 200 OK\r\nContent-Length: 7"), 1000, false,
          "Reply from {url} ended after 0 of 7 announced bytes" },
        { "chunk size not hex", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"), 1000, false,
          "Malformed chunked reply from {url}" },
        { "chunk size missing", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nabc"), 1000,
          false, "Malformed chunked reply from {url}" },
        { "chunk size followed by junk", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3x\r\nabc"),
          1000, false, "Malformed chunked reply from {url}" },
        { "no line end after a chunk", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n"),
          1000, false, "Malformed chunked reply from {url}" },
        { "cut inside a chunk", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\nabc"), 1000,
          false, "Chunked reply from {url} ended after 3 bytes, inside the coding" },
        { "cut before the last chunk", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"),
          1000, false, "Chunked reply from {url} ended after 3 bytes, inside the coding" },
        { "cut inside the trailer", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: 1\r\n"),
          1000, false, "Chunked reply from {url} ended after 0 bytes, inside the coding" },
        { "endless size line", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(5000, 'x')),
          1000, false, "Chunked reply from {url} has a size line or trailer that is too long" },
        { "chunk over the limit", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n"), 1000,
          false, "Reply from {url} is longer than the limit of 1000 bytes" },
        { "chunks together over the limit", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                   "3e8\r\n" + pattern(1000) + "\r\n1\r\nx\r\n0\r\n\r\n"),
          1000, false, "Reply from {url} is longer than the limit of 1000 bytes" },
        { "chunk size beyond 64 bits", answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                              "ffffffffffffffffffffffff\r\n"),
          net::HTTP_DEFAULT_MAX_BODY_BYTES, false, "Reply from {url} is longer than the limit of 8388608 bytes" },
        { "lengths that differ", answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 7\r\n\r\nabcdefg"),
          1000, true, "Invalid Content-Length in reply from {url}" },
        { "silent", answer("", 5000), 1000, true, timedOut },
        { "silent after the header", answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 5000), 1000, false,
          timedOut },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server({ c.answer });
        const std::string url = server.url("/f");
        std::string expected = c.message;
        const size_t at = expected.find("{url}");
        // The time-out messages contain no address, and replacing at npos would throw
        // std::out_of_range.
        if (at != std::string::npos)
            expected.replace(at, 5, url);

        // Declared outside the try block so that it can still be checked after the exception.
        bool constructed = false;
        try
        {
            net::HttpFileInputStream stream(url.c_str(), "", c.maxBody, SHORT_TIMEOUT_MS);
            constructed = true;
            readAll(stream, 4096);
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(expected, message(e));
        }
        // Checks the phase as well as the message: the flag stays false exactly when the
        // constructor threw.
        EXPECT_EQ(!c.inConstructor, constructed);
    }
}

TEST(HttpFileInputStreamTest, ClosedPortIsRefused)
{
    // A port on which nothing listens, so the connection is refused instead of left waiting.
    const unsigned short port = LoopbackHttpServer::closedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/a";
    try
    {
        net::HttpFileInputStream stream(url.c_str(), "", net::HTTP_DEFAULT_MAX_BODY_BYTES, SHORT_TIMEOUT_MS);
        ADD_FAILURE() << "no exception";
    }
    catch (const lang::Exception& e)
    {
        // A refused connection gives the same message as one that times out in the next test.
        EXPECT_EQ("Could not connect to host 127.0.0.1", message(e));
    }
}

TEST(HttpFileInputStreamTest, UnansweredConnectTimesOut)
{
    // This listener's queue is full, so a new connection is neither accepted nor refused.
    LoopbackHttpServer::StalledListener listener;
    // Whether the queue can be filled depends on the system; without that there is nothing to time
    // out on.
    if (!listener.stalled())
        GTEST_SKIP() << "the loopback listener's queue could not be filled here";
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/a";
    try
    {
        // The short time-out has to cover connecting too, not only receiving.
        net::HttpFileInputStream stream(url.c_str(), "", net::HTTP_DEFAULT_MAX_BODY_BYTES, SHORT_TIMEOUT_MS);
        ADD_FAILURE() << "no exception";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ("Could not connect to host 127.0.0.1", message(e));
    }
}

// A transfer with bounds ends at its deadline however slowly the server
// sends, and as soon as it is no longer wanted, waiting or not: each step
// alone would go on (a byte arrives well within the time-out).
TEST(HttpFileInputStreamTest, BoundsEndTheWholeTransfer)
{
    LoopbackHttpServer::StalledListener listener;
    const std::string body = pattern(200);
    LoopbackHttpServer::Answer dripHeader = answer("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + body);
    // The pauses of 20 ms are far below the 10 s allowed for one receive, so the time-out for a
    // single step never ends this reply.
    dripHeader.dripMilliseconds = 20;
    LoopbackHttpServer::Answer dripBody = answer("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n");
    // Sends the header at once and then none of the 200 announced bytes, so the client gets past
    // the constructor and waits in a read.
    dripBody.holdMilliseconds = 10000;
    // Not even a status line arrives, which keeps the client waiting inside the constructor.
    LoopbackHttpServer::Answer silent = answer("", 10000);
    const struct
    {
        const char* name;
        LoopbackHttpServer::Answer answer;
        bool stalledConnect;
        // The deadline from the start, or 0 for none; the transfer is unwanted after cancelAfter
        // receive checks (0: always wanted).
        int deadlineMilliseconds;
        int cancelAfter;
        std::string message;
    } cases[] = {
        { "dripping past the deadline", dripHeader, false, 300, 0, "Transfer passed its deadline" },
        { "unwanted while dripping", dripHeader, false, 0, 10, "Transfer cancelled" },
        { "unwanted while the server is silent", silent, false, 0, 3, "Transfer cancelled" },
        { "silent past the deadline", silent, false, 300, 0, "Transfer passed its deadline" },
        { "unwanted while the body is awaited", dripBody, false, 0, 60, "Transfer cancelled" },
        { "connection unanswered past the deadline", answer(""), true, 300, 0, "Transfer passed its deadline" },
        { "unwanted while the connection is unanswered", answer(""), true, 0, 3, "Transfer cancelled" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leaves out just the cases that need a hanging connection; the others still run.
        if (c.stalledConnect && !listener.stalled())
            continue;
        LoopbackHttpServer server({ c.answer });
        // In the stalled cases the client is sent to the full listener, and the scripted server is
        // not contacted.
        const std::string url = c.stalledConnect ? "http://127.0.0.1:" + std::to_string(listener.port()) + "/f"
                                                 : server.url("/f");
        // Declared before the stream because the callback below holds a reference to it and is
        // called for as long as the transfer runs.
        std::atomic<int> checks(0);
        net::TransferBounds bounds;
        // The deadline is a point in time, not a duration, so it covers connecting, header and
        // body together. Where the case has none, the default is left in place.
        if (c.deadlineMilliseconds > 0)
            bounds.deadline = net::TransferBounds::Clock::now() + std::chrono::milliseconds(c.deadlineMilliseconds);
        const int cancelAfter = c.cancelAfter;
        // With cancelAfter 3 the first three calls return false and the fourth, counting 4 > 3,
        // returns true. With 0 the first condition fails, so nothing is counted and the transfer
        // stays wanted.
        bounds.cancelled = [&checks, cancelAfter] { return cancelAfter > 0 && ++checks > cancelAfter; };
        try
        {
            // Each step alone may take 10 s.
            net::HttpFileInputStream stream(url.c_str(), "", net::HTTP_DEFAULT_MAX_BODY_BYTES, 10000, bounds);
            // Reached only where the header arrives before the bound takes effect; otherwise the
            // constructor has already thrown.
            readAll(stream, 4096);
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::Exception& e)
        {
            // The message tells a passed deadline from a cancellation, and both from an ordinary
            // receive time-out or failed connection.
            EXPECT_EQ(c.message, message(e));
        }
    }
}
