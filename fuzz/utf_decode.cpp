// Decodes arbitrary bytes with every converter, one code point at a time and
// through the String conversions, and encodes what was decoded back with
// every converter. Nothing may crash or read outside the input.
#include "lang/String.h"
#include "lang/UTFConverter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using lang::String;
using lang::UTFConverter;

namespace
{

const UTFConverter::EncodingType s_encodings[] = {
    UTFConverter::ASCII, UTFConverter::UTF8, UTFConverter::UTF16, UTFConverter::UTF16_BE,
    UTFConverter::UTF16_LE, UTFConverter::UTF32, UTFConverter::UTF32_BE, UTFConverter::UTF32_LE,
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    // An exact copy, so that a read past the end hits the sanitizer's redzone.
    std::vector<unsigned char> in(data, data + size);
    const unsigned char* begin = in.empty() ? nullptr : in.data();
    const unsigned char* end = begin == nullptr ? nullptr : begin + in.size();
    const int n = static_cast<int>(in.size());

    for (UTFConverter::EncodingType enc : s_encodings)
    {
        const UTFConverter conv(enc);

        // One code point at a time, skipping one byte after a failure.
        std::vector<int> codepoints;
        for (const unsigned char* p = begin; p < end;)
        {
            int used = 1;
            int cp = 0;
            if (conv.decode(p, end, &used, &cp))
            {
                check(used >= 1 && used <= 4 && used <= end - p);
                codepoints.push_back(cp);
                p += used;
            }
            else
            {
                check(used >= 0 && used <= 2);
                ++p;
            }
        }

        // Every decoded code point through every encoder, into spaces of 0
        // to 4 bytes, each an exact heap block.
        std::vector<unsigned char> spaces[5];
        for (int space = 0; space <= 4; ++space)
            spaces[space].resize(static_cast<size_t>(space));
        for (int cp : codepoints)
        {
            for (UTFConverter::EncodingType target : s_encodings)
            {
                const UTFConverter out(target);
                for (int space = 0; space <= 4; ++space)
                {
                    unsigned char* p = spaces[space].data();
                    int written = -1;
                    if (out.encode(p, p == nullptr ? nullptr : p + space, &written, cp))
                        check(written >= 1 && written <= space);
                    else
                        check(written == 0);
                }
            }
        }

        // Whole text: decode into UTF-8, encode back into a small and a full buffer.
        const String s(begin, n, conv);
        check(s.c_str()[s.length()] == '\0');
        UTFConverter back(enc);
        std::vector<unsigned char> small(3);
        const int full = s.getBytes(small.data(), static_cast<int>(small.size()), back);
        check(full >= 0);
        std::vector<unsigned char> all(static_cast<size_t>(full) + 1);
        check(s.getBytes(all.data(), full, back) == full);

        std::vector<short> units(static_cast<size_t>(s.length()) + 1);
        const int count = s.getUTF16(units.data(), static_cast<int>(units.size()));
        check(count >= 0 && count < static_cast<int>(units.size()) && units[static_cast<size_t>(count)] == 0);
        const String again = String::fromUTF16(units.data());
        check(again.length() >= 0);
    }
    return 0;
}
