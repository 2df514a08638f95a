#include "net/HttpFileInputStream.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "net/HttpReplyHeader.h"

namespace net
{

namespace
{

// Start of the host: just after "://", or the start of the URL.
int hostStart(const lang::String& url)
{
    const int scheme = url.indexOf("://");
    return scheme < 0 ? 0 : scheme + 3;
}

// End of the host: the first ":" or "/" after its start, or the end.
int hostEnd(const lang::String& url)
{
    const int start = hostStart(url);
    int end = start;
    while (end < url.length() && url[end] != ':' && url[end] != '/')
        ++end;
    return end;
}

// Host names are kept to letters, digits, "." and "-", so that nothing but a
// name reaches the resolver and the request's Host line.
void checkHost(const lang::String& host)
{
    bool ok = !host.isEmpty();
    for (int i = 0; ok && i < host.length(); ++i)
    {
        const unsigned char c = (unsigned char)host[i];
        ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }
    if (!ok)
        lang::throwError(lang::Exception(lang::Format("Invalid host name in url")));
}

// The path goes into the request line as it stands.
void checkPath(const lang::String& path)
{
    const int at = HttpFileInputStream::invalidPathByte(path);
    if (at >= 0)
        lang::throwError(lang::Exception(lang::Format("Invalid character in url path at {0,d}", at)));
}

// Only plain HTTP is spoken: an address meant for TLS or another protocol
// must not go out in clear. A URL without "://" is taken as HTTP.
void checkScheme(const lang::String& url)
{
    const int end = url.indexOf("://");
    if (end < 0)
        return;
    static const char http[] = "http";
    bool ok = end == (int)sizeof(http) - 1;
    for (int i = 0; ok && i < end; ++i)
        ok = (url[i] | 0x20) == http[i];
    if (!ok)
    {
        lang::throwError(lang::Exception(lang::Format("Unsupported scheme \"{0}\" in url: only http:// is spoken",
                                                      url.substring(0, end))));
    }
}

/** The chunked decoder's byte source: the connection. */
class ConnectionSource :
    public HttpChunkedBody::Source
{
public:
    explicit ConnectionSource(InetStream& connection) :
        m_connection(connection)
    {
    }

    int receive(char* buffer, int size) override
    {
        return m_connection.recv(buffer, size);
    }

private:
    InetStream& m_connection;
};

} // namespace

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
                                         int maxBodyBytes, int timeoutMilliseconds,
                                         const TransferBounds& bounds) :
    contentLength(0),
    m_url(url),
    m_maxBodyBytes(maxBodyBytes),
    m_bodyRead(0)
{
    if (m_maxBodyBytes < 0)
        m_maxBodyBytes = 0;
    if (m_maxBodyBytes > 0x7FFFFFFE)
        m_maxBodyBytes = 0x7FFFFFFE;

    // The whole URL is checked before anything goes out.
    checkScheme(url);
    const lang::String host = parseHost(url);
    checkHost(host);
    const unsigned short port = parsePort(url);
    const lang::String path = parsePath(url);
    checkPath(path);

    connection = new InetStream(host, port, timeoutMilliseconds, bounds);

    // A server that tells sites apart by name needs the port as well when
    // it is not the default one.
    lang::String request = "GET " + path + " HTTP/1.1\r\n";
    request += "Host: " + host;
    if (port != HTTP_DEFAULT_PORT)
        request += lang::Format(":{0,d}", (int)port).format();
    request += "\r\n";
    request += "Accept: */*\r\n";
    if (!userAgent.isEmpty())
        request += "User-Agent: " + userAgent + "\r\n";
    request += "Connection: close\r\n\r\n";
    connection->send(request.c_str(), request.length());

    readHeader();
}

HttpFileInputStream::~HttpFileInputStream()
{
}

void HttpFileInputStream::readHeader()
{
    // One byte per receive, so that no byte of the body is taken early.
    HttpReplyHeader header(m_url);
    char c;
    while (connection->recv(&c, 1) == 1)
    {
        if (header.add(c))
            break;
    }
    header.parse(m_maxBodyBytes);
    contentLength = header.contentLength();
    if (header.chunked())
        m_chunked.reset(new HttpChunkedBody(m_url, m_maxBodyBytes));
}

int HttpFileInputStream::read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    char* bytes = static_cast<char*>(buffer);

    if (m_chunked)
    {
        ConnectionSource source(*connection);
        return m_chunked->read(source, bytes, count);
    }

    if (contentLength >= 0)
    {
        // Exactly the announced bytes: nothing after them is taken, and a
        // server that keeps the connection open is never waited for.
        const int left = contentLength - m_bodyRead;
        const int ask = count < left ? count : left;
        const int n = ask > 0 ? connection->recv(bytes, ask) : 0;
        m_bodyRead += n;
        if (n < ask)
        {
            lang::throwError(lang::Exception(lang::Format("Reply from {0} ended after {1,d} of {2,d} announced bytes",
                                                          m_url, m_bodyRead, contentLength)));
        }
        return n;
    }

    // No length: the body ends where the server closes. Ask for one byte
    // beyond the limit at most: receiving it proves the body too long,
    // while a server that closes first ends the body normally.
    const int allowed = m_maxBodyBytes - m_bodyRead;
    const int ask = count > allowed ? allowed + 1 : count;
    const int n = connection->recv(bytes, ask);
    m_bodyRead += n;
    if (m_bodyRead > m_maxBodyBytes)
    {
        lang::throwError(lang::Exception(lang::Format("Reply from {0} is longer than the limit of {1,d} bytes",
                                                      m_url, m_maxBodyBytes)));
    }
    return n;
}

bool HttpFileInputStream::seek(int, SeekMode)
{
    return false;
}

int HttpFileInputStream::available() const
{
    return contentLength;
}

lang::String HttpFileInputStream::toString() const
{
    return lang::String();
}

lang::String HttpFileInputStream::parseHost(const lang::String& url)
{
    return url.substring(hostStart(url), hostEnd(url));
}

unsigned short HttpFileInputStream::parsePort(const lang::String& url)
{
    int i = hostEnd(url);
    if (i >= url.length() || url[i] != ':')
        return HTTP_DEFAULT_PORT;
    ++i;
    long port = 0;
    int digits = 0;
    for (; i < url.length() && url[i] != '/'; ++i, ++digits)
    {
        const char c = url[i];
        if (c < '0' || c > '9' || digits >= 5)
            lang::throwError(lang::Exception(lang::Format("Invalid port in url")));
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535)
        lang::throwError(lang::Exception(lang::Format("Invalid port in url")));
    return (unsigned short)port;
}

int HttpFileInputStream::invalidPathByte(const lang::String& text)
{
    for (int i = 0; i < text.length(); ++i)
    {
        const unsigned char c = (unsigned char)text[i];
        if (c <= 0x20 || c >= 0x7F)
            return i;
    }
    return -1;
}

lang::String HttpFileInputStream::parsePath(const lang::String& url)
{
    const int slash = url.indexOf('/', hostStart(url));
    if (slash < 0)
        lang::throwError(lang::Exception(lang::Format("Missing filename in url {0}", url)));
    return url.substring(slash);
}

} // net
