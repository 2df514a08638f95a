#include "net/HttpReplyHeader.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "net/NetLimits.h"

#include <cstring>
#include <vector>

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

std::vector<HttpReplyHeader::Span> HttpReplyHeader::fieldValues(const char* name) const
{
    const int nameLength = (int)std::strlen(name);
    const char* p = m_bytes.data();
    const int n = m_bytes.size();

    std::vector<Span> values;
    // Each line after the status line. A field's name runs from the start
    // of its line to the colon; its value follows, blanks trimmed on both
    // sides (the line's carriage return with them).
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
            same = toLower(p[line + i]) == toLower(name[i]);
        if (same)
        {
            Span value = {line + nameLength + 1, end};
            while (value.start < value.end && isBlank(p[value.start]))
                ++value.start;
            while (value.end > value.start && isBlank(p[value.end - 1]))
                --value.end;
            values.push_back(value);
        }
        line = end + 1;
    }
    return values;
}

void HttpReplyHeader::parseTransferEncoding()
{
    const char* p = m_bytes.data();

    // Repeated lines make one list: its last coding decides.
    m_chunked = false;
    const std::vector<Span> values = fieldValues("Transfer-Encoding");
    if (values.empty())
        return;
    const Span& value = values.back();
    int start = value.end;
    while (start > value.start && p[start - 1] != ',')
        --start;
    while (start < value.end && isBlank(p[start]))
        ++start;
    static const char chunked[] = "chunked";
    bool isChunked = value.end - start == (int)sizeof(chunked) - 1;
    for (int i = 0; isChunked && i < value.end - start; ++i)
        isChunked = toLower(p[start + i]) == chunked[i];
    m_chunked = isChunked;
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
    // Every Content-Length line must name the same length: differing ones
    // leave the body's end unknown.
    m_contentLength = -1;
    long long length = -1;
    for (const Span& value : fieldValues("Content-Length"))
    {
        const long long named = parseLength(value);
        if (length >= 0 && named != length)
            lang::throwError(lang::Exception(lang::Format("Invalid Content-Length in reply from {0}", m_url)));
        length = named;
    }
    if (length > maxBodyBytes)
    {
        lang::throwError(lang::Exception(lang::Format("Reply from {0} is longer than the limit of {1,d} bytes",
                                                      m_url, maxBodyBytes)));
    }
    m_contentLength = (int)length;
}

long long HttpReplyHeader::parseLength(const Span& value) const
{
    const char* p = m_bytes.data();

    // Read as strtol in base 10 would: a sign, digits up to the first other
    // byte; no digits give 0. Values past the int range stay just above it.
    int i = value.start;
    bool negative = false;
    if (i < value.end && (p[i] == '+' || p[i] == '-'))
    {
        negative = p[i] == '-';
        ++i;
    }
    long long number = 0;
    for (; i < value.end && isDigit(p[i]); ++i)
    {
        number = number * 10 + (p[i] - '0');
        if (number > 0x7FFFFFFFLL)
            number = 0x7FFFFFFFLL + 1;
    }
    if (negative && number != 0)
        lang::throwError(lang::Exception(lang::Format("Invalid Content-Length in reply from {0}", m_url)));
    return number;
}

} // net
