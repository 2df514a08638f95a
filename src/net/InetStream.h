#ifndef NET_INETSTREAM_H
#define NET_INETSTREAM_H

#include "net/InetSocket.h"

namespace net
{

/** A connected TCP socket with loops that move whole buffers. */
class InetStream :
    public lang::Object
{
public:
    /**
     * Connects to host at port; throws lang::Exception when that fails.
     * bounds: those of the connection attempt and every later step.
     */
    InetStream(const lang::String& host, unsigned short port, int timeoutMilliseconds = SOCKET_TIMEOUT_MS,
               const TransferBounds& bounds = TransferBounds());

    /** Closes the socket. */
    ~InetStream() override;

    /**
     * Receives until size bytes have arrived or the peer has closed.
     * @return Bytes received; less than size when the peer closed first.
     */
    int recv(char* buffer, int size);

    /**
     * Sends until size bytes are out (or a send moves nothing).
     * @return Bytes sent.
     */
    int send(const char* data, int size);

private:
    InetSocket socket;
};

} // net

#endif // NET_INETSTREAM_H
