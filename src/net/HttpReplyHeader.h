#ifndef NET_HTTPREPLYHEADER_H
#define NET_HTTPREPLYHEADER_H

#include "lang/Array.h"
#include "lang/String.h"

#include <vector>

namespace net
{

/**
 * The header of an HTTP reply, collected byte by byte as it arrives and then
 * checked: the status line must read "HTTP/<version> <three digits>" with a
 * status from 200 to 299. Each later line is a field: its name stands at
 * the start of the line, in any letter case, up to the colon; its value
 * follows with blanks around it trimmed. The body length comes from the
 * "Content-Length" field (several must agree). A "Transfer-Encoding" field
 * whose last coding is "chunked" marks a chunked body, whose length is then
 * unknown (any Content-Length is ignored, as HTTP/1.1 asks). Every refusal
 * throws lang::Exception naming the URL asked for.
 */
class HttpReplyHeader
{
public:
    /** url: the address asked for, named in failure messages. */
    explicit HttpReplyHeader(const lang::String& url);

    /**
     * Appends one received byte.
     * @return true once the header is complete (it ends with "\r\n\r\n").
     * Throws when the header grows to HTTP_MAX_HEADER_BYTES without ending.
     */
    bool add(char byte);

    /**
     * Checks what has been collected, complete or cut short by the server
     * closing the connection. Throws for a malformed status line, a status
     * outside 2xx, a negative body length, Content-Length fields that name
     * different lengths, or a length above maxBodyBytes (the length is not
     * looked at for a chunked body).
     */
    void parse(int maxBodyBytes);

    /** The status code; 0 before parse(). */
    int status() const                          {return m_status;}

    /** The body length the reply names, or -1 when it names none or the body is chunked. */
    int contentLength() const                   {return m_contentLength;}

    /** Whether the body comes in the chunked transfer coding. */
    bool chunked() const                        {return m_chunked;}

    /** Bytes collected so far. */
    int size() const                            {return m_bytes.size();}

private:
    /** A field value's bytes within the header: from start up to end. */
    struct Span
    {
        int start;
        int end;
    };

    lang::String m_url;
    lang::Array<char> m_bytes;
    int m_status;
    int m_contentLength;
    bool m_chunked;

    void parseStatusLine();
    void parseTransferEncoding();
    void parseContentLength(int maxBodyBytes);
    /** The values of every field named name (any letter case), in the order of their lines. */
    std::vector<Span> fieldValues(const char* name) const;
    /** A Content-Length value as a number; throws for a negative one. */
    long long parseLength(const Span& value) const;
};

} // net

#endif // NET_HTTPREPLYHEADER_H
