#ifndef NET_INETSOCKET_H
#define NET_INETSOCKET_H

#include "lang/Object.h"
#include "lang/String.h"
#include "net/NetLimits.h"
#include "net/TransferBounds.h"

namespace net
{

/**
 * A TCP socket over the system's BSD sockets: resolves a host name,
 * connects within a time-out, and sends and receives with time-outs.
 * With transfer bounds set, every step also ends at their deadline or once
 * the transfer is no longer wanted (TransferBounds::check), and waits for
 * the network only in slices so that it notices soon. Every failure throws
 * lang::Exception.
 */
class InetSocket :
    public lang::Object
{
public:
    /** An IPv4 stream socket, not connected. */
    InetSocket();

    /** Closes the socket. */
    ~InetSocket() override;

    /**
     * Resolves host (IPv4 or IPv6) and tries each address the resolver gives,
     * in order, each with a socket of its own family, until one connects
     * within timeoutMilliseconds. Sends and receives then time out after the
     * same time.
     */
    void connect(const lang::String& host, unsigned short port, int timeoutMilliseconds = SOCKET_TIMEOUT_MS);

    /** Receive and send time-out of the socket. */
    void setTimeout(int milliseconds);

    /** The bounds of every later connection attempt, send and receive; none at first. */
    void setBounds(const TransferBounds& bounds);

    /**
     * One receive of at most size bytes.
     * @return Bytes received; 0 when the peer has closed the connection.
     */
    int recv(char* buffer, int size);

    /**
     * One send of at most size bytes. A peer that has gone away makes it
     * throw; it never raises SIGPIPE.
     * @return Bytes sent.
     */
    int send(const char* data, int size);

    bool isConnected() const                    {return connected;}

    InetSocket(const InetSocket&) = delete;
    InetSocket& operator=(const InetSocket&) = delete;

private:
    int socketHandle;
    bool connected;
    int m_timeoutMilliseconds;
    TransferBounds m_bounds;

    void closeHandle();
    /**
     * With bounds: waits until the socket is ready for events, throwing at
     * the bounds and, past the time-out, the step's failure (the system's
     * time-out error, as a timed-out receive or send reports it).
     */
    void waitReady(short events, const char* failure);
};

} // net

#endif // NET_INETSOCKET_H
