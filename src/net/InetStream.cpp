/*
 * Turns the socket's single receives and sends into loops over whole buffers; the constructor must
 * set the bounds first, because connecting already obeys them.
 */
#include "net/InetStream.h"

namespace net
{

InetStream::InetStream(const lang::String& host, unsigned short port, int timeoutMilliseconds,
                       const TransferBounds& bounds)
{
    socket.setBounds(bounds);
    socket.connect(host, port, timeoutMilliseconds);
}

InetStream::~InetStream()
{
}

int InetStream::recv(char* buffer, int size)
{
    int total = 0;
    while (total < size)
    {
        const int n = socket.recv(buffer + total, size - total);
        // Zero means the peer has closed; without this exit the loop would spin with total
        // unchanged.
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

int InetStream::send(const char* data, int size)
{
    int total = 0;
    while (total < size)
    {
        const int n = socket.send(data + total, size - total);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

} // net
