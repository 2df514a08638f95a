/*
 * Carries one TCP connection from name lookup to close. connect() tries the resolved addresses in
 * turn, each on a non-blocking socket watched by poll, and keeps the first that answers. recv()
 * and send() need that connection and make one system call each, repeated only when a signal
 * interrupts it. Without bounds the socket's own time-outs limit them; with bounds waitReady()
 * polls first, through the same waitFor() loop that connecting uses.
 */
#include "net/InetSocket.h"

#include "lang/Exception.h"
#include "lang/Format.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

namespace net
{

namespace
{

// Waits until s is ready for events (or has an error or hang-up to report)
// or stepEnd has come; true when it is ready. Within bounds the wait goes in
// slices, each ended by a look at the bounds.
bool waitFor(int s, short events, TransferBounds::Clock::time_point stepEnd, const TransferBounds& bounds)
{
    for (;;)
    {
        // Looked at before each slice, so a cancelled transfer throws here, while an elapsed step
        // only returns false. With bounds set and stepEnd 120 ms away, the slices are about 50, 50
        // and 20 ms.
        bounds.check();
        const long long wait = bounds.waitMilliseconds(stepEnd);
        if (wait <= 0)
            return false;
        pollfd p = { s, events, 0 };
        const int r = ::poll(&p, 1, (int)wait);
        // The next round computes the wait from stepEnd again, so signals can't lengthen the step.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r > 0)
            return true;
    }
}

// Connects s to one address within timeoutMs; true on success. The socket is
// non-blocking during the attempt and blocking again afterwards.
bool connectWithin(int s, const sockaddr* address, socklen_t length, int timeoutMs, const TransferBounds& bounds)
{
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;

    // If waitFor() throws below, the flags are not restored; connect() closes the socket in that
    // case.
    bool ok = false;
    if (::connect(s, address, length) == 0)
    {
        ok = true;
    }
    else if (errno == EINPROGRESS)
    {
        const auto stepEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (waitFor(s, POLLOUT, stepEnd, bounds))
        {
            // Poll reports a refused connection as ready too; only SO_ERROR tells success from
            // failure.
            int error = 0;
            socklen_t size = sizeof(error);
            ok = getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }

    // A socket left non-blocking would make a later recv() fail at once when no data is there, so
    // this counts as a failed attempt.
    if (fcntl(s, F_SETFL, flags) < 0)
        ok = false;
    return ok;
}

} // namespace

InetSocket::InetSocket() :
    socketHandle(::socket(AF_INET, SOCK_STREAM, 0)),
    connected(false),
    m_timeoutMilliseconds(SOCKET_TIMEOUT_MS)
{
}

InetSocket::~InetSocket()
{
    closeHandle();
}

// Can be called repeatedly: the handle becomes -1, which the test above the close skips.
void InetSocket::closeHandle()
{
    if (socketHandle >= 0)
        ::close(socketHandle);
    socketHandle = -1;
    connected = false;
}

void InetSocket::connect(const lang::String& host, unsigned short port, int timeoutMilliseconds)
{
    // Drops the constructor's socket or an earlier connection. From here to the end of the loop, a
    // handle of -1 means that no address has connected yet.
    closeHandle();
    m_bounds.check();

    char portText[8];
    std::snprintf(portText, sizeof(portText), "%u", (unsigned int)port);

    addrinfo hints = {};
    // Lets the resolver return both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = 0;
    hints.ai_flags = 0;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), portText, &hints, &list) != 0 || list == nullptr)
        lang::throwError(lang::Exception(lang::Format("Failed to resolve address for {0}", host)));

    // Each address gets a socket of its own family, type and protocol: the
    // resolver may mix IPv4 and IPv6 addresses.
    bool created = false;
    // The time-out applies to each address anew: three silent ones at 10000 ms take about 30
    // seconds, unless the bounds end the transfer sooner.
    for (addrinfo* a = list; a != nullptr; a = a->ai_next)
    {
        int s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s < 0)
            continue;
        created = true;
        bool connectedHere = false;
        try
        {
            connectedHere = connectWithin(s, a->ai_addr, a->ai_addrlen, timeoutMilliseconds, m_bounds);
        }
        catch (...)
        {
            // Past the bounds: nothing stays open.
            ::close(s);
            freeaddrinfo(list);
            throw;
        }
        if (connectedHere)
        {
            // The member now owns the descriptor, and the break skips the close meant for failed
            // attempts.
            socketHandle = s;
            break;
        }
        ::close(s);
    }
    freeaddrinfo(list);

    if (socketHandle < 0)
    {
        if (!created)
            lang::throwError(lang::Exception(lang::Format("Failed to create sockey to {0}", host)));
        lang::throwError(lang::Exception(lang::Format("Could not connect to host {0}", host)));
    }
    // Works on socketHandle, so it has to follow the loop that sets it.
    setTimeout(timeoutMilliseconds);
    connected = true;
}

void InetSocket::setBounds(const TransferBounds& bounds)
{
    m_bounds = bounds;
}

void InetSocket::waitReady(short events, const char* failure)
{
    // Without bounds, the blocking call itself times out through the options set in setTimeout().
    if (!m_bounds.bounded())
        return;
    const auto stepEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMilliseconds);
    // EAGAIN is what a blocking call reports when its socket time-out expires, so both ways give
    // the same message.
    if (!waitFor(socketHandle, events, stepEnd, m_bounds))
        lang::throwError(lang::Exception(lang::Format(failure, EAGAIN)));
}

void InetSocket::setTimeout(int milliseconds)
{
    m_timeoutMilliseconds = milliseconds;
    timeval tv;
    // 2500 ms become 2 s and 500000 µs.
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    setsockopt(socketHandle, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(socketHandle, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

int InetSocket::recv(char* buffer, int size)
{
    if (!connected)
        lang::throwError(lang::Exception(lang::Format("Trying to recv from unconnected socket")));
    waitReady(POLLIN, "Receive failed, error: {0,d}");
    ssize_t n;
    do
        n = ::recv(socketHandle, buffer, size > 0 ? (size_t)size : 0, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        // Saved first, because building the message could change errno.
        const int error = errno;
        lang::throwError(lang::Exception(lang::Format("Receive failed, error: {0,d}", error)));
    }
    return (int)n;
}

int InetSocket::send(const char* data, int size)
{
    if (!connected)
        lang::throwError(lang::Exception(lang::Format("Trying to send to unconnected socket")));
    // MSG_NOSIGNAL below turns a write to a closed connection into an error return, which then
    // throws like other failures.
    waitReady(POLLOUT, "Send failed, error: {0,d}");
    ssize_t n;
    do
        n = ::send(socketHandle, data, size > 0 ? (size_t)size : 0, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        const int error = errno;
        lang::throwError(lang::Exception(lang::Format("Send failed, error: {0,d}", error)));
    }
    return (int)n;
}

} // net
