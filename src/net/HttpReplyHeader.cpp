#include "net/HttpReplyHeader.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "net/NetLimits.h"

#include <cstring>

namespace net
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// The blanks strtol skips before a number.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

HttpReplyHeader::HttpReplyHeader(const lang::String& url) :
    m_url(url),
    m_status(0),
    m_contentLength(0),
    m_chunked(false)
{
}

bool HttpReplyHeader::add(char byte)
{
    if (m_bytes.size() >= HTTP_MAX_HEADER_BYTES)
    {
        lang::throwError(lang::Exception(lang::Format("Reply header from {0} is longer than {1,d} bytes",
                                                      m_url, HTTP_MAX_HEADER_BYTES)));
    }
    m_bytes.add(byte);
    const int n = m_bytes.size();
    return n >= 4 && std::memcmp(m_bytes.data() + n - 4, "\r\n\r\n", 4) == 0;
}

void HttpReplyHeader::parse(int maxBodyBytes)
{
    parseStatusLine();
    parseTransferEncoding();
    if (m_chunked)
        m_contentLength = -1;
    else
        parseContentLength(maxBodyBytes);
}

void HttpReplyHeader::parseTransferEncoding()
{
    static const char name[] = "transfer-encoding";
    const int nameLength = (int)sizeof(name) - 1;
    const char* p = m_bytes.data();
    const int n = m_bytes.size();

    m_chunked = false;
    // Each header line after the status line; the last such line decides.
    int line = 0;
    while (line < n && p[line] != '\n')
        ++line;
    for (++line; line < n; )
    {
        int end = line;
        while (end < n && p[end] != '\n')
            ++end;
        bool same = line + nameLength < end && p[line + nameLength] == ':';
        for (int i = 0; same && i < nameLength; ++i)
            same = toLower(p[line + i]) == name[i];
        if (same)
        {
            // The last coding of the comma-separated list, blanks trimmed.
            int stop = end;
            while (stop > line + nameLength + 1 && isBlank(p[stop - 1]))
                --stop;
            int start = stop;
            while (start > line + nameLength + 1 && p[start - 1] != ',')
                --start;
            while (start < stop && isBlank(p[start]))
                ++start;
            static const char chunked[] = "chunked";
            bool isChunked = stop - start == (int)sizeof(chunked) - 1;
            for (int i = 0; isChunked && i < stop - start; ++i)
                isChunked = toLower(p[start + i]) == chunked[i];
            m_chunked = isChunked;
        }
        line = end + 1;
    }
}

void HttpReplyHeader::parseStatusLine()
{
    const char* p = m_bytes.data();
    const int n = m_bytes.size();

    // "HTTP/" version " " three digits, then a space, the line end or nothing.
    int i = 5;
    bool ok = n >= i && std::memcmp(p, "HTTP/", 5) == 0;
    while (ok && i < n && p[i] != ' ' && p[i] != '\r' && p[i] != '\n')
        ++i;
    ok = ok && i > 5 && i + 4 <= n && p[i] == ' ' && isDigit(p[i + 1]) && isDigit(p[i + 2]) && isDigit(p[i + 3]);
    if (ok && i + 4 < n)
        ok = p[i + 4] == ' ' || p[i + 4] == '\r' || p[i + 4] == '\n';
    if (!ok)
        lang::throwError(lang::Exception(lang::Format("Malformed HTTP reply from {0}", m_url)));

    m_status = (p[i + 1] - '0') * 100 + (p[i + 2] - '0') * 10 + (p[i + 3] - '0');
    if (m_status < 200 || m_status > 299)
    {
        lang::throwError(lang::Exception(lang::Format("Request for {0} failed with HTTP status {1,d}",
                                                      m_url, m_status)));
    }
}

void HttpReplyHeader::parseContentLength(int maxBodyBytes)
{
    static const char key[] = "Content-Length: ";
    const int keyLength = (int)sizeof(key) - 1;
    const char* p = m_bytes.data();
    const int n = m_bytes.size();

    m_contentLength = -1;
    int at = -1;
    for (int i = 0; i + keyLength <= n; ++i)
    {
        if (std::memcmp(p + i, key, keyLength) == 0)
        {
            at = i + keyLength;
            break;
        }
    }
    if (at < 0)
        return;

    // Read as strtol in base 10 would: blanks, a sign, digits up to the first
    // other byte; no digits give 0.
    int i = at;
    while (i < n && isBlank(p[i]))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-'))
    {
        negative = p[i] == '-';
        ++i;
    }
    long long value = 0;
    bool tooLong = false;
    for (; i < n && isDigit(p[i]); ++i)
    {
        value = value * 10 + (p[i] - '0');
        if (value > maxBodyBytes)
            tooLong = true;
        if (value > 0x7FFFFFFFLL)
            value = 0x7FFFFFFFLL + 1;
    }
    if (negative && value != 0)
        lang::throwError(lang::Exception(lang::Format("Invalid Content-Length in reply from {0}", m_url)));
    if (tooLong)
    {
        lang::throwError(lang::Exception(lang::Format("Reply from {0} is longer than the limit of {1,d} bytes",
                                                      m_url, maxBodyBytes)));
    }
    m_contentLength = (int)value;
}

} // net
