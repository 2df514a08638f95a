/*
 * Decodes a chunked body as a state machine that can stop and resume between calls. m_chunkLeft
 * says whether data or a size line is due next, and m_bodyRead counts the decoded bytes against
 * the limit. Because the position is kept here, each call to read() must continue the same byte
 * stream.
 */
#include "net/HttpChunkedBody.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "net/NetLimits.h"

#include <vector>

namespace net
{

namespace
{

// A size line holds at most this many bytes (hex digits and extensions).
const int MAX_SIZE_LINE = 1024;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

HttpChunkedBody::HttpChunkedBody(const lang::String& url, int maxBodyBytes) :
    m_url(url),
    m_maxBodyBytes(maxBodyBytes),
    m_bodyRead(0),
    m_chunkLeft(0),
    m_finished(false)
{
}

// A call that ends exactly with a chunk's data does not read the next size line. After the last
// data byte, finished() therefore turns true only in a further call, which returns 0.
int HttpChunkedBody::read(Source& source, char* buffer, int count)
{
    int delivered = 0;
    while (delivered < count && !m_finished)
    {
        if (m_chunkLeft == 0)
        {
            readChunkSize(source);
            continue;
        }
        const int want = count - delivered < m_chunkLeft ? count - delivered : m_chunkLeft;
        const int got = source.receive(buffer + delivered, want);
        delivered += got;
        m_bodyRead += got;
        m_chunkLeft -= got;
        // The counters are already updated, so the message includes the bytes that did arrive.
        if (got < want)
            cutShort();
        if (m_chunkLeft == 0)
            readLineEnd(source);
    }
    return delivered;
}

void HttpChunkedBody::readChunkSize(Source& source)
{
    char line[MAX_SIZE_LINE];
    int length = 0;
    readLine(source, line, MAX_SIZE_LINE, length);
    long long size = 0;
    int i = 0;
    for (; i < length && hexValue(line[i]) >= 0; ++i)
    {
        size = size * 16 + hexValue(line[i]);
        // Checked at each digit, so size cannot overflow and fits the int cast below. With a limit
        // of 100 and 90 bytes read, "A" passes and "B" throws.
        if (size > m_maxBodyBytes - m_bodyRead)
        {
            lang::throwError(lang::Exception(lang::Format("Reply from {0} is longer than the limit of {1,d} bytes",
                                                          m_url, m_maxBodyBytes)));
        }
    }
    if (i == 0)
        malformed();
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i < length && line[i] != ';')
        malformed();
    m_chunkLeft = (int)size;
    if (m_chunkLeft == 0)
    {
        skipTrailer(source);
        // Set only after the trailer, so a reply cut off inside it throws and is not taken as
        // complete.
        m_finished = true;
    }
}

void HttpChunkedBody::readLineEnd(Source& source)
{
    char c = 0;
    if (source.receive(&c, 1) != 1)
        cutShort();
    if (c == '\r' && source.receive(&c, 1) != 1)
        cutShort();
    if (c != '\n')
        malformed();
}

void HttpChunkedBody::skipTrailer(Source& source)
{
    std::vector<char> line(HTTP_MAX_HEADER_BYTES);
    int total = 0;
    for (;;)
    {
        int length = 0;
        readLine(source, line.data(), HTTP_MAX_HEADER_BYTES - total, length);
        if (length == 0)
            return;
        // The extra 1 counts the line end, so even very short lines use up the shared allowance.
        total += length + 1;
    }
}

void HttpChunkedBody::readLine(Source& source, char* line, int capacity, int& length)
{
    length = 0;
    for (;;)
    {
        // Single bytes are received because a Source cannot take back what was read beyond the
        // line.
        char c = 0;
        if (source.receive(&c, 1) != 1)
            cutShort();
        if (c == '\n')
        {
            if (length > 0 && line[length - 1] == '\r')
                --length;
            return;
        }
        // A "\r" takes up room too until the "\n" after it arrives.
        if (length >= capacity)
        {
            lang::throwError(lang::Exception(lang::Format(
                "Chunked reply from {0} has a size line or trailer that is too long", m_url)));
        }
        line[length++] = c;
    }
}

void HttpChunkedBody::cutShort() const
{
    lang::throwError(lang::Exception(lang::Format("Chunked reply from {0} ended after {1,d} bytes, inside the coding",
                                                  m_url, m_bodyRead)));
}

void HttpChunkedBody::malformed() const
{
    lang::throwError(lang::Exception(lang::Format("Malformed chunked reply from {0}", m_url)));
}

} // net
