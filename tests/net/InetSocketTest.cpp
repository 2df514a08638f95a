/*
 * Runs the socket and stream classes over real loopback connections: use before connecting, a
 * plain exchange up to the peer's close, and sending after the peer has gone. The server plays
 * scripted answers and records the requests it received, which the exchange test compares with
 * what was sent.
 */
#include "net/InetSocket.h"
#include "net/InetStream.h"

#include "lang/Exception.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testsupport::LoopbackHttpServer;

namespace
{
    std::string message(const lang::Exception& e)
    {
        return e.getMessage().format().c_str();
    }

    const int SHORT_TIMEOUT_MS = 300;
}

TEST(InetSocketTest, UnconnectedSocketRefusesToMoveBytes)
{
    net::InetSocket socket;
    EXPECT_FALSE(socket.isConnected());
    char buffer[4];
    try
    {
        socket.recv(buffer, 4);
        ADD_FAILURE() << "no exception";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ("Trying to recv from unconnected socket", message(e));
    }
    try
    {
        socket.send("abcd", 4);
        ADD_FAILURE() << "no exception";
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ("Trying to send to unconnected socket", message(e));
    }

    // A failed connection leaves it unconnected.
    const unsigned short port = LoopbackHttpServer::closedPort();
    // The same socket object is reused, so this also shows that a failed connect leaves no
    // half-open state behind.
    EXPECT_THROW(socket.connect("127.0.0.1", port, SHORT_TIMEOUT_MS), lang::Exception);
    EXPECT_FALSE(socket.isConnected());
    EXPECT_THROW(socket.recv(buffer, 4), lang::Exception);
}

TEST(InetSocketTest, StreamReceivesUntilThePeerCloses)
{
    LoopbackHttpServer::Answer answer;
    answer.reply = "hello";
    LoopbackHttpServer server({ answer });
    net::InetStream stream("127.0.0.1", server.port(), SHORT_TIMEOUT_MS);
    const std::string request = "PING\r\n\r\n";
    EXPECT_EQ((int)request.size(), stream.send(request.data(), (int)request.size()));
    char buffer[64];
    // recv returns with the 5 bytes that arrived instead of waiting to fill all 64.
    EXPECT_EQ(5, stream.recv(buffer, sizeof(buffer)));
    EXPECT_EQ("hello", std::string(buffer, 5));
    // 0 is the sign that the peer closed, not an error.
    EXPECT_EQ(0, stream.recv(buffer, sizeof(buffer)));
    EXPECT_EQ(std::vector<std::string>{ request }, server.requests());
}

// Writing to a peer that has gone away fails with an exception; it must not
// raise SIGPIPE, which would end the whole process.
TEST(InetSocketTest, SendToClosedPeerThrowsInsteadOfKillingTheProcess)
{
    LoopbackHttpServer::Answer closeAtOnce;
    closeAtOnce.readRequest = false;
    LoopbackHttpServer server({ closeAtOnce });
    net::InetStream stream("127.0.0.1", server.port(), SHORT_TIMEOUT_MS);
    while (server.connections() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The connection is counted before its close has necessarily reached this side, so allow it a
    // moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const std::vector<char> chunk(64 * 1024, 'x');
    std::string failure;
    // The first sends may succeed, because the system only buffers the data. Up to 200 chunks of
    // 64 KiB (12.5 MiB) are tried, ending at the first failure.
    for (int i = 0; i < 200 && failure.empty(); ++i)
    {
        try
        {
            stream.send(chunk.data(), (int)chunk.size());
        }
        catch (const lang::Exception& e)
        {
            failure = message(e);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Position 0 means the message starts with this text. If no send failed, the string is empty,
    // find returns npos and the check fails.
    EXPECT_EQ(0u, failure.find("Send failed, error: ")) << failure;
}
