#ifndef NET_HTTPCHUNKEDBODY_H
#define NET_HTTPCHUNKEDBODY_H

#include "lang/String.h"

namespace net
{

/**
 * Decodes an HTTP/1.1 body in the chunked transfer coding as it arrives:
 * each chunk is a size in hexadecimal (extensions after ";" ignored) on a
 * line of its own, the bytes, and a line end; a chunk of size 0 ends the
 * body, and the trailer lines after it, up to a blank line, are skipped.
 * Lines end with "\r\n" or a bare "\n". The decoder never reads past the
 * blank line that ends the body, so it needs no close of the connection.
 *
 * Failures throw lang::Exception naming the URL: a malformed size or line
 * end, a body cut short inside the coding, a size line or trailer longer
 * than HTTP_MAX_HEADER_BYTES, and a body longer than the caller's limit.
 */
class HttpChunkedBody
{
public:
    /** Where the coded bytes come from. */
    class Source
    {
    public:
        /** Receives until size bytes have arrived or the peer has closed; returns the bytes received. */
        virtual int receive(char* buffer, int size) = 0;

    protected:
        ~Source() = default;
    };

    /** url: named in failure messages. maxBodyBytes: the longest decoded body accepted. */
    HttpChunkedBody(const lang::String& url, int maxBodyBytes);

    /**
     * Decodes up to count body bytes into buffer.
     * @return Bytes delivered; less than count only at the end of the body.
     */
    int read(Source& source, char* buffer, int count);

    /** Whether the chunk of size 0 and the trailer have been read. */
    bool finished() const                       {return m_finished;}

private:
    lang::String m_url;
    int m_maxBodyBytes;
    int m_bodyRead;
    /** Bytes of the current chunk still to come; 0 between chunks. */
    int m_chunkLeft;
    bool m_finished;

    void readChunkSize(Source& source);
    void readLineEnd(Source& source);
    void skipTrailer(Source& source);
    /** One line without its end; throws when the connection closes first or it grows too long. */
    void readLine(Source& source, char* line, int capacity, int& length);
    [[noreturn]] void cutShort() const;
    [[noreturn]] void malformed() const;
};

} // net

#endif // NET_HTTPCHUNKEDBODY_H
