#ifndef NET_HTTPFILEINPUTSTREAM_H
#define NET_HTTPFILEINPUTSTREAM_H

#include "io/InputStream.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "net/HttpChunkedBody.h"
#include "net/InetStream.h"
#include "net/NetLimits.h"
#include "net/TransferBounds.h"
#include <memory>

namespace net
{

/**
 * The body of one HTTP/1.1 GET reply as a stream. The constructor connects,
 * sends the request and reads the reply header; reading then takes the body
 * straight from the socket: with a Content-Length exactly that many bytes
 * (a close before them fails), in the chunked transfer coding up to its end
 * (HttpChunkedBody), and otherwise until the server closes the connection
 * (the request asks it to). Only "http://" addresses (any letter case, or
 * none at all); no TLS, no redirects.
 *
 * The request, sent in one piece:
 *     GET <path> HTTP/1.1
 *     Host: <host>[:<port>]     the port only when it is not 80
 *     Accept: * / *   (without the spaces)
 *     User-Agent: <user agent>     only when one is given
 *     Connection: close
 *
 * Every failure throws lang::Exception: a URL that is refused (another
 * scheme included, before anything is sent), a connection, send or receive
 * that fails or times out, a reply whose status is not 2xx, a header longer
 * than HTTP_MAX_HEADER_BYTES, a body shorter than announced or cut inside
 * its chunked coding, a body longer than the caller's limit, and a
 * transfer past its bounds.
 */
class HttpFileInputStream :
    public io::InputStream
{
public:
    /**
     * url: "[http://]host[:port]/path"; the port is 80 unless the URL names
     * one. The host holds only letters, digits, "." and "-"; the path holds
     * only the bytes 0x21 to 0x7E. Both are sent as they stand.
     * maxBodyBytes: the longest body accepted, announced or delivered.
     * timeoutMilliseconds: limit of the connection attempt and of each send
     * and receive.
     * bounds: the deadline of the whole transfer, header and body, and the
     * question whether it is still wanted (TransferBounds); past either,
     * the constructor or read throws.
     */
    HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
                        int maxBodyBytes = HTTP_DEFAULT_MAX_BODY_BYTES,
                        int timeoutMilliseconds = SOCKET_TIMEOUT_MS,
                        const TransferBounds& bounds = TransferBounds());

    /** Closes the connection. */
    ~HttpFileInputStream() override;

    /**
     * Waits until count bytes of the body have arrived or the body has
     * ended (announced length reached, last chunk read, or, without either,
     * the connection closed).
     * @return Bytes delivered; less than count at the end of the body.
     */
    int read(void* buffer, int count) override;

    /** Always false: nothing moves. */
    bool seek(int offset, SeekMode mode) override;

    /** The body length the reply named, or -1 when it named none or the body is chunked. */
    int available() const override;

    /** The empty string. */
    lang::String toString() const override;

    /** The host part of url: after "://" (or from the start) up to the first ":" or "/". */
    static lang::String parseHost(const lang::String& url);

    /**
     * The port written after the host, or HTTP_DEFAULT_PORT when there is
     * none. Throws when it is not a number from 1 to 65535.
     */
    static unsigned short parsePort(const lang::String& url);

    /** Everything from the first "/" after the host on, query included. Throws when there is none. */
    static lang::String parsePath(const lang::String& url);

    /**
     * The index of the first byte of text that a URL path may not hold (a
     * space, a control byte or one above 0x7E: it would end the request
     * line or add header lines), or -1 when there is none.
     */
    static int invalidPathByte(const lang::String& text);

private:
    lang::Ptr<InetStream> connection;
    int contentLength;
    lang::String m_url;
    int m_maxBodyBytes;
    int m_bodyRead;
    /** The decoder of a chunked body; null otherwise. */
    std::unique_ptr<HttpChunkedBody> m_chunked;

    void readHeader();
};

} // net

#endif // NET_HTTPFILEINPUTSTREAM_H
