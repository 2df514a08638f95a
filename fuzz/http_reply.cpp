// Fuzz target for the HTTP client's handling of what a server sends: the
// reply header, collected byte by byte and parsed exactly as the client does,
// and the URL parts the client takes from a download address.
//
// The first input byte selects the part: even for a reply, odd for a URL.

#include "lang/Exception.h"
#include "net/HttpFileInputStream.h"
#include "net/HttpReplyHeader.h"

#include <cstddef>
#include <cstdint>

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
