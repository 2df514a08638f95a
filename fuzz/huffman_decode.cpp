// Arbitrary bytes as a compressed stream of 16-bit values. A stream is
// either rejected with lang::Exception or decodes to values that decode the
// same way into an exactly sized buffer and survive a fresh round trip.
#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/Huffman16.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const int n = static_cast<int>(size);

    lang::Huffman16 h;
    lang::Array<unsigned short> values;
    try
    {
        h.decompress(data, n, &values);
    }
    catch (const lang::Exception&)
    {
        return 0;
    }

    // Every value costs at least one bit of the stream.
    if (static_cast<size_t>(values.size()) > size * 8)
        abort();

    std::vector<unsigned short> buffer(static_cast<size_t>(values.size()) + 1, 0);
    h.decompress(data, n, buffer.data(), values.size());
    for (int i = 0; i < values.size(); ++i)
    {
        if (buffer[static_cast<size_t>(i)] != values[i])
            abort();
    }

    lang::Array<unsigned char> stream;
    if (!h.compress(values.data(), values.size(), &stream))
        abort();
    lang::Huffman16 fresh;
    lang::Array<unsigned short> again;
    fresh.decompress(stream.data(), stream.size(), &again);
    if (again.size() != values.size())
        abort();
    for (int i = 0; i < values.size(); ++i)
    {
        if (again[i] != values[i])
            abort();
    }
    return 0;
}
