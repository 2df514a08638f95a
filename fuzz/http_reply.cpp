// Fuzz target for the HTTP client's handling of what a server sends: the
// reply header, collected byte by byte and parsed exactly as the client does,
// a body in the chunked transfer coding, decoded in reads of varying size,
// and the URL parts the client takes from a download address.
//
// The first input byte selects the part: odd for a URL; otherwise bit 2 set
// for a chunked body, clear for a reply header. Bit 1 chooses a small body
// limit.

#include "lang/Exception.h"
#include "net/HttpFileInputStream.h"
#include "net/HttpChunkedBody.h"
#include "net/HttpReplyHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

/** The coded bytes from memory, as the connection would hand them over. */
class MemorySource :
    public net::HttpChunkedBody::Source
{
public:
    MemorySource(const char* bytes, int size) :
        m_bytes(bytes),
        m_left(size)
    {
    }

    int receive(char* buffer, int size) override
    {
        const int n = size < m_left ? size : m_left;
        std::memcpy(buffer, m_bytes, (size_t)n);
        m_bytes += n;
        m_left -= n;
        return n;
    }

private:
    const char* m_bytes;
    int m_left;
};

void decodeChunked(const char* bytes, int count, int maxBody)
{
    net::HttpChunkedBody body("http://fuzz/chunked", maxBody);
    MemorySource source(bytes, count);
    std::vector<char> buffer(4096);
    int total = 0;
    for (int round = 0; !body.finished(); ++round)
    {
        const int ask = 1 + (round * 37) % 4096;
        const int n = body.read(source, buffer.data(), ask);
        if (n < 0 || n > ask || (n < ask && !body.finished()))
            __builtin_trap();
        total += n;
        if (total > maxBody)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool url = (data[0] & 1) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int count = (int)(size - 1);

    try
    {
        if (url)
        {
            const lang::String text(bytes, count);
            net::HttpFileInputStream::parseHost(text);
            net::HttpFileInputStream::parsePort(text);
            net::HttpFileInputStream::parsePath(text);
        }
        else if ((data[0] & 4) != 0)
        {
            decodeChunked(bytes, count, (data[0] & 2) != 0 ? 1000 : net::HTTP_DEFAULT_MAX_BODY_BYTES);
        }
        else
        {
            net::HttpReplyHeader header("http://fuzz/reply");
            for (int i = 0; i < count; ++i)
            {
                if (header.add(bytes[i]))
                    break;
            }
            // A small limit as well as the default one, so both paths run.
            header.parse((data[0] & 2) != 0 ? 1000 : net::HTTP_DEFAULT_MAX_BODY_BYTES);
            if (header.contentLength() < -1 || header.status() < 200 || header.status() > 299)
                __builtin_trap();
        }
    }
    catch (const lang::Exception&)
    {
    }
    return 0;
}
